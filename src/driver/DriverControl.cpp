// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "DriverControl.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>
#include <string_view>

#include "DriverLog.h"
#include "HidCommands.h"
#include "NumberConversion.h"
#include "alscore.h"
#include "alsemu.h"

namespace chroma {

namespace lib = driver::alscore;

namespace {

std::string num(std::int32_t v) {
    return std::to_string(v);
}

// Doubles in their shortest form that reads back to the same value.
std::string num(double v) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// A list shows its first element.
std::string num(std::span<std::int32_t> list) {
    return list.empty() ? std::string("0") : num(list.front());
}
const std::string& num(const std::string& text) {
    return text;
}

// The library's text buffers: NUL-ended content in a field of blanks.
void widen(std::string& buffer) {
    if (buffer.size() < static_cast<std::size_t>(lib::kListBufferSize))
        buffer.resize(static_cast<std::size_t>(lib::kListBufferSize), ' ');
}

// A list the library writes in full into storage sized by its count, handed
// on as far as the caller's span holds it.
template <typename Count, typename Fill>
std::int32_t fillList(std::span<std::int32_t> list, Count count, Fill fill) {
    std::int32_t n = 0;
    count(&n);
    std::vector<std::int32_t> all(static_cast<std::size_t>(std::max<std::int32_t>(n, 1)), 0);
    const std::size_t shared = std::min(list.size(), all.size());
    std::copy_n(list.begin(), shared, all.begin());
    const std::int32_t status = fill(all.data());
    std::copy_n(all.begin(), shared, list.begin());
    return status;
}

// A whole number in the given base; blanks and line ends around it (a script
// line read from a file) do not count.
std::optional<std::int32_t> parseNumber(std::string_view text, int base) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, base);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

// The count names of a library text buffer, split at its NULs.
std::vector<std::string> names(const std::string& buffer, std::int32_t count) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::int32_t i = 0; i < count && at < buffer.size(); ++i) {
        const std::size_t end = std::min(buffer.find('\0', at), buffer.size());
        out.push_back(buffer.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// The card's I2C clock divider at multiplier 1.
constexpr double kClockBase = 20.0;

}  // namespace

DriverControl::DriverControl(DriverPlatform platform) : platform_(std::move(platform)) {
    // The transports in the order the card's host expects them: bulk, HID,
    // phone, emulation. Creating HID clears the shared no-device flag and
    // creating the emulation sets it.
    bulk_ = std::make_unique<transport::usJungoUsb>(shared_, platform_.usbLink, platform_.messages);
    jungo_ = std::make_unique<transport::ucJungoUsb>(shared_, *bulk_);
    hid_ = std::make_unique<transport::ucHIDUsb>(shared_, platform_.hidLink, platform_.messages,
                                                 bulk_.get());
    adb_ = std::make_unique<transport::ADBUsb>(platform_.messages, platform_.adb);
    emu_ = std::make_unique<transport::ucEmuUsb>(
        shared_, *bulk_,
        transport::EmulatorLibrary{driver::alsemu::cSetDevice, driver::alsemu::cSetData});
}

DriverControl::~DriverControl() {
    installBus(nullptr);
    // The EEPROM object keeps a pointer to this control; it goes first.
    eeprom_.reset();
    emu_.reset();
    adb_.reset();
    hid_.reset();
    jungo_.reset();
}

// ---- errors -------------------------------------------------------------------

std::int32_t DriverControl::record(std::int32_t status, const std::string& message) {
    if (status == lib::kOk)
        return status;
    std::string buffer(static_cast<std::size_t>(lib::kErrorBufferSize), ' ');
    lib::cGetError(status, buffer.data());
    const std::string text = buffer.substr(0, buffer.find('\0'));
    lastError_ = message.empty() ? text : message + " " + text;
    return status;
}

template <typename Value>
std::int32_t DriverControl::formB(std::int32_t status, const char* name, std::int32_t channel,
                                  const Value& value) {
    if (status == lib::kOk)
        return status;
    return record(status, std::string(name) + ":" + num(channel) + ":" + num(value));
}

template <typename Value>
std::int32_t DriverControl::formC(std::int32_t status, const char* name, const Value& value) {
    if (status == lib::kOk)
        return status;
    return record(status, std::string(name) + ":" + num(value));
}

std::int32_t DriverControl::i2cForm(std::int32_t status, const char* name) {
    record(status, name);
    // The library moved the bus to another device: the sensor is the current
    // one again.
    busCall(transport::kSetAddress, i2cAddr_, 0);
    return status;
}

std::string DriverControl::getError() {
    std::string text = std::move(lastError_);
    lastError_.clear();
    return text;
}

void DriverControl::limitedMessage(const std::string& text) {
    if (messageCount_ < kLimitedMessages)
        platform_.messages.show(text, MessageButtons::Ok);
    if (messageCount_ < 32767)
        ++messageCount_;
}

// ---- bus access ---------------------------------------------------------------

void DriverControl::installBus(transport::UsbTransport* transport) {
    transport::BusRoutine& bus = bus_;
    if (transport != nullptr) {
        bus.setTransport(transport);
        return;
    }
    const transport::UsbTransport* current = bus.transport();
    if (current == hid_.get() || current == adb_.get() || current == jungo_.get() ||
        current == emu_.get()) {
        bus.setTransport(nullptr);
        bus.reset();
    }
}

std::int32_t DriverControl::busCall(std::int32_t kind, std::int32_t reg, std::int32_t value) {
    std::int32_t data = value;
    return bus_.call(kind, reg, &data, 1);
}

bool DriverControl::probe(transport::UsbTransport& candidate, const char* caption) {
    usbCaption_ = caption;
    installBus(&candidate);
    pUsb_ = &candidate;
    busCall(transport::kReadByte, 0x00, 0);
    if (candidate.noUsb())
        return false;
    // The clock command belongs to the card's HID form; the phone and the bulk
    // form have no such command.
    if (&candidate == hid_.get())
        setI2CclkMult(1);
    return true;
}

void DriverControl::selectTransport() {
    // An error raised while a transport is tried counts as a miss.
    const auto miss = [](const char* caption, const std::exception& e) {
        qCWarning(lcDriver, "trying the %s transport failed: %s", caption, e.what());
    };
    try {
        if (probe(*hid_, "HID")) {
            qCDebug(lcDriver, "transport: HID");
            return;
        }
    } catch (const std::exception& e) {
        miss("HID", e);
    }
    try {
        if (probe(*adb_, "ADB")) {
            qCDebug(lcDriver, "transport: ADB");
            return;
        }
    } catch (const std::exception& e) {
        miss("ADB", e);
    }
    try {
        shared_.noDevice = false;
        usbCaption_ = "Jungo";
        jungo_->setHwnd(hwnd_);
        if (probe(*jungo_, "Jungo")) {
            qCDebug(lcDriver, "transport: Jungo");
            return;
        }
    } catch (const std::exception& e) {
        miss("Jungo", e);
    }
    // The emulation never finds a device but stays selected.
    try {
        probe(*emu_, "Emulation");
        qCDebug(lcDriver, "transport: Emulation (no card found)");
    } catch (const std::exception& e) {
        miss("Emulation", e);
    }
}

DriverControl::ConnectionKind DriverControl::connectionKind() const {
    const transport::UsbTransport* usb = pUsb_;
    if (!usb)
        return ConnectionKind::None;
    if (usb->noUsb() || usb == emu_.get())
        return ConnectionKind::Emulation;
    if (usb == hid_.get())
        return ConnectionKind::HidCard;
    if (usb == jungo_.get())
        return ConnectionKind::BulkCard;
    if (usb == adb_.get())
        return ConnectionKind::Phone;
    return ConnectionKind::None;
}

bool DriverControl::cardReached() const {
    return pUsb_ != nullptr && !pUsb_->noUsb();
}

int DriverControl::setI2cAddr(int address) {
    bool reached = false;
    if (dSetDrvApi(bus_.callback()) != lib::kOk) {
        limitedMessage("setI2cAddr");
    } else {
        selectTransport();
        busCall(transport::kSetAddress, address, 0);
        i2cAddr_ = address;
        reached = true;
    }
    if (view_ != nullptr)
        view_->addressSet(address, reached);
    return 0;
}

// ---- device and list choices ----------------------------------------------------

bool DriverControl::chooseDevice(std::int32_t index) {
    if (dSetDevice(index) != lib::kOk) {
        limitedMessage(getError());
        return false;
    }
    setI2cAddr(i2cAddr_);
    partNumber_ = 0;
    partFamily_ = 0;
    dGetPartNumber(partNumber_);
    dGetPartFamily(partFamily_);
    return true;
}

const driver::ChipInfo* DriverControl::chip() const {
    return driver::chipByPart(partNumber_);
}

bool DriverControl::chooseHere(DriverList list, const std::string& text) {
    // The entries as the panel lists them: the device names, the numbers as
    // decimal text.
    std::vector<std::string> entries;
    std::int32_t n = 0;
    if (list == DriverList::Device) {
        std::string buffer;
        if (dGetNdevice(n) == lib::kOk && dGetDeviceList(buffer) == lib::kOk)
            entries = names(buffer, n);
    } else {
        std::vector<std::int32_t> values;
        std::int32_t status = lib::kOk;
        const auto fetch = [&](std::int32_t count, auto fill) {
            values.assign(static_cast<std::size_t>(std::max<std::int32_t>(count, 0)), 0);
            return fill(std::span<std::int32_t>(values));
        };
        if (list == DriverList::Range && (status = dGetNrange(0, n)) == lib::kOk)
            status = fetch(n, [&](auto span) { return dGetRangeList(0, span); });
        else if (list == DriverList::Irdr && (status = dGetNirdr(n)) == lib::kOk)
            status = fetch(n, [&](auto span) { return dGetIrdrList(span); });
        else if (list == DriverList::Sleep && (status = dGetNsleep(n)) == lib::kOk)
            status = fetch(n, [&](auto span) { return dGetSleepList(span); });
        if (status == lib::kOk) {
            for (std::int32_t v : values)
                entries.push_back(num(v));
        }
    }
    const auto found = std::find(entries.begin(), entries.end(), text);
    if (found == entries.end())
        return false;
    const auto index = static_cast<std::int32_t>(found - entries.begin());
    switch (list) {
        case DriverList::Device:
            chooseDevice(index);
            break;
        case DriverList::Range: {
            std::int32_t own = index;
            dSetRange(0, own);
            break;
        }
        case DriverList::Irdr:
            dSetIrdr(index);
            break;
        case DriverList::Sleep:
            dSetSleep(index);
            break;
    }
    return true;
}

bool DriverControl::chooseEntry(DriverList list, const std::string& text) {
    const bool found = view_ != nullptr ? view_->choose(list, text) : chooseHere(list, text);
    if (!found)
        platform_.messages.show("value=" + text + " not found", MessageButtons::Ok);
    return found;
}

void DriverControl::setDevice(const std::string& text) {
    chooseEntry(DriverList::Device, text);
}
void DriverControl::setRange(const std::string& text) {
    chooseEntry(DriverList::Range, text);
}
void DriverControl::setIrdr(const std::string& text) {
    chooseEntry(DriverList::Irdr, text);
}
void DriverControl::setSleep(const std::string& text) {
    chooseEntry(DriverList::Sleep, text);
}

void DriverControl::script(const std::string& text) {
    const std::size_t blank = text.find(' ');
    const std::string keyword = blank == std::string::npos ? std::string() : text.substr(0, blank);
    const std::string value = blank == std::string::npos ? text : text.substr(blank + 1);
    const auto unknown = [&] {
        platform_.messages.show("??Script: Als " + keyword + " " + value, MessageButtons::Ok);
    };
    if (keyword == "Address") {
        if (const auto address = parseNumber(value, 16))
            setI2cAddr(*address);
        else
            unknown();
    } else if (keyword == "Part") {
        setDevice(value);
    } else if (keyword == "Range") {
        setRange(value);
    } else if (keyword == "Irdr") {
        setIrdr(value);
    } else if (keyword == "Sleep") {
        setSleep(value);
    } else if (keyword == "EnableAls" || keyword == "EnableProx" || keyword == "Poll") {
        const auto number = parseNumber(value, 10);
        if (!number) {
            unknown();
        } else if (keyword == "Poll") {
            if (view_ != nullptr)
                view_->setPolling(*number != 0);
        } else {
            dSetEnable(keyword == "EnableAls" ? 0 : 1, *number);
        }
    } else {
        unknown();
    }
}

// ---- page transfers and microcontroller commands -------------------------------

int DriverControl::readI2cPage(int startAddress, std::vector<std::uint8_t>& image,
                               bool oneByteAddress, int) {
    return hid_->usb().pageRead(static_cast<std::uint32_t>(startAddress), image, oneByteAddress,
                                -1);
}

int DriverControl::writeI2cPage(int startAddress, const std::vector<std::uint8_t>& image,
                                bool oneByteAddress, int) {
    return hid_->usb().pageWrite(static_cast<std::uint32_t>(startAddress), image, oneByteAddress,
                                 -1);
}

void DriverControl::setLegacyPageStep(bool legacy) {
    hid_->usb().setLegacyPageStep(legacy);
}

bool DriverControl::awaitHidReply() {
    const transport::modHID::Reply reply = hidReports().awaitReply();
    if (reply == transport::modHID::Reply::Timeout) {
        // Treated as a lost connection: the user may retry discovery. A card
        // that stays silent is not asked about again on every command.
        hidReports().tellSilent();
        return false;
    }
    return reply == transport::modHID::Reply::Success;
}

void DriverControl::checkHidConnection(bool written) {
    if (written)
        return;
    // A card that went away meets every command after the first: the user
    // is asked once, until a card answers again (the clock query and the
    // divider of one selection, the bulk form tried next, are one absence).
    if (shared_.absenceTold) {
        qCInfo(lcDriver,
               "hid: a command could not be written; the card's absence was told already");
        return;
    }
    transport::modHID& h = hidReports();
    h.checkConnection(written);
    // Retry may have found a card again.
    shared_.absenceTold = !h.deviceOpen() || h.lastAnswer() != MessageAnswer::Retry;
}

std::uint32_t DriverControl::setupLosses() const {
    return hid_->setupLosses() + jungo_->setupLosses() + adb_->setupLosses();
}

void DriverControl::setI2CclkMult(std::int16_t multiplier) {
    if (multiplier < 1)
        return;
    transport::modHID& h = hidReports();
    // Ask for the current divider first: its reply shows the card listens.
    h.flushInput();
    bool written = h.writeClockQuery();
    checkHidConnection(written);
    if (written)
        awaitHidReply();
    h.flushInput();
    written = h.writeClockDivider(
        static_cast<std::uint8_t>(toInt16(kClockBase / multiplier).value_or(20)));
    checkHidConnection(written);
}

std::int16_t DriverControl::readHIDuCportBit(std::int16_t port, std::int16_t bit) {
    if (port < 1 || port > 2 || bit < 0 || bit > 7)
        return 0;
    transport::modHID& h = hidReports();
    h.flushInput();
    const bool written = h.writePortRead();
    checkHidConnection(written);
    if (!written || !awaitHidReply())
        return 0;
    // Port p's byte is at reply byte p + 1; bit 0 is the least significant.
    return static_cast<std::int16_t>((transport::hid::portByte(h.report(), port) >> bit) & 1);
}

void DriverControl::writeHIDuCportBit(std::int16_t port, std::int16_t bit, std::int16_t value) {
    if (port < 0 || port > 2 || bit < 0 || bit > 7)
        return;
    transport::modHID& h = hidReports();
    // Here bit 0 is the most significant bit of the port's byte.
    const auto data = static_cast<std::uint8_t>((value * (1 << (7 - bit))) & 0xFF);
    checkHidConnection(h.writePort(port, data));
}

clsEEprom& DriverControl::getEEpromObj() {
    if (!eeprom_) {
        eeprom_ = std::make_unique<clsEEprom>(platform_.messages, platform_.files);
        eeprom_->setAlsDrv(this);
    }
    return *eeprom_;
}

// ---- the d family ---------------------------------------------------------------

std::int32_t DriverControl::dSetDrvApi(transport::BusRoutineFn routine) {
    return record(lib::cSetDrvApi(routine), "dSetCallBack");
}
std::int32_t DriverControl::dSetDrvApi(transport::BusCallback routine) {
    return record(lib::cSetDrvApi(routine), "dSetCallBack");
}
std::int32_t DriverControl::dGetDeviceList(std::string& buffer) {
    widen(buffer);
    return record(lib::cGetDeviceList(buffer.data()), "dGetDeviceList");
}
std::int32_t DriverControl::dGetInputSelectList(std::int32_t channel, std::string& buffer) {
    widen(buffer);
    return formB(lib::cGetInputSelectList(channel, buffer.data()), "dGetInputSelectList", channel,
                 buffer);
}

#define D_A(Name, Params, Args, CArgs, Virt)          \
    std::int32_t DriverControl::d##Name Params {      \
        return record(lib::c##Name CArgs, "d" #Name); \
    }
#define D_B(Name, Type, CValue, Virt)                                           \
    std::int32_t DriverControl::d##Name(std::int32_t channel, Type value) {     \
        return formB(lib::c##Name(channel, CValue), "d" #Name, channel, value); \
    }
#define D_B_LIST(Name, Count, Virt)                                                           \
    std::int32_t DriverControl::d##Name(std::int32_t channel, std::span<std::int32_t> list) { \
        const std::int32_t status = fillList(                                                 \
            list, [&](std::int32_t* n) { return lib::c##Count(channel, n); },                 \
            [&](std::int32_t* p) { return lib::c##Name(channel, p); });                       \
        return formB(status, "d" #Name, channel, list);                                       \
    }
#define D_C(Name, Type, CValue, Virt)                         \
    std::int32_t DriverControl::d##Name(Type value) {         \
        return formC(lib::c##Name(CValue), "d" #Name, value); \
    }
#define D_C_LIST(Name, Count, Virt)                                     \
    std::int32_t DriverControl::d##Name(std::span<std::int32_t> list) { \
        const std::int32_t status = fillList(                           \
            list, [](std::int32_t* n) { return lib::c##Count(n); },     \
            [](std::int32_t* p) { return lib::c##Name(p); });           \
        return formC(status, "d" #Name, list);                          \
    }
#define D_C_STATE(Name, Virt)                                         \
    std::int32_t DriverControl::d##Name(double& value) {              \
        std::int32_t state = 0;                                       \
        return formC(lib::c##Name(&value, &state), "d" #Name, value); \
    }
#define D_I2C(Name, Type, CData, Virt)                                                      \
    std::int32_t DriverControl::d##Name(std::int32_t device, std::int32_t reg, Type data) { \
        return i2cForm(lib::c##Name(static_cast<std::uint8_t>(device),                      \
                                    static_cast<std::uint8_t>(reg & 0xFF), CData),          \
                       "d" #Name);                                                          \
    }
#include "DFamily.def"

}  // namespace chroma
