#pragma once
// The driver control: the register-driver library published as the d family of
// methods, the four transports and the choice among them, the sensor's bus
// address, page transfers and HID microcontroller commands for the EEPROM
// object, one-line scripts, and the device configuration panel. One instance
// lives on the hidden host window (frmAlsDrv).
//
// Every d method calls the library function of the same name with a leading c
// (dGetRange calls cGetRange) and returns its status, 0 for success. A failure
// keeps a readable text until getError: the method's message, a blank, and the
// library's text for the status. The messages come in four forms:
//   A  the method name                        "dSetDevice Not supported ..."
//   B  name:channel:value                     "dSetRange:0:3 Value out of range"
//   C  name:value                             "dSetIrdr:3 ..."
//   I2C forms: the method name; afterwards the sensor's address is selected again.
// The value shown is the one held after the call.

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ADBUsb.h"
#include "AlsDriver.h"
#include "BusRoutine.h"
#include "HidLink.h"
#include "MessageBoxes.h"
#include "PageBus.h"
#include "Transfer.h"
#include "UsbLink.h"
#include "clsEEprom.h"
#include "ucEmuUsb.h"
#include "ucHIDUsb.h"
#include "ucJungoUsb.h"
#include "usJungoUsb.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

namespace chroma {

// What the control needs of the machine: the links under the HID and bulk
// transports, how the debug bridge is run, the message service, and where the
// program's files are (for the EEPROM object).
struct DriverPlatform {
    link::HidLink& hidLink;
    link::UsbLink& usbLink;
    MessageBoxes& messages;
    transport::AdbSettings adb{};
    ProgramFiles files{};
};

class ucALSusb final : public QWidget, public AlsDriver, public PageBus {
  public:
    // The messages of the limited message box shown per run.
    static constexpr int kLimitedMessages = 5;

    // Creates the transports, loads the device list into the panel and lays
    // the panel out (disabled until an address is set).
    explicit ucALSusb(DriverPlatform platform, QWidget* parent = nullptr);
    ~ucALSusb() override;
    ucALSusb(const ucALSusb&) = delete;
    ucALSusb& operator=(const ucALSusb&) = delete;

    // ---- error text --------------------------------------------------------
    // The last failure's text; empties it.
    std::string getError();

    // ---- bus access and transport selection ---------------------------------
    // Registers the bus routine with the library, selects the first transport
    // that reaches a device (HID, phone, bulk, else emulation), makes the
    // device at this 8-bit write address the current one and marks the
    // matching address option. Always 0.
    int setI2cAddr(int address) override;
    std::int32_t getI2cAddr() const { return i2cAddr_; }
    std::int32_t getDUTi2c() const { return dutAddr_; }
    std::string getUSBcaption() const { return usbCaption_; }
    transport::UsbTransport* pUsb() const { return pUsb_; }
    // Stores the host window's handle and enables the address options.
    void setHwnd(std::int32_t handle);
    void optAddr_Click(int index);

    // Select the entry whose text is exactly `text` and run its handler, or
    // show "value=<text> not found" and change nothing.
    void setDevice(const std::string& text);
    void setRange(const std::string& text);
    void setIrdr(const std::string& text);
    void setSleep(const std::string& text);
    // "Keyword value" lines: Address (hexadecimal), Part, Range, Irdr, Sleep,
    // EnableAls, EnableProx, Poll.
    void script(const std::string& text);

    // Page transfers of the whole array over HID; the size is not used. 0, or
    // negative when not every byte moved (a failed read leaves the image).
    int readI2cPage(int startAddress, std::vector<std::uint8_t>& image, bool oneByteAddress,
                    int count) override;
    int writeI2cPage(int startAddress, const std::vector<std::uint8_t>& image, bool oneByteAddress,
                     int count) override;
    void setLegacyPageStep(bool legacy) override;

    // HID microcontroller commands. Ports 0 to 2 (write) or 1 to 2 (read),
    // bits 0 to 7; anything else returns at once and sends nothing.
    void writeHIDuCportBit(std::int16_t port, std::int16_t bit, std::int16_t value);
    std::int16_t readHIDuCportBit(std::int16_t port, std::int16_t bit);
    // Clock divider 20 / m, halves to even; m below 1 sends nothing.
    void setI2CclkMult(std::int16_t multiplier);

