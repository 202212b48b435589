// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The device configuration panel (ucALSusb): a thin widget over the driver
// control (DriverControl.h), which it owns. The panel chooses the sensor chip
// and its settings by hand; every other member forwards to the control, the
// d family from the same list (DFamily.def). One instance lives on the hidden
// host window (frmAlsDrv). Its widgets are made the first time it is shown
// or one of them is looked for; until then what the panel sets on them is kept
// in plain members, which the widgets are given when they are made.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DriverControl.h"
#include "als.h"

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QScrollBar;
class QShowEvent;
class QTimer;

namespace chroma {

namespace panel {

// One widget of the panel: the widget itself once it is made, before that
// what was set on it. adopt() gives a new widget the kept state, with its
// signals blocked (no handler runs).
class KeptWidget {
  public:
    QWidget* widget() const { return widget_; }
    void setVisible(bool on);
    void setEnabled(bool on);
    void adopt(QWidget* widget);

  private:
    QWidget* widget_ = nullptr;
    bool hidden_ = false;
    bool disabled_ = false;
};

class KeptLabel : public KeptWidget {
  public:
    void setText(const QString& text);
    void adopt(QLabel* label);

  private:
    QLabel* label_ = nullptr;
    std::optional<QString> text_;
};

// A check box, option or push button.
class KeptButton : public KeptWidget {
  public:
    QAbstractButton* button() const { return button_; }
    bool isChecked() const;
    // Made widgets tell of a change by their toggled signal; kept ones do not.
    void setChecked(bool on);
    void setText(const QString& text);
    void adopt(QAbstractButton* button);

  private:
    QAbstractButton* button_ = nullptr;
    bool checked_ = false;
    std::optional<QString> text_;
};

// A combo box: its entries, the current one and, when editable, its text.
class KeptCombo : public KeptWidget {
  public:
    QComboBox* combo() const { return combo_; }
    int count() const;
    int currentIndex() const;
    int findText(const QString& text) const;
    void clear();
    void addItem(const QString& text);
    void setCurrentIndex(int index);
    void setEditText(const QString& text);
    void adopt(QComboBox* combo);

  private:
    QComboBox* combo_ = nullptr;
    QStringList items_;
    int current_ = -1;
    QString editText_;
};

class KeptScrollBar : public KeptWidget {
  public:
    explicit KeptScrollBar(int maximum) : maximum_(maximum) {}
    int value() const;
    void setValue(int value);
    void setMaximum(int maximum);
    void adopt(QScrollBar* bar);

  private:
    QScrollBar* bar_ = nullptr;
    int minimum_ = 0;
    int maximum_;
    int value_ = 0;
};

}  // namespace panel

class ucALSusb final : public QWidget, private DriverView {
  public:
    static constexpr int kLimitedMessages = DriverControl::kLimitedMessages;

    // Creates the control with its transports and loads the device list into
    // the panel (disabled until an address is set); its widgets wait.
    explicit ucALSusb(DriverPlatform platform, QWidget* parent = nullptr);
    ~ucALSusb() override;
    ucALSusb(const ucALSusb&) = delete;
    ucALSusb& operator=(const ucALSusb&) = delete;

    DriverControl& control() { return *control_; }
    const DriverControl& control() const { return *control_; }

    // Makes the panel's widgets and lays them out, once; they show what the
    // panel holds.
    void ensurePanel();
    bool panelBuilt() const { return frmDevice_.widget() != nullptr; }
    // A widget of the panel by name (such as panelWidget<QComboBox>("cmbRange")):
    // the panel is made first.
    template <typename T>
    T* panelWidget(const char* name) {
        ensurePanel();
        return findChild<T*>(QString::fromLatin1(name));
    }

