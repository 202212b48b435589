// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ucALSusb.h"

#include <QAbstractButton>

namespace chroma {

// The order of steps matters: the control exists before the body runs because loadDevice asks it
// for the chip names, and preparePanel comes first because it makes the poll timer. The view is
// set last, so the control is given this panel only once its list and its disabled state are in
// place.
ucALSusb::ucALSusb(DriverPlatform platform, QWidget* parent)
    : QWidget(parent), control_(std::make_unique<DriverControl>(std::move(platform))) {
    preparePanel();
    loadDevice();
    frmDevice_.setEnabled(false);
    control_->setView(this);
}

// control_ is declared ahead of the kept widgets and so is destroyed after them; taking the view
// away first leaves it no pointer to a half-destroyed panel.
ucALSusb::~ucALSusb() {
    control_->setView(nullptr);
}

// ---- what the control tells and asks -------------------------------------------

void ucALSusb::addressSet(std::int32_t address, bool reached) {
    // An address that was not reached still marks its option below, but leaves the frame as it
    // was; nothing here disables the frame again.
    if (reached)
        frmDevice_.setEnabled(true);
    markAddressOption(address);
}

// False means that the text is not in the list, and then no handler runs. True means only that the
// entry was found: a setting the driver refuses is reported by the handler, not by this result.
bool ucALSusb::choose(DriverList list, const std::string& text) {
    switch (list) {
        case DriverList::Device:
            if (!selectEntry(cmbDevice_, text))
                return false;
            cmbDevice_Click();
            return true;
        case DriverList::Range:
            if (!selectEntry(cmbRange_, text))
                return false;
            cmbRange_Click();
            return true;
        case DriverList::Irdr:
            if (!selectEntry(cmbIrdr_, text))
                return false;
            cmbIrdr_Click();
            return true;
        case DriverList::Sleep:
            if (!selectEntry(cmbSleep_, text))
                return false;
            cmbSleep_Click();
            return true;
    }
    return false;
}

void ucALSusb::setPolling(bool on) {
    // A made box runs its handler by its toggled signal, on a change only.
    const bool change = cbPoll_.isChecked() != on;
    cbPoll_.setChecked(on);
    // A kept box has no signal, so its handler is called here. That starts or stops the timer even
    // when the panel's widgets were never made.
    if (change && cbPoll_.button() == nullptr)
        cbPoll_Click();
}

bool ucALSusb::selectEntry(panel::KeptCombo& combo, const std::string& text) {
    const int index = combo.findText(QString::fromStdString(text));
    if (index < 0)
        return false;
    // The handler runs once, whether or not the entry was already selected.
    selectQuietly(combo, index);
    return true;
}

// ---- the address options --------------------------------------------------------

void ucALSusb::markAddressOption(std::int32_t address) {
    // "None" is not marked by an address; no click: the click action stays out.
    if (address == 0)
        return;
    // 0x8A, for example, ticks option 2. An address outside the table leaves the marks as they
    // are.
    for (std::size_t i = 0; i < optAddr_.size(); ++i) {
        if (kOptionAddress[i] != address)
            continue;
        // Made options are exclusive by their group; kept ones are cleared here.
        if (optAddr_[i].button() == nullptr)
            for (panel::KeptButton& other : optAddr_)
                other.setChecked(false);
        optAddr_[i].setChecked(true);
    }
}

void ucALSusb::setHwnd(std::int32_t handle) {
    control_->setHwnd(handle);
    // Option 0, "None", is skipped because preparePanel disabled only options 1 to 4.
    for (std::size_t i = 1; i < optAddr_.size(); ++i)
        optAddr_[i].setEnabled(true);
}

void ucALSusb::optAddr_Click(int index) {
    if (index < 0 || index >= static_cast<int>(optAddr_.size()))
        return;
    // Index 3 gives 0x8C. The choice is stored before the control is told, so getDUTi2c returns it
    // whatever setI2cAddr answers.
    const auto i = static_cast<std::size_t>(index);
    if (!optAddr_[i].isChecked() || control_->hwnd() == 0)
        return;
    // "None" is address 0: no device.
    dutAddr_ = kOptionAddress[i];
    setI2cAddr(dutAddr_);
}

// ---- the d family, forwarded ---------------------------------------------------------

#define D_A(Name, Params, Args, CArgs, Virt) \
    std::int32_t ucALSusb::d##Name Params {  \
        return control_->d##Name Args;       \
    }
// The header expands the same list into declarations, so one entry in DFamily.def yields both
// halves of a member. Type is pasted in whole: a reference type lets the control's answer reach
// the caller.
#define D_B(Name, Type, CValue, Virt)                                  \
    std::int32_t ucALSusb::d##Name(std::int32_t channel, Type value) { \
        return control_->d##Name(channel, value);                      \
    }
// The span goes on unchecked and Count is not used here; loadNumbers sizes its list from the
// matching count call.
#define D_B_LIST(Name, Count, Virt)                                                      \
    std::int32_t ucALSusb::d##Name(std::int32_t channel, std::span<std::int32_t> list) { \
        return control_->d##Name(channel, list);                                         \
    }
#define D_C(Name, Type, CValue, Virt)            \
    std::int32_t ucALSusb::d##Name(Type value) { \
        return control_->d##Name(value);         \
    }
#define D_C_LIST(Name, Count, Virt)                                \
    std::int32_t ucALSusb::d##Name(std::span<std::int32_t> list) { \
        return control_->d##Name(list);                            \
    }
#define D_C_STATE(Name, Virt)                       \
    std::int32_t ucALSusb::d##Name(double& value) { \
        return control_->d##Name(value);            \
    }
#define D_I2C(Name, Type, CData, Virt)                                                 \
    std::int32_t ucALSusb::d##Name(std::int32_t device, std::int32_t reg, Type data) { \
        return control_->d##Name(device, reg, data);                                   \
    }
#include "DFamily.def"

}  // namespace chroma