    // The one EEPROM object, created on the first call.
    clsEEprom& getEEpromObj() override;

    // Shows text while fewer than five such messages were shown; counts every call.
    void limitedMessage(const std::string& text);
    int limitedMessageCount() const { return messageCount_; }

    // The transports, for the in-program driver and for tests.
    transport::ucHIDUsb& hidTransport() { return *hid_; }
    // How often the card's HID form has been opened (0 before the control is
    // initialised): it grows when a card that went away is found again.
    std::uint32_t cardOpenings() const { return hid_ ? hid_->hid().openings() : 0; }
    // How often what was set on the sensor may have been lost, over every
    // transport (UsbTransport::setupLosses): an opening of the card, a write it
    // refused or never confirmed, its answers coming back after a silence.
    // The main window sets the sensor up again when this changes.
    std::uint32_t setupLosses() const override;
    transport::ADBUsb& phoneTransport() { return *adb_; }
    transport::ucJungoUsb& bulkTransport() { return *jungo_; }
    transport::ucEmuUsb& emulationTransport() { return *emu_; }
    transport::usJungoUsb& bulkModule() { return *bulk_; }

    // ---- the d family: form A --------------------------------------------
    std::int32_t dSetDrvApi(transport::BusRoutineFn routine);
    std::int32_t dGetDevice(std::int32_t& index);
    // The buffer is widened to 2048 bytes (blanks) before the call.
    std::int32_t dGetDeviceList(std::string& buffer);
    std::int32_t dGetNdevice(std::int32_t& count);
    std::int32_t dGetStateMachineEnable(std::int32_t& value);
    std::int32_t dSetStateMachineEnable(std::int32_t value);
    std::int32_t dGetByteIoOnly(std::int32_t& value);
    std::int32_t dSetByteIoOnly(std::int32_t value);
    std::int32_t dGetStats(std::int32_t& a, std::int32_t b, std::int32_t c);
    std::int32_t dInitDriver();
    std::int32_t dSetDevice(std::int32_t index);
    std::int32_t dTest(std::int32_t& value);
    std::int32_t dIO(std::int32_t a, std::int32_t b, std::int32_t c);
    std::int32_t dWriteField(std::uint8_t& reg, std::uint8_t& shift, std::uint8_t& mask,
                             std::uint8_t& data) override;
    std::int32_t dReadField(std::uint8_t& reg, std::uint8_t& shift, std::uint8_t& mask,
                            std::uint8_t& data) override;
    std::int32_t dPoll(std::int32_t& value);
    std::int32_t dPrintTrace(const std::string& text);
    std::int32_t dResetDevice();
    std::int32_t dSetProxIntEnable(std::int32_t value);
    std::int32_t dGetProxIntEnable(std::int32_t& value);
    std::int32_t dSetProxOffset(std::int32_t& value);
    std::int32_t dGetProxOffset(std::int32_t& value);
    std::int32_t dSetIRcomp(std::int32_t value) override;
    std::int32_t dGetIRcomp(std::int32_t& value) override;
    std::int32_t dSetVddAlrm(std::int32_t value);
    std::int32_t dGetVddAlrm(std::int32_t& value);
    std::int32_t dSetProxTrim(std::int32_t value);
    std::int32_t dGetProxTrim(std::int32_t& value);
    std::int32_t dSetIrdrTrim(std::int32_t value);
    std::int32_t dGetIrdrTrim(std::int32_t& value);
    std::int32_t dSetAlsTrim(std::int32_t value);
    std::int32_t dGetAlsTrim(std::int32_t& value);
    std::int32_t dSetRegOtpSel(std::int32_t value);
    std::int32_t dGetRegOtpSel(std::int32_t& value);
    std::int32_t dSetOtpData(std::int32_t value);
    std::int32_t dGetOtpData(std::int32_t& value);
    std::int32_t dSetFuseWrEn(std::int32_t value);
    std::int32_t dGetFuseWrEn(std::int32_t& value);
    std::int32_t dSetFuseWrAddr(std::int32_t value);
    std::int32_t dGetFuseWrAddr(std::int32_t& value);
    std::int32_t dGetOptDone(std::int32_t& value);
    std::int32_t dSetIrdrDcPulse(std::int32_t value);
    std::int32_t dGetIrdrDcPulse(std::int32_t& value);
    std::int32_t dGetGolden(std::int32_t& value);
    std::int32_t dSetOtpRes(std::int32_t value);
    std::int32_t dGetOtpRes(std::int32_t& value);
    std::int32_t dSetIntTest(std::int32_t value);
    std::int32_t dGetIntTest(std::int32_t& value);
    std::int32_t dGetRed(double& value) override;
    std::int32_t dGetGreen(double& value) override;
    std::int32_t dGetBlue(double& value) override;
    std::int32_t dGetCCT(double& value);
    std::int32_t dGetRgbCoeffEnable(std::int32_t& value);
    std::int32_t dSetRgbCoeffEnable(std::int32_t value);
    std::int32_t dLoadRgbCoeff(std::span<const double> coefficients);
    std::int32_t dClearRgbCoeff();
    std::int32_t dEnable4x(std::int32_t& value) override;
    std::int32_t dEnable8bit(std::int32_t value);
    std::int32_t dSetPrxRngOffCmpEn(std::int32_t value);
    std::int32_t dGetPrxRngOffCmpEn(std::int32_t& value);
    std::int32_t dSetIrdrMode(std::int32_t value);
    std::int32_t dGetIrdrMode(std::int32_t& value);