    // ---- the control's members, forwarded (see DriverControl.h) ------------
    std::string getError() { return control_->getError(); }
    int setI2cAddr(int address) { return control_->setI2cAddr(address); }
    std::int32_t getI2cAddr() const { return control_->getI2cAddr(); }
    std::string getUSBcaption() const { return control_->getUSBcaption(); }
    transport::UsbTransport* pUsb() const { return control_->pUsb(); }
    void setDevice(const std::string& text) { control_->setDevice(text); }
    void setRange(const std::string& text) { control_->setRange(text); }
    void setIrdr(const std::string& text) { control_->setIrdr(text); }
    void setSleep(const std::string& text) { control_->setSleep(text); }
    void script(const std::string& text) { control_->script(text); }
    int readI2cPage(int startAddress, std::vector<std::uint8_t>& image, bool oneByteAddress,
                    int count) {
        return control_->readI2cPage(startAddress, image, oneByteAddress, count);
    }
    int writeI2cPage(int startAddress, const std::vector<std::uint8_t>& image, bool oneByteAddress,
                     int count) {
        return control_->writeI2cPage(startAddress, image, oneByteAddress, count);
    }
    void setLegacyPageStep(bool legacy) { control_->setLegacyPageStep(legacy); }
    void writeHIDuCportBit(std::int16_t port, std::int16_t bit, std::int16_t value) {
        control_->writeHIDuCportBit(port, bit, value);
    }
    std::int16_t readHIDuCportBit(std::int16_t port, std::int16_t bit) {
        return control_->readHIDuCportBit(port, bit);
    }
    void setI2CclkMult(std::int16_t multiplier) { control_->setI2CclkMult(multiplier); }
    clsEEprom& getEEpromObj() { return control_->getEEpromObj(); }
    void limitedMessage(const std::string& text) { control_->limitedMessage(text); }
    int limitedMessageCount() const { return control_->limitedMessageCount(); }
    transport::ucHIDUsb& hidTransport() { return control_->hidTransport(); }
    std::uint32_t cardOpenings() const { return control_->cardOpenings(); }
    std::uint32_t setupLosses() const { return control_->setupLosses(); }
    transport::ADBUsb& phoneTransport() { return control_->phoneTransport(); }
    transport::ucJungoUsb& bulkTransport() { return control_->bulkTransport(); }
    transport::ucEmuUsb& emulationTransport() { return control_->emulationTransport(); }
    transport::usJungoUsb& bulkModule() { return control_->bulkModule(); }

    std::int32_t dSetDrvApi(transport::BusRoutineFn routine) {
        return control_->dSetDrvApi(routine);
    }
    std::int32_t dGetDeviceList(std::string& buffer) { return control_->dGetDeviceList(buffer); }
    std::int32_t dGetInputSelectList(std::int32_t channel, std::string& buffer) {
        return control_->dGetInputSelectList(channel, buffer);
    }
// The panel is no driver object itself (Virt is left out): the facade is
// given its control.
#define D_A(Name, Params, Args, CArgs, Virt) std::int32_t d##Name Params;
#define D_B(Name, Type, CValue, Virt) std::int32_t d##Name(std::int32_t channel, Type value);
#define D_B_LIST(Name, Count, Virt) \
    std::int32_t d##Name(std::int32_t channel, std::span<std::int32_t> list);
#define D_C(Name, Type, CValue, Virt) std::int32_t d##Name(Type value);
#define D_C_LIST(Name, Count, Virt) std::int32_t d##Name(std::span<std::int32_t> list);
#define D_C_STATE(Name, Virt) std::int32_t d##Name(double& value);
#define D_I2C(Name, Type, CData, Virt) \
    std::int32_t d##Name(std::int32_t device, std::int32_t reg, Type data);
#include "DFamily.def"

    // ---- the address options -------------------------------------------------
    // The address chosen with an option (0 until one is clicked; "None" is 0).
    std::int32_t getDUTi2c() const {
        return dutAddr_;
    }
    // Stores the host window's handle and enables the address options.
    void setHwnd(std::int32_t handle);
    void optAddr_Click(int index);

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

