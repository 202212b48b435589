#include "ucALSusb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <exception>
#include <string_view>

#include "DriverLog.h"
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

// A list shows its first element.
std::string num(std::span<std::int32_t> list) {
    return list.empty() ? std::string("0") : num(list.front());
}
const std::string& num(const std::string& text) {
    return text;
}

// An 8-bit value written in hexadecimal, as the address options are captioned.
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

std::optional<std::int32_t> parseHex(std::string_view text) {
    return parseNumber(text, 16);
}

std::optional<std::int32_t> parseInt(std::string_view text) {
    return parseNumber(text, 10);
}

constexpr std::uint8_t kClockCommand = 5;
constexpr std::uint8_t kPortReadCommand = 3;
constexpr double kClockBase = 20.0;  // the card's I2C clock divider at multiplier 1

}  // namespace

ucALSusb::ucALSusb(DriverPlatform platform, QWidget* parent)
    : QWidget(parent), platform_(std::move(platform)) {
    initialise();
}

ucALSusb::~ucALSusb() {
    transport::BusRoutine& bus = transport::programBus();
    const transport::UsbTransport* current = bus.transport();
    if (current == hid_.get() || current == adb_.get() || current == jungo_.get() ||
        current == emu_.get()) {
        bus.setTransport(nullptr);
        bus.reset();
    }
    // The EEPROM object keeps a pointer to this control; it goes first.
    eeprom_.reset();
    emu_.reset();
    adb_.reset();
    hid_.reset();
    jungo_.reset();
}

void ucALSusb::initialise() {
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
    buildPanel();
    loadDevice();
    frmDevice_->setEnabled(false);
    layoutPanel();
    initialised_ = true;
}

// ---- errors -------------------------------------------------------------------

std::int32_t ucALSusb::record(std::int32_t status, const std::string& message) {
    if (status == lib::kOk)
        return status;
    std::string buffer(static_cast<std::size_t>(lib::kErrorBufferSize), ' ');
    lib::cGetError(status, buffer.data());
    const std::string text = buffer.substr(0, buffer.find('\0'));
    lastError_ = message.empty() ? text : message + " " + text;
    return status;
}

std::int32_t ucALSusb::formA(std::int32_t status, const char* name) {
    return record(status, name);
}

template <typename Value>
std::int32_t ucALSusb::formB(std::int32_t status, const char* name, std::int32_t channel,
                             const Value& value) {
    if (status == lib::kOk)
        return status;
    return record(status, std::string(name) + ":" + num(channel) + ":" + num(value));
}

template <typename Value>
std::int32_t ucALSusb::formC(std::int32_t status, const char* name, const Value& value) {
    if (status == lib::kOk)
        return status;
    return record(status, std::string(name) + ":" + num(value));
}

std::int32_t ucALSusb::i2cForm(std::int32_t status, const char* name) {
    record(status, name);
    // The library moved the bus to another device: the sensor is the current
    // one again.
    busCall(transport::kSetAddress, i2cAddr_, 0);
    return status;
}

std::string ucALSusb::getError() {
    std::string text = std::move(lastError_);
    lastError_.clear();
    return text;
}

// ---- bus access ---------------------------------------------------------------

std::int32_t ucALSusb::busCall(std::int32_t kind, std::int32_t reg, std::int32_t value) {
    std::int32_t data = value;
    return transport::busRoutine(kind, reg, &data, 1);
}