    // ---- form B: (channel, value) -----------------------------------------
    std::int32_t dGetData(std::int32_t channel, std::int32_t& value);
    std::int32_t dGetEnable(std::int32_t channel, std::int32_t& value);
    std::int32_t dGetInputSelect(std::int32_t channel, std::int32_t& value);
    std::int32_t dGetIntFlag(std::int32_t channel, std::int32_t& value);
    std::int32_t dGetIntPersist(std::int32_t channel, std::int32_t& value);
    std::int32_t dGetNinputSelect(std::int32_t channel, std::int32_t& value);
    std::int32_t dGetNrange(std::int32_t channel, std::int32_t& count) override;
    std::int32_t dGetNresolution(std::int32_t channel, std::int32_t& count) override;
    std::int32_t dGetNintPersist(std::int32_t channel, std::int32_t& count);
    std::int32_t dGetRange(std::int32_t channel, std::int32_t& index) override;
    std::int32_t dGetResolution(std::int32_t channel, std::int32_t& index) override;
    std::int32_t dGetMPAprimed(std::int32_t channel, std::int32_t& value);
    std::int32_t dGetConversionTime(std::int32_t channel, std::int32_t& ms);
    // Lists: as many entries as the list has and the span holds.
    std::int32_t dGetRangeList(std::int32_t channel, std::span<std::int32_t> list) override;
    std::int32_t dGetResolutionList(std::int32_t channel, std::span<std::int32_t> list) override;
    std::int32_t dGetIntPersistList(std::int32_t channel, std::span<std::int32_t> list);
    std::int32_t dSetEnable(std::int32_t channel, std::int32_t value);
    std::int32_t dSetRange(std::int32_t channel, std::int32_t& index) override;
    std::int32_t dSetResolution(std::int32_t channel, std::int32_t& index) override;
    std::int32_t dSetInputSelect(std::int32_t channel, std::int32_t& value) override;
    std::int32_t dSetIntPersist(std::int32_t channel, std::int32_t index);
    std::int32_t dSetMPAsize(std::int32_t channel, std::int32_t size);
    std::int32_t dSetConversionTime(std::int32_t channel, std::int32_t ms);
    std::int32_t dSetThreshHi(std::int32_t channel, double value);
    std::int32_t dSetThreshLo(std::int32_t channel, double value);
    std::int32_t dGetThreshHi(std::int32_t channel, double& value);
    std::int32_t dGetThreshLo(std::int32_t channel, double& value);
    // The buffer is widened to 2048 bytes (blanks) before the call.
    std::int32_t dGetInputSelectList(std::int32_t channel, std::string& buffer);