    bool ready() const {
        return ready_;
    }
    bool rebuildLists() const {
        return rebuild_;
    }
    std::int32_t partNumber() const {
        return control_->partNumber();
    }
    std::int32_t partFamily() const {
        return control_->partFamily();
    }
    QTimer* pollTimer() const {
        return tmrPoll_;
    }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // Each option's address; "None" is 0.
    static constexpr std::array<std::int32_t, 5> kOptionAddress{0, 0x88, 0x8A, 0x8C, 0x72};
    // The scroll bars' design ranges until a chip gives its own: the offset's
    // so that the chip's value is never clamped.
    static constexpr int kDesignOffsetMax = 32767;
    static constexpr int kDesignIrCompMax = 255;

    // What the control tells and asks of its panel.
    void addressSet(std::int32_t address, bool reached) override;
    bool choose(DriverList list, const std::string& text) override;
    void setPolling(bool on) override;

    void markAddressOption(std::int32_t address);
    bool selectEntry(panel::KeptCombo& combo, const std::string& text);
    // The part frames and the offset frame's parts as the chip table says.
    void showPartFrames(const driver::ChipInfo* chip);

    // Panel pieces (ucALSusbPanel.cpp).
    // The panel's own size, its poll timer and what its widgets start with.
    void preparePanel();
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
    void setCheck(panel::KeptButton& box, bool ticked, const std::function<void()>& handler);
    // A list of numbers from the library into a combo (rebuild mode), then the
    // current entry selected; only the latter in re-select mode. False when a
    // step failed (its message shown).
    bool loadNumbers(panel::KeptCombo& combo, const std::string& prefix,
                     const std::function<std::int32_t(std::int32_t&)>& count,
                     const std::function<std::int32_t(std::span<std::int32_t>)>& values,
                     const std::function<std::int32_t(std::int32_t&)>& current, bool textFirst,
                     bool rebuild);
    static void selectQuietly(panel::KeptCombo& combo, int index);

    std::unique_ptr<DriverControl> control_;
    std::int32_t dutAddr_ = 0;

    // Panel state.
    bool ready_ = false;
    bool rebuild_ = true;
    bool twoChannel_ = false;
    bool offsetFrame_ = false;
    bool noIrdr_ = false;

    panel::KeptWidget frmDevice_;
    panel::KeptCombo cmbDevice_;
    std::array<panel::KeptButton, 5> optAddr_{};
    // The options with their addresses as ids.
    QButtonGroup* addressGroup_ = nullptr;
    panel::KeptButton cmdConversionTime_;
    QGroupBox* fmBoth_ = nullptr;
    panel::KeptButton cbPoll_;
    QTimer* tmrPoll_ = nullptr;
    panel::KeptButton optInt_;
    std::array<panel::KeptButton, 2> cbEnable_{};
    std::array<QLabel*, 2> lblEnable_{};
    std::array<panel::KeptCombo, 2> cmbIntPersist_{};
    std::array<QLabel*, 2> lblIntPersist_{};
    panel::KeptCombo cmbRange_;
    QLabel* lblRange_ = nullptr;
    panel::KeptCombo cmbInputSelect_;
    panel::KeptWidget lblInputSelect_;
    panel::KeptCombo cmbIrdr_;
    panel::KeptWidget lblIrdr_;
    panel::KeptWidget frmX01_;
    panel::KeptCombo cmbResolution_;
    QLabel* lblResolution_ = nullptr;
    panel::KeptButton cbProxAmbRej_;
    panel::KeptButton cbIrdrFreq_;
    panel::KeptWidget frmX03_;
    panel::KeptCombo cmbSleep_;
    QLabel* lblSleep_ = nullptr;
    panel::KeptButton cbIntLogic_;
    panel::KeptWidget frmX07_;
    panel::KeptWidget fmProxOffset_;
    panel::KeptScrollBar hscrProxOffset_{kDesignOffsetMax};
    panel::KeptLabel lblProxOffset_;
    QGroupBox* fmIRcomp_ = nullptr;
    panel::KeptScrollBar hscrIRcomp_{kDesignIrCompMax};
    panel::KeptLabel lblIRcomp_;
};

namespace als {
// The facade is given the panel's control.
inline void selectDriver(ucALSusb& panel, std::int16_t osVersionClass) {
    selectDriver(panel.control(), osVersionClass);
}
}  // namespace als

}  // namespace chroma