bool ucALSusb::probe(transport::UsbTransport& candidate, const char* caption) {
    usbCaption_ = caption;
    transport::programBus().setTransport(&candidate);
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

void ucALSusb::selectTransport() {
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

int ucALSusb::setI2cAddr(int address) {
    if (!initialised_)
        initialise();
    if (dSetDrvApi(&transport::busRoutine) != lib::kOk) {
        limitedMessage("setI2cAddr");
    } else {
        selectTransport();
        busCall(transport::kSetAddress, address, 0);
        i2cAddr_ = address;
        frmDevice_->setEnabled(true);
    }
    markAddressOption(address);
    return 0;
}

void ucALSusb::markAddressOption(std::int32_t address) {
    for (std::size_t i = 1; i < optAddr_.size(); ++i) {
        if (parseHex(optAddr_[i]->text().toStdString()) == address)
            optAddr_[i]->setChecked(true);  // no click: the click action stays out
    }
}

void ucALSusb::setHwnd(std::int32_t handle) {
    hwnd_ = handle;
    for (std::size_t i = 1; i < optAddr_.size(); ++i)
        optAddr_[i]->setEnabled(true);
}

void ucALSusb::optAddr_Click(int index) {
    if (index < 0 || index >= static_cast<int>(optAddr_.size()))
        return;
    if (!optAddr_[static_cast<std::size_t>(index)]->isChecked() || hwnd_ == 0)
        return;
    // "None" reads as address 0: no device.
    dutAddr_ =
        parseHex(optAddr_[static_cast<std::size_t>(index)]->text().toStdString()).value_or(0);
    setI2cAddr(dutAddr_);
}

bool ucALSusb::selectEntry(QComboBox* combo, const std::string& text) {
    const int index = combo->findText(QString::fromStdString(text), Qt::MatchExactly);
    if (index < 0) {
        platform_.messages.show("value=" + text + " not found", MessageButtons::Ok);
        return false;
    }
    // The handler runs once, whether or not the entry was already selected.
    const bool blocked = combo->blockSignals(true);
    combo->setCurrentIndex(index);
    combo->blockSignals(blocked);
    return true;
}

void ucALSusb::setDevice(const std::string& text) {
    if (selectEntry(cmbDevice_, text))
        cmbDevice_Click();
}
void ucALSusb::setRange(const std::string& text) {
    if (selectEntry(cmbRange_, text))
        cmbRange_Click();
}
void ucALSusb::setIrdr(const std::string& text) {
    if (selectEntry(cmbIrdr_, text))
        cmbIrdr_Click();
}
void ucALSusb::setSleep(const std::string& text) {
    if (selectEntry(cmbSleep_, text))
        cmbSleep_Click();
}

void ucALSusb::script(const std::string& text) {
    const std::size_t blank = text.find(' ');
    const std::string keyword = blank == std::string::npos ? std::string() : text.substr(0, blank);
    const std::string value = blank == std::string::npos ? text : text.substr(blank + 1);
    const auto unknown = [&] {
        platform_.messages.show("??Script: Als " + keyword + " " + value, MessageButtons::Ok);
    };
    if (keyword == "Address") {
        if (const auto address = parseHex(value))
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
        const auto number = parseInt(value);
        if (!number) {
            unknown();
        } else if (keyword == "Poll") {
            cbPoll_->setChecked(*number != 0);
        } else {
            dSetEnable(keyword == "EnableAls" ? 0 : 1, *number);
        }
    } else {
        unknown();
    }
}

void ucALSusb::limitedMessage(const std::string& text) {
    if (messageCount_ < kLimitedMessages)
        platform_.messages.show(text, MessageButtons::Ok);
    if (messageCount_ < 32767)
        ++messageCount_;
}

// ---- page transfers and microcontroller commands -------------------------------

int ucALSusb::readI2cPage(int startAddress, std::vector<std::uint8_t>& image, bool oneByteAddress,
                          int) {
    return hid_->usb().pageRead(static_cast<std::uint32_t>(startAddress), image, oneByteAddress,
                                -1);
}

int ucALSusb::writeI2cPage(int startAddress, const std::vector<std::uint8_t>& image,
                           bool oneByteAddress, int) {
    return hid_->usb().pageWrite(static_cast<std::uint32_t>(startAddress), image, oneByteAddress,
                                 -1);
}

void ucALSusb::setLegacyPageStep(bool legacy) {
    hid_->usb().setLegacyPageStep(legacy);
}

bool ucALSusb::awaitHidReply() {
    const transport::modHID::Reply reply = hidReports().awaitReply();
    if (reply == transport::modHID::Reply::Timeout) {
        // Treated as a lost connection: the user may retry discovery. A card
        // that stays silent is not asked about again on every command.
        hidReports().tellSilent();
        return false;
    }
    return reply == transport::modHID::Reply::Success;
}

std::uint32_t ucALSusb::setupLosses() const {
    if (!hid_)
        return 0;
    return hid_->setupLosses() + jungo_->setupLosses() + adb_->setupLosses();
}

void ucALSusb::setI2CclkMult(std::int16_t multiplier) {
    if (multiplier < 1)
        return;
    transport::modHID& h = hidReports();
    // Ask for the current divider first: its reply shows the card listens.
    h.flushInput();
    h.clearReport();
    h.report()[1] = kClockCommand;
    h.report()[2] = 1;
    bool written = h.writeReport();
    h.checkConnection(written);
    if (written)
        awaitHidReply();
    h.flushInput();
    h.clearReport();
    h.report()[1] = kClockCommand;
    h.report()[2] = 0;
    h.report()[3] = static_cast<std::uint8_t>(toInt16(kClockBase / multiplier).value_or(20));
    written = h.writeReport();
    h.checkConnection(written);
}

std::int16_t ucALSusb::readHIDuCportBit(std::int16_t port, std::int16_t bit) {
    if (port < 1 || port > 2 || bit < 0 || bit > 7)
        return 0;
    transport::modHID& h = hidReports();
    h.flushInput();
    h.clearReport();
    h.report()[1] = kPortReadCommand;
    h.report()[2] = 1;
    h.report()[3] = 0;
    const bool written = h.writeReport();
    h.checkConnection(written);
    if (!written || !awaitHidReply())
        return 0;
    // Port p's byte is at reply byte p + 1; bit 0 is the least significant.
    return static_cast<std::int16_t>((h.report()[static_cast<std::size_t>(port) + 1] >> bit) & 1);
}

void ucALSusb::writeHIDuCportBit(std::int16_t port, std::int16_t bit, std::int16_t value) {
    if (port < 0 || port > 2 || bit < 0 || bit > 7)
        return;
    transport::modHID& h = hidReports();
    h.clearReport();
    h.report()[1] = static_cast<std::uint8_t>(port + 1);
    h.report()[2] = 0;
    // Here bit 0 is the most significant bit of the port's byte.
    h.report()[3] = static_cast<std::uint8_t>((value * (1 << (7 - bit))) & 0xFF);
    h.checkConnection(h.writeReport());
}

clsEEprom& ucALSusb::getEEpromObj() {
    if (!eeprom_) {
        eeprom_ = std::make_unique<clsEEprom>(platform_.messages, platform_.files);
        eeprom_->setAlsDrv(this);
    }
    return *eeprom_;
}

// ---- form A -------------------------------------------------------------------

std::int32_t ucALSusb::dSetDrvApi(transport::BusRoutineFn routine) {
    return formA(lib::cSetDrvApi(routine), "dSetCallBack");
}
std::int32_t ucALSusb::dGetDevice(std::int32_t& index) {
    return formA(lib::cGetDevice(&index), "dGetDevice");
}
std::int32_t ucALSusb::dGetDeviceList(std::string& buffer) {
    widen(buffer);
    return formA(lib::cGetDeviceList(buffer.data()), "dGetDeviceList");
}
std::int32_t ucALSusb::dGetNdevice(std::int32_t& count) {
    return formA(lib::cGetNdevice(&count), "dGetNdevice");
}
std::int32_t ucALSusb::dGetStateMachineEnable(std::int32_t& value) {
    return formA(lib::cGetStateMachineEnable(&value), "dGetStateMachineEnable");
}
std::int32_t ucALSusb::dSetStateMachineEnable(std::int32_t value) {
    return formA(lib::cSetStateMachineEnable(value), "dSetStateMachineEnable");
}
std::int32_t ucALSusb::dGetByteIoOnly(std::int32_t& value) {
    return formA(lib::cGetByteIoOnly(&value), "dGetByteIoOnly");
}
std::int32_t ucALSusb::dSetByteIoOnly(std::int32_t value) {
    return formA(lib::cSetByteIoOnly(value), "dSetByteIoOnly");
}
std::int32_t ucALSusb::dGetStats(std::int32_t& a, std::int32_t b, std::int32_t c) {
    return formA(lib::cGetStats(a, b, c), "dGetStats");
}
std::int32_t ucALSusb::dInitDriver() {
    return formA(lib::cInitDriver(), "dInitDriver");
}
std::int32_t ucALSusb::dSetDevice(std::int32_t index) {
    return formA(lib::cSetDevice(index), "dSetDevice");
}
std::int32_t ucALSusb::dTest(std::int32_t& value) {
    return formA(lib::cTest(value), "dTest");
}
std::int32_t ucALSusb::dIO(std::int32_t a, std::int32_t b, std::int32_t c) {
    return formA(lib::cIO(a, b, c), "dIO");
}
std::int32_t ucALSusb::dWriteField(std::uint8_t& reg, std::uint8_t& shift, std::uint8_t& mask,
                                   std::uint8_t& data) {
    return formA(lib::cWriteField(reg, shift, mask, data), "dWriteField");
}
std::int32_t ucALSusb::dReadField(std::uint8_t& reg, std::uint8_t& shift, std::uint8_t& mask,
                                  std::uint8_t& data) {
    return formA(lib::cReadField(reg, shift, mask, &data), "dReadField");
}
std::int32_t ucALSusb::dPoll(std::int32_t& value) {
    return formA(lib::cPoll(&value), "dPoll");
}
std::int32_t ucALSusb::dPrintTrace(const std::string& text) {
    return formA(lib::cPrintTrace(text.c_str()), "dPrintTrace");
}
std::int32_t ucALSusb::dResetDevice() {
    return formA(lib::cResetDevice(), "dResetDevice");
}
std::int32_t ucALSusb::dSetProxIntEnable(std::int32_t value) {
    return formA(lib::cSetProxIntEnable(value), "dSetProxIntEnable");
}
std::int32_t ucALSusb::dGetProxIntEnable(std::int32_t& value) {
    return formA(lib::cGetProxIntEnable(&value), "dGetProxIntEnable");
}
std::int32_t ucALSusb::dSetProxOffset(std::int32_t& value) {
    return formA(lib::cSetProxOffset(&value), "dSetProxOffset");
}
std::int32_t ucALSusb::dGetProxOffset(std::int32_t& value) {
    return formA(lib::cGetProxOffset(&value), "dGetProxOffset");
}
std::int32_t ucALSusb::dSetIRcomp(std::int32_t value) {
    return formA(lib::cSetIRcomp(value), "dSetIRcomp");
}
std::int32_t ucALSusb::dGetIRcomp(std::int32_t& value) {
    return formA(lib::cGetIRcomp(&value), "dGetIRcomp");
}
std::int32_t ucALSusb::dSetVddAlrm(std::int32_t value) {
    return formA(lib::cSetVddAlrm(value), "dSetVddAlrm");
}
std::int32_t ucALSusb::dGetVddAlrm(std::int32_t& value) {
    return formA(lib::cGetVddAlrm(&value), "dGetVddAlrm");
}
std::int32_t ucALSusb::dSetProxTrim(std::int32_t value) {
    return formA(lib::cSetProxTrim(value), "dSetProxTrim");
}
std::int32_t ucALSusb::dGetProxTrim(std::int32_t& value) {
    return formA(lib::cGetProxTrim(&value), "dGetProxTrim");
}
std::int32_t ucALSusb::dSetIrdrTrim(std::int32_t value) {
    return formA(lib::cSetIrdrTrim(value), "dSetIrdrTrim");
}
std::int32_t ucALSusb::dGetIrdrTrim(std::int32_t& value) {
    return formA(lib::cGetIrdrTrim(&value), "dGetIrdrTrim");
}
std::int32_t ucALSusb::dSetAlsTrim(std::int32_t value) {
    return formA(lib::cSetAlsTrim(value), "dSetAlsTrim");
}
std::int32_t ucALSusb::dGetAlsTrim(std::int32_t& value) {
    return formA(lib::cGetAlsTrim(&value), "dGetAlsTrim");
}
std::int32_t ucALSusb::dSetRegOtpSel(std::int32_t value) {
    return formA(lib::cSetRegOtpSel(value), "dSetRegOtpSel");
}
std::int32_t ucALSusb::dGetRegOtpSel(std::int32_t& value) {
    return formA(lib::cGetRegOtpSel(&value), "dGetRegOtpSel");
}
std::int32_t ucALSusb::dSetOtpData(std::int32_t value) {
    return formA(lib::cSetOtpData(value), "dSetOtpData");
}
std::int32_t ucALSusb::dGetOtpData(std::int32_t& value) {
    return formA(lib::cGetOtpData(&value), "dGetOtpData");
}
std::int32_t ucALSusb::dSetFuseWrEn(std::int32_t value) {
    return formA(lib::cSetFuseWrEn(value), "dSetFuseWrEn");
}
std::int32_t ucALSusb::dGetFuseWrEn(std::int32_t& value) {
    return formA(lib::cGetFuseWrEn(&value), "dGetFuseWrEn");
}
std::int32_t ucALSusb::dSetFuseWrAddr(std::int32_t value) {
    return formA(lib::cSetFuseWrAddr(value), "dSetFuseWrAddr");
}
std::int32_t ucALSusb::dGetFuseWrAddr(std::int32_t& value) {
    return formA(lib::cGetFuseWrAddr(&value), "dGetFuseWrAddr");
}
std::int32_t ucALSusb::dGetOptDone(std::int32_t& value) {
    return formA(lib::cGetOptDone(&value), "dGetOptDone");
}
std::int32_t ucALSusb::dSetIrdrDcPulse(std::int32_t value) {
    return formA(lib::cSetIrdrDcPulse(value), "dSetIrdrDcPulse");
}
std::int32_t ucALSusb::dGetIrdrDcPulse(std::int32_t& value) {
    return formA(lib::cGetIrdrDcPulse(&value), "dGetIrdrDcPulse");
}
std::int32_t ucALSusb::dGetGolden(std::int32_t& value) {
    return formA(lib::cGetGolden(&value), "dGetGolden");
}
std::int32_t ucALSusb::dSetOtpRes(std::int32_t value) {
    return formA(lib::cSetOtpRes(value), "dSetOtpRes");
}
std::int32_t ucALSusb::dGetOtpRes(std::int32_t& value) {
    return formA(lib::cGetOtpRes(&value), "dGetOtpRes");
}
std::int32_t ucALSusb::dSetIntTest(std::int32_t value) {
    return formA(lib::cSetIntTest(value), "dSetIntTest");
}
std::int32_t ucALSusb::dGetIntTest(std::int32_t& value) {
    return formA(lib::cGetIntTest(&value), "dGetIntTest");
}
std::int32_t ucALSusb::dGetRed(double& value) {
    return formA(lib::cGetRed(&value), "dGetRed");
}
std::int32_t ucALSusb::dGetGreen(double& value) {
    return formA(lib::cGetGreen(&value), "dGetGreen");
}
std::int32_t ucALSusb::dGetBlue(double& value) {
    return formA(lib::cGetBlue(&value), "dGetBlue");
}
std::int32_t ucALSusb::dGetCCT(double& value) {
    return formA(lib::cGetCCT(&value), "dGetCCT");
}
std::int32_t ucALSusb::dGetRgbCoeffEnable(std::int32_t& value) {
    return formA(lib::cGetRgbCoeffEnable(&value), "dGetRgbCoeffEnable");
}
std::int32_t ucALSusb::dSetRgbCoeffEnable(std::int32_t value) {
    return formA(lib::cSetRgbCoeffEnable(value), "dSetRgbCoeffEnable");
}
std::int32_t ucALSusb::dLoadRgbCoeff(std::span<const double> coefficients) {
    return formA(lib::cLoadRgbCoeff(coefficients.empty() ? nullptr : coefficients.data()),
                 "dLoadRgbCoeff");
}
std::int32_t ucALSusb::dClearRgbCoeff() {
    return formA(lib::cClearRgbCoeff(), "dClearRgbCoeff");
}
std::int32_t ucALSusb::dEnable4x(std::int32_t& value) {
    return formA(lib::cEnable4x(value), "dEnable4x");
}
std::int32_t ucALSusb::dEnable8bit(std::int32_t value) {
    return formA(lib::cEnable8bit(value), "dEnable8bit");
}
std::int32_t ucALSusb::dSetPrxRngOffCmpEn(std::int32_t value) {
    return formA(lib::cSetPrxRngOffCmpEn(value), "dSetPrxRngOffCmpEn");
}
std::int32_t ucALSusb::dGetPrxRngOffCmpEn(std::int32_t& value) {
    return formA(lib::cGetPrxRngOffCmpEn(&value), "dGetPrxRngOffCmpEn");
}
std::int32_t ucALSusb::dSetIrdrMode(std::int32_t value) {
    return formA(lib::cSetIrdrMode(value), "dSetIrdrMode");
}
std::int32_t ucALSusb::dGetIrdrMode(std::int32_t& value) {
    return formA(lib::cGetIrdrMode(&value), "dGetIrdrMode");
}

// ---- form B -------------------------------------------------------------------

std::int32_t ucALSusb::dGetData(std::int32_t ch, std::int32_t& v) {
    return formB(lib::cGetData(ch, &v), "dGetData", ch, v);
}
std::int32_t ucALSusb::dGetEnable(std::int32_t ch, std::int32_t& v) {
    return formB(lib::cGetEnable(ch, &v), "dGetEnable", ch, v);
}
std::int32_t ucALSusb::dGetInputSelect(std::int32_t ch, std::int32_t& v) {
    return formB(lib::cGetInputSelect(ch, &v), "dGetInputSelect", ch, v);
}
std::int32_t ucALSusb::dGetIntFlag(std::int32_t ch, std::int32_t& v) {
    return formB(lib::cGetIntFlag(ch, &v), "dGetIntFlag", ch, v);
}
std::int32_t ucALSusb::dGetIntPersist(std::int32_t ch, std::int32_t& v) {
    return formB(lib::cGetIntPersist(ch, &v), "dGetIntPersist", ch, v);
}
std::int32_t ucALSusb::dGetNinputSelect(std::int32_t ch, std::int32_t& v) {
    return formB(lib::cGetNinputSelect(ch, &v), "dGetNinputSelect", ch, v);
}
std::int32_t ucALSusb::dGetNrange(std::int32_t ch, std::int32_t& v) {
    return formB(lib::cGetNrange(ch, &v), "dGetNrange", ch, v);
}
std::int32_t ucALSusb::dGetNresolution(std::int32_t ch, std::int32_t& v) {
    return formB(lib::cGetNresolution(ch, &v), "dGetNresolution", ch, v);
}
std::int32_t ucALSusb::dGetNintPersist(std::int32_t ch, std::int32_t& v) {
    return formB(lib::cGetNintPersist(ch, &v), "dGetNintPersist", ch, v);
}
std::int32_t ucALSusb::dGetRange(std::int32_t ch, std::int32_t& v) {
    return formB(lib::cGetRange(ch, &v), "dGetRange", ch, v);
}
std::int32_t ucALSusb::dGetResolution(std::int32_t ch, std::int32_t& v) {
    return formB(lib::cGetResolution(ch, &v), "dGetResolution", ch, v);
}
std::int32_t ucALSusb::dGetMPAprimed(std::int32_t ch, std::int32_t& v) {
    return formB(lib::cGetMPAprimed(ch, &v), "dGetMPAprimed", ch, v);
}
std::int32_t ucALSusb::dGetConversionTime(std::int32_t ch, std::int32_t& ms) {
    return formB(lib::cGetConversionTime(ch, &ms), "dGetConversionTime", ch, ms);
}
std::int32_t ucALSusb::dGetRangeList(std::int32_t ch, std::span<std::int32_t> list) {
    const std::int32_t s = fillList(
        list, [&](std::int32_t* n) { return lib::cGetNrange(ch, n); },
        [&](std::int32_t* p) { return lib::cGetRangeList(ch, p); });
    return formB(s, "dGetRangeList", ch, list);
}
std::int32_t ucALSusb::dGetResolutionList(std::int32_t ch, std::span<std::int32_t> list) {
    const std::int32_t s = fillList(
        list, [&](std::int32_t* n) { return lib::cGetNresolution(ch, n); },
        [&](std::int32_t* p) { return lib::cGetResolutionList(ch, p); });
    return formB(s, "dGetResolutionList", ch, list);
}
std::int32_t ucALSusb::dGetIntPersistList(std::int32_t ch, std::span<std::int32_t> list) {
    const std::int32_t s = fillList(
        list, [&](std::int32_t* n) { return lib::cGetNintPersist(ch, n); },
        [&](std::int32_t* p) { return lib::cGetIntPersistList(ch, p); });
    return formB(s, "dGetIntPersistList", ch, list);
}
std::int32_t ucALSusb::dSetEnable(std::int32_t ch, std::int32_t v) {
    return formB(lib::cSetEnable(ch, v), "dSetEnable", ch, v);
}
std::int32_t ucALSusb::dSetRange(std::int32_t ch, std::int32_t& v) {
    return formB(lib::cSetRange(ch, v), "dSetRange", ch, v);
}
std::int32_t ucALSusb::dSetResolution(std::int32_t ch, std::int32_t& v) {
    return formB(lib::cSetResolution(ch, v), "dSetResolution", ch, v);
}
std::int32_t ucALSusb::dSetInputSelect(std::int32_t ch, std::int32_t& v) {
    return formB(lib::cSetInputSelect(ch, v), "dSetInputSelect", ch, v);
}
std::int32_t ucALSusb::dSetIntPersist(std::int32_t ch, std::int32_t v) {
    return formB(lib::cSetIntPersist(ch, v), "dSetIntPersist", ch, v);
}
std::int32_t ucALSusb::dSetMPAsize(std::int32_t ch, std::int32_t v) {
    return formB(lib::cSetMPAsize(ch, v), "dSetMPAsize", ch, v);
}
std::int32_t ucALSusb::dSetConversionTime(std::int32_t ch, std::int32_t v) {
    return formB(lib::cSetConversionTime(ch, v), "dSetConversionTime", ch, v);
}
std::int32_t ucALSusb::dSetThreshHi(std::int32_t ch, double v) {
    return formB(lib::cSetThreshHi(ch, v), "dSetThreshHi", ch, v);
}
std::int32_t ucALSusb::dSetThreshLo(std::int32_t ch, double v) {
    return formB(lib::cSetThreshLo(ch, v), "dSetThreshLo", ch, v);
}
std::int32_t ucALSusb::dGetThreshHi(std::int32_t ch, double& v) {
    return formB(lib::cGetThreshHi(ch, &v), "dGetThreshHi", ch, v);
}
std::int32_t ucALSusb::dGetThreshLo(std::int32_t ch, double& v) {
    return formB(lib::cGetThreshLo(ch, &v), "dGetThreshLo", ch, v);
}
std::int32_t ucALSusb::dGetInputSelectList(std::int32_t ch, std::string& buffer) {
    widen(buffer);
    return formB(lib::cGetInputSelectList(ch, buffer.data()), "dGetInputSelectList", ch, buffer);
}

// ---- form C -------------------------------------------------------------------

std::int32_t ucALSusb::dGetIntLogic(std::int32_t& v) {
    return formC(lib::cGetIntLogic(&v), "dGetIntLogic", v);
}
std::int32_t ucALSusb::dGetIRState(std::int32_t& v) {
    return formC(lib::cGetIRState(&v), "dGetIRState", v);
}
std::int32_t ucALSusb::dGetIrdr(std::int32_t& v) {
    return formC(lib::cGetIrdr(&v), "dGetIrdr", v);
}
std::int32_t ucALSusb::dGetLuxState(std::int32_t& v) {
    return formC(lib::cGetLuxState(&v), "dGetLuxState", v);
}
std::int32_t ucALSusb::dGetNchannel(std::int32_t& v) {
    return formC(lib::cGetNchannel(&v), "dGetNchannel", v);
}
std::int32_t ucALSusb::dGetNirdr(std::int32_t& v) {
    return formC(lib::cGetNirdr(&v), "dGetNirdr", v);
}
std::int32_t ucALSusb::dGetNsleep(std::int32_t& v) {
    return formC(lib::cGetNsleep(&v), "dGetNsleep", v);
}
std::int32_t ucALSusb::dGetProxAmbRej(std::int32_t& v) {
    return formC(lib::cGetProxAmbRej(&v), "dGetProxAmbRej", v);
}
std::int32_t ucALSusb::dGetProxAlrm(std::int32_t& v) {
    return formC(lib::cGetProxAlrm(&v), "dGetProxAlrm", v);
}
std::int32_t ucALSusb::dGetProximityState(std::int32_t& v) {
    return formC(lib::cGetProximityState(&v), "dGetProximityState", v);
}
std::int32_t ucALSusb::dGetProxPersist(std::int32_t& v) {
    return formC(lib::cGetProxPersist(&v), "dGetProxPersist", v);
}
std::int32_t ucALSusb::dGetProxFlag(std::int32_t& v) {
    return formC(lib::cGetProxFlag(&v), "dGetProxFlag", v);
}
std::int32_t ucALSusb::dGetIrdrFreq(std::int32_t& v) {
    return formC(lib::cGetIrdrFreq(&v), "dGetIrdrFreq", v);
}
std::int32_t ucALSusb::dGetRunMode(std::int32_t& v) {
    return formC(lib::cGetRunMode(&v), "dGetRunMode", v);
}
std::int32_t ucALSusb::dGetSleep(std::int32_t& v) {
    return formC(lib::cGetSleep(&v), "dGetSleep", v);
}
std::int32_t ucALSusb::dMeasureConversionTime(std::int32_t& ms) {
    return formC(lib::cMeasureConversionTime(&ms), "dMeasureConversionTime", ms);
}
std::int32_t ucALSusb::dGetPartNumber(std::int32_t& v) {
    return formC(lib::cGetPartNumber(&v), "dGetPartNumber", v);
}
std::int32_t ucALSusb::dGetPartFamily(std::int32_t& v) {
    return formC(lib::cGetPartFamily(&v), "dGetPartFamily", v);
}
std::int32_t ucALSusb::dGetIrdrList(std::span<std::int32_t> list) {
    const std::int32_t s = fillList(
        list, [](std::int32_t* n) { return lib::cGetNirdr(n); },
        [](std::int32_t* p) { return lib::cGetIrdrList(p); });
    return formC(s, "dGetIrdrList", list);
}
std::int32_t ucALSusb::dGetSleepList(std::span<std::int32_t> list) {
    const std::int32_t s = fillList(
        list, [](std::int32_t* n) { return lib::cGetNsleep(n); },
        [](std::int32_t* p) { return lib::cGetSleepList(p); });
    return formC(s, "dGetSleepList", list);
}
std::int32_t ucALSusb::dGetIR(double& v) {
    std::int32_t state = 0;
    return formC(lib::cGetIR(&v, &state), "dGetIR", v);
}
std::int32_t ucALSusb::dGetLux(double& v) {
    std::int32_t state = 0;
    return formC(lib::cGetLux(&v, &state), "dGetLux", v);
}
std::int32_t ucALSusb::dGetProximity(double& v) {
    std::int32_t state = 0;
    return formC(lib::cGetProximity(&v, &state), "dGetProximity", v);
}
std::int32_t ucALSusb::dGetProxIR(double& v) {
    std::int32_t state = 0;
    return formC(lib::cGetProxIR(&v, &state), "dGetProxIR", v);
}
std::int32_t ucALSusb::dSetRunMode(std::int32_t v) {
    return formC(lib::cSetRunMode(v), "dSetRunMode", v);
}
std::int32_t ucALSusb::dSetIntLogic(std::int32_t v) {
    return formC(lib::cSetIntLogic(v), "dSetIntLogic", v);
}
std::int32_t ucALSusb::dSetProxAmbRej(std::int32_t v) {
    return formC(lib::cSetProxAmbRej(v), "dSetProxAmbRej", v);
}
std::int32_t ucALSusb::dSetIrdrFreq(std::int32_t v) {
    return formC(lib::cSetIrdrFreq(v), "dSetIrdrFreq", v);
}
std::int32_t ucALSusb::dSetPWMen(std::int32_t v) {
    return formC(lib::cSetPWMen(v), "dSetPWMen", v);
}
std::int32_t ucALSusb::dSetIrdr(std::int32_t v) {
    return formC(lib::cSetIrdr(v), "dSetIrdr", v);
}
std::int32_t ucALSusb::dSetSleep(std::int32_t v) {
    return formC(lib::cSetSleep(v), "dSetSleep", v);
}

// ---- I2C forms ----------------------------------------------------------------

std::int32_t ucALSusb::dWriteI2c(std::int32_t device, std::int32_t reg, std::int32_t data) {
    return i2cForm(
        lib::cWriteI2c(static_cast<std::uint8_t>(device), static_cast<std::uint8_t>(reg & 0xFF),
                       static_cast<std::uint8_t>(data)),
        "dWriteI2c");
}
std::int32_t ucALSusb::dWriteI2cWord(std::int32_t device, std::int32_t reg, std::int32_t data) {
    return i2cForm(lib::cWriteI2cWord(static_cast<std::uint8_t>(device),
                                      static_cast<std::uint8_t>(reg & 0xFF), data),
                   "dWriteI2cWord");
}
std::int32_t ucALSusb::dReadI2c(std::int32_t device, std::int32_t reg, std::uint8_t& data) {
    return i2cForm(lib::cReadI2c(static_cast<std::uint8_t>(device),
                                 static_cast<std::uint8_t>(reg & 0xFF), &data),
                   "dReadI2c");
}
std::int32_t ucALSusb::dReadI2cWord(std::int32_t device, std::int32_t reg, std::int32_t& data) {
    return i2cForm(lib::cReadI2cWord(static_cast<std::uint8_t>(device),
                                     static_cast<std::uint8_t>(reg & 0xFF), &data),
                   "dReadI2cWord");
}

}  // namespace chroma