    // ---- form C: (value) ---------------------------------------------------
    std::int32_t dGetIntLogic(std::int32_t& value);
    std::int32_t dGetIRState(std::int32_t& value);
    std::int32_t dGetIrdr(std::int32_t& value);
    std::int32_t dGetLuxState(std::int32_t& value);
    std::int32_t dGetNchannel(std::int32_t& value);
    std::int32_t dGetNirdr(std::int32_t& value);
    std::int32_t dGetNsleep(std::int32_t& value);
    std::int32_t dGetProxAmbRej(std::int32_t& value);
    std::int32_t dGetProxAlrm(std::int32_t& value);
    std::int32_t dGetProximityState(std::int32_t& value);
    std::int32_t dGetProxPersist(std::int32_t& value);
    std::int32_t dGetProxFlag(std::int32_t& value);
    std::int32_t dGetIrdrFreq(std::int32_t& value);
    std::int32_t dGetRunMode(std::int32_t& value);
    std::int32_t dGetSleep(std::int32_t& value);
    std::int32_t dMeasureConversionTime(std::int32_t& ms);
    std::int32_t dGetPartNumber(std::int32_t& value);
    std::int32_t dGetPartFamily(std::int32_t& value);
    std::int32_t dGetIrdrList(std::span<std::int32_t> list);
    std::int32_t dGetSleepList(std::span<std::int32_t> list);
    std::int32_t dGetIR(double& value);
    std::int32_t dGetLux(double& value);
    std::int32_t dGetProximity(double& value);
    std::int32_t dGetProxIR(double& value);
    std::int32_t dSetRunMode(std::int32_t value);
    std::int32_t dSetIntLogic(std::int32_t value);
    std::int32_t dSetProxAmbRej(std::int32_t value);
    std::int32_t dSetIrdrFreq(std::int32_t value);
    std::int32_t dSetPWMen(std::int32_t value);
    std::int32_t dSetIrdr(std::int32_t index);
    std::int32_t dSetSleep(std::int32_t index);

    // ---- I2C forms: any bus address; the register's low 8 bits -------------
    std::int32_t dWriteI2c(std::int32_t device, std::int32_t reg, std::int32_t data);
    std::int32_t dWriteI2cWord(std::int32_t device, std::int32_t reg, std::int32_t data);
    std::int32_t dReadI2c(std::int32_t device, std::int32_t reg, std::uint8_t& data);
    std::int32_t dReadI2cWord(std::int32_t device, std::int32_t reg, std::int32_t& data);

    // ---- device configuration panel ----------------------------------------
    // Refreshes the panel from the chip once a device is set up.
    void update();
    // Refreshes the offset frame's two scroll bars.
    void updateX07();
    // Handlers of the panel's controls.
    void cmbDevice_Click();
    void cmbRange_Click();
    void cmbInputSelect_Click();
    void cmbResolution_Click();
    void cmbIrdr_Click();
    void cmbSleep_Click();
    void cmbIntPersist_Click(int channel);
    void cbEnable_Click(int channel);
    void cbIntLogic_Click();
    void cbIrdrFreq_Click();
    void cbProxAmbRej_Click();
    void cbPoll_Click();
    void tmrPoll_Timer();
    void cmdConversionTime_Click();
    void hscrProxOffset_Change();
    void hscrIRcomp_Change();

    bool ready() const { return ready_; }
    bool rebuildLists() const { return rebuild_; }
    std::int32_t partNumber() const { return partNumber_; }
    std::int32_t partFamily() const { return partFamily_; }
    QTimer* pollTimer() const { return tmrPoll_; }

  private:
    std::int32_t record(std::int32_t status, const std::string& message);
    std::int32_t formA(std::int32_t status, const char* name);
    // The value is taken by reference and written out only after the call, so
    // the message shows what the call left in it.
    template <typename Value>
    std::int32_t formB(std::int32_t status, const char* name, std::int32_t channel,
                       const Value& value);
    template <typename Value>
    std::int32_t formC(std::int32_t status, const char* name, const Value& value);
    std::int32_t i2cForm(std::int32_t status, const char* name);
    std::int32_t busCall(std::int32_t kind, std::int32_t reg, std::int32_t value);

    void initialise();
    void selectTransport();
    bool probe(transport::UsbTransport& candidate, const char* caption);
    void markAddressOption(std::int32_t address);
    bool selectEntry(QComboBox* combo, const std::string& text);
    transport::modHID& hidReports() { return hid_->hid(); }
    bool awaitHidReply();

