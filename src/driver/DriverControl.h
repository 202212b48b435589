// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The driver control without its panel: the register-driver library published
// as the d family of methods, the four transports and the choice among them,
// the sensor's bus address, page transfers and HID microcontroller commands for
// the EEPROM object, and one-line scripts. It needs no widgets; the device
// configuration panel (ucALSusb) holds one and shows it.
//
// Every d method calls the library function of the same name with a leading c
// (dGetRange calls cGetRange) and returns its status, 0 for success. The
// methods are listed once, in DFamily.def. A failure keeps a readable text
// until getError: the method's message, a blank, and the library's text for
// the status. The messages come in four forms:
//   A  the method name                        "dSetDevice Not supported ..."
//   B  name:channel:value                     "dSetRange:0:3 Value out of range"
//   C  name:value                             "dSetIrdr:3 ..."
//   I2C forms: the method name; afterwards the sensor's address is selected again.
// The value shown is the one held after the call.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ADBUsb.h"
#include "AlsDriver.h"
#include "BusRoutine.h"
#include "ChipTable.h"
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

// The lists a setter or a script line chooses an entry of by its text.
enum class DriverList { Device, Range, Irdr, Sleep };

// What a panel over the control learns of it and does for it. With no panel
// the control does the same itself, without anything to show.
class DriverView {
  public:
    virtual ~DriverView() = default;
    // The control made the device at `address` the current one (reached) or
    // could not give the library its bus routine (not reached).
    virtual void addressSet(std::int32_t address, bool reached) = 0;
    // Selects the entry of the list whose text is exactly `text` and runs what
    // choosing it by hand runs; false when there is no such entry.
    virtual bool choose(DriverList list, const std::string& text) = 0;
    // Polling of the chip on or off.
    virtual void setPolling(bool on) = 0;
};

class DriverControl final : public AlsDriver, public PageBus {
  public:
    // The messages of the limited message box shown per run.
    static constexpr int kLimitedMessages = 5;

    // Creates the transports; no device is current until setI2cAddr.
    explicit DriverControl(DriverPlatform platform);
    ~DriverControl() override;
    DriverControl(const DriverControl&) = delete;
    DriverControl& operator=(const DriverControl&) = delete;

    // The panel told of address changes and given the list choices; null for
    // none. The panel outlives its setting here or sets null first.
    void setView(DriverView* view) { view_ = view; }

    // ---- error text --------------------------------------------------------
    // The last failure's text; empties it.
    std::string getError();

    // ---- bus access and transport selection ---------------------------------
    // Registers the bus routine with the library, selects the first transport
    // that reaches a device (HID, phone, bulk, else emulation) and makes the
    // device at this 8-bit write address the current one. Always 0.
    int setI2cAddr(int address) override;
    std::int32_t getI2cAddr() const { return i2cAddr_; }
    std::string getUSBcaption() const { return usbCaption_; }
    transport::UsbTransport* pUsb() const { return pUsb_; }
    // What the control is connected through now.
    enum class ConnectionKind { None, Emulation, HidCard, BulkCard, Phone };
    ConnectionKind connectionKind() const;
    // Whether it reached a device: the card's HID form, a phone or the card's
    // bulk form. With none it ends on the emulation, which has no device.
    bool cardReached() const;
    // The host window's handle, handed to the bulk transport when it is tried.
    void setHwnd(std::int32_t handle) { hwnd_ = handle; }
    std::int32_t hwnd() const { return hwnd_; }

    // Makes the library's device at this index of its device list the current
    // one, selects the sensor's address again and reads the part number and
    // family. False (the library's text shown) when the library refuses it.
    bool chooseDevice(std::int32_t index);
    std::int32_t partNumber() const { return partNumber_; }
    std::int32_t partFamily() const { return partFamily_; }
    // What the chip table says of the chosen part; null before a device is
    // chosen or for a part the table does not hold.
    const driver::ChipInfo* chip() const;

    // Choose the entry whose text is exactly `text` (through the panel when
    // there is one), or show "value=<text> not found" and change nothing.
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
    MessageBoxes& messages() { return platform_.messages; }