    // Panel pieces (ucALSusbPanel.cpp).
    void buildPanel();
    void layoutPanel();
    void loadDevice();
    void loadInputSelect(std::int32_t channel);
    void loadRange(std::int32_t channel);
    void loadResolution(std::int32_t channel);
    void loadIrdr();
    void loadIntPersist(std::int32_t channel);
    void loadSleep();
    void panelMessage(const std::string& prefix);
    // Sets a box from the chip and runs its handler once.
    void setCheck(QCheckBox* box, bool ticked, const std::function<void()>& handler);
    // A list of numbers from the library into a combo (rebuild mode), then the
    // current entry selected; only the latter in re-select mode. False when a
    // step failed (its message shown).
    bool loadNumbers(QComboBox* combo, const std::string& prefix,
                     const std::function<std::int32_t(std::int32_t&)>& count,
                     const std::function<std::int32_t(std::span<std::int32_t>)>& values,
                     const std::function<std::int32_t(std::int32_t&)>& current, bool textFirst,
                     bool rebuild);
    static void selectQuietly(QComboBox* combo, int index);

    DriverPlatform platform_;
    std::string lastError_;

    // Transports and the state they share, created in the order bulk, HID,
    // phone, emulation.
    transport::SharedTransportState shared_;
    std::unique_ptr<transport::usJungoUsb> bulk_;
    std::unique_ptr<transport::ucJungoUsb> jungo_;
    std::unique_ptr<transport::ucHIDUsb> hid_;
    std::unique_ptr<transport::ADBUsb> adb_;
    std::unique_ptr<transport::ucEmuUsb> emu_;
    transport::UsbTransport* pUsb_ = nullptr;
    std::string usbCaption_;
    std::int32_t i2cAddr_ = 0;
    std::int32_t dutAddr_ = 0;
    std::int32_t hwnd_ = 0;
    bool initialised_ = false;
    std::unique_ptr<clsEEprom> eeprom_;
    int messageCount_ = 0;

    // Panel state.
    bool ready_ = false;
    bool rebuild_ = true;
    bool twoChannel_ = false;
    bool offsetFrame_ = false;
    bool noIrdr_ = false;
    std::int32_t partNumber_ = 0;
    std::int32_t partFamily_ = 0;
    bool markingOption_ = false;

    QGroupBox* frmDevice_ = nullptr;
    QComboBox* cmbDevice_ = nullptr;
    std::array<QRadioButton*, 5> optAddr_{};
    QPushButton* cmdConversionTime_ = nullptr;
    QGroupBox* fmBoth_ = nullptr;
    QCheckBox* cbPoll_ = nullptr;
    QTimer* tmrPoll_ = nullptr;
    QRadioButton* optInt_ = nullptr;
    std::array<QCheckBox*, 2> cbEnable_{};
    std::array<QLabel*, 2> lblEnable_{};
    std::array<QComboBox*, 2> cmbIntPersist_{};
    std::array<QLabel*, 2> lblIntPersist_{};
    QComboBox* cmbRange_ = nullptr;
    QLabel* lblRange_ = nullptr;
    QComboBox* cmbInputSelect_ = nullptr;
    QLabel* lblInputSelect_ = nullptr;
    QComboBox* cmbIrdr_ = nullptr;
    QLabel* lblIrdr_ = nullptr;
    QGroupBox* frmX01_ = nullptr;
    QComboBox* cmbResolution_ = nullptr;
    QLabel* lblResolution_ = nullptr;
    QCheckBox* cbProxAmbRej_ = nullptr;
    QCheckBox* cbIrdrFreq_ = nullptr;
    QGroupBox* frmX03_ = nullptr;
    QComboBox* cmbSleep_ = nullptr;
    QLabel* lblSleep_ = nullptr;
    QCheckBox* cbIntLogic_ = nullptr;
    QGroupBox* frmX07_ = nullptr;
    QGroupBox* fmProxOffset_ = nullptr;
    QScrollBar* hscrProxOffset_ = nullptr;
    QLabel* lblProxOffset_ = nullptr;
    QGroupBox* fmIRcomp_ = nullptr;
    QScrollBar* hscrIRcomp_ = nullptr;
    QLabel* lblIRcomp_ = nullptr;
};

}  // namespace chroma