    // The transports, for the in-program driver and for tests.
    transport::ucHIDUsb& hidTransport() { return *hid_; }
    // How often the card's HID form has been opened: it grows when a card
    // that went away is found again.
    std::uint32_t cardOpenings() const { return hid_->hid().openings(); }
    // How often what was set on the sensor may have been lost, over every
    // transport (UsbTransport::setupLosses): an opening of the card, a write it
    // refused or never confirmed, its answers coming back after a silence.
    // The main window sets the sensor up again when this changes.
    std::uint32_t setupLosses() const override;
    transport::ADBUsb& phoneTransport() { return *adb_; }
    transport::ucJungoUsb& bulkTransport() { return *jungo_; }
    transport::ucEmuUsb& emulationTransport() { return *emu_; }
    transport::usJungoUsb& bulkModule() { return *bulk_; }

    // ---- the d family --------------------------------------------------------
    std::int32_t dSetDrvApi(transport::BusRoutineFn routine);
    std::int32_t dSetDrvApi(transport::BusCallback routine);
    // The buffers are widened to 2048 bytes (blanks) before the call.
    std::int32_t dGetDeviceList(std::string& buffer);
    std::int32_t dGetInputSelectList(std::int32_t channel, std::string& buffer);
    // Lists: as many entries as the list has and the span holds.
#define D_A(Name, Params, Args, CArgs, Virt) std::int32_t d##Name Params Virt;
#define D_B(Name, Type, CValue, Virt) std::int32_t d##Name(std::int32_t channel, Type value) Virt;
#define D_B_LIST(Name, Count, Virt) \
    std::int32_t d##Name(std::int32_t channel, std::span<std::int32_t> list) Virt;
#define D_C(Name, Type, CValue, Virt) std::int32_t d##Name(Type value) Virt;
#define D_C_LIST(Name, Count, Virt) std::int32_t d##Name(std::span<std::int32_t> list) Virt;
#define D_C_STATE(Name, Virt) std::int32_t d##Name(double& value) Virt;
#define D_I2C(Name, Type, CData, Virt) \
    std::int32_t d##Name(std::int32_t device, std::int32_t reg, Type data) Virt;
#include "DFamily.def"

  private:
    std::int32_t record(std::int32_t status, const std::string& message);
    template <typename Value>
    std::int32_t formB(std::int32_t status, const char* name, std::int32_t channel,
                       const Value& value);
    template <typename Value>
    std::int32_t formC(std::int32_t status, const char* name, const Value& value);
    std::int32_t i2cForm(std::int32_t status, const char* name);

    // The one place the control reaches the program's bus: puts a transport
    // under it, or (null) takes the control's transport away again.
    void installBus(transport::UsbTransport* transport);
    std::int32_t busCall(std::int32_t kind, std::int32_t reg, std::int32_t value);
    void selectTransport();
    bool probe(transport::UsbTransport& candidate, const char* caption);

    // The choice of a list entry by its text, through the panel when there is
    // one; "value=<text> not found" shown when there is no such entry.
    bool chooseEntry(DriverList list, const std::string& text);
    // The same with no panel: the library's lists, the entry's handler run here.
    bool chooseHere(DriverList list, const std::string& text);

    transport::modHID& hidReports() {
        return hid_->hid();
    }
    bool awaitHidReply();
    // After a microcontroller command's report write: a write that failed
    // asks the user to check the connection (Retry runs discovery again),
    // once per absence of the card.
    void checkHidConnection(bool written);

    DriverPlatform platform_;
    // The bus in force when the control is made (its driver session's).
    transport::BusRoutine& bus_ = transport::programBus();
    DriverView* view_ = nullptr;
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
    std::int32_t hwnd_ = 0;
    std::int32_t partNumber_ = 0;
    std::int32_t partFamily_ = 0;
    std::unique_ptr<clsEEprom> eeprom_;
    int messageCount_ = 0;
};

}  // namespace chroma
