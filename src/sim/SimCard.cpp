// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "SimCard.h"

#include <algorithm>

#include "SpectralSensor.h"

namespace chroma::sim {
namespace {

class SimHidLink final : public link::HidLink {
  public:
    explicit SimHidLink(std::shared_ptr<SimCard> card) : card_(std::move(card)) {}

    std::vector<std::string> enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        if (!card_->present(CardForm::Hid, vendorId, productId))
            return {};
        return {SimCard::kHidPath};
    }
    bool open(const std::string& path) override {
        close();
        if (path != SimCard::kHidPath ||
            !card_->present(CardForm::Hid, card_->config().vendorId, link::kHidProductId))
            return false;
        epoch_ = card_->plugEpoch();
        return true;
    }
    bool isOpen() const override { return epoch_ != 0; }
    int write(std::span<const std::uint8_t> report) override {
        if (!alive())
            return -1;
        return card_->hidWrite(report);
    }
    int read(std::span<std::uint8_t> buffer, int timeoutMs) override {
        if (!alive())
            return -1;
        return card_->hidRead(buffer, timeoutMs);
    }
    void close() override { epoch_ = 0; }

  private:
    // A handle opened before an unplug stays dead after the replug.
    bool alive() const { return epoch_ != 0 && card_->isPlugged() && epoch_ == card_->plugEpoch(); }

    std::shared_ptr<SimCard> card_;
    std::uint64_t epoch_ = 0;
};

class SimUsbLink final : public link::UsbLink {
  public:
    explicit SimUsbLink(std::shared_ptr<SimCard> card) : card_(std::move(card)) {}

    bool find(std::uint16_t vendorId, std::uint16_t productId) override {
        return card_->present(CardForm::Bulk, vendorId, productId);
    }
    link::UsbStatus open(std::uint16_t vendorId, std::uint16_t productId) override {
        close();
        if (!find(vendorId, productId))
            return link::UsbStatus::NotFound;
        epoch_ = card_->plugEpoch();
        return link::UsbStatus::Success;
    }
    bool isOpen() const override { return epoch_ != 0; }
    link::UsbStatus bulkTransfer(std::uint8_t endpoint, std::span<std::uint8_t> data,
                                 int& transferred, unsigned timeoutMs) override {
        transferred = 0;
        if (epoch_ == 0)
            return link::UsbStatus::InvalidParam;  // no open device
        if (!alive())
            return link::UsbStatus::NoDevice;
        if (endpoint == link::kBulkOutEndpoint)
            return card_->bulkOut(data, transferred);
        if (endpoint == link::kBulkInEndpoint)
            return card_->bulkIn(data, transferred, timeoutMs);
        return link::UsbStatus::InvalidParam;
    }
    link::UsbStatus reset() override {
        if (epoch_ == 0)
            return link::UsbStatus::InvalidParam;
        if (!alive())
            return link::UsbStatus::NoDevice;
        card_->resetPipes();
        return link::UsbStatus::Success;
    }
    void close() override { epoch_ = 0; }

  private:
    bool alive() const { return card_->isPlugged() && epoch_ == card_->plugEpoch(); }

    std::shared_ptr<SimCard> card_;
    std::uint64_t epoch_ = 0;
};

}  // namespace

std::shared_ptr<SimCard> SimCard::create(SimCardConfig config, std::shared_ptr<SimClock> clock) {
    if (!clock)
        clock = std::make_shared<ManualClock>();
    return std::shared_ptr<SimCard>(new SimCard(std::move(config), std::move(clock)));
}

SimCard::SimCard(SimCardConfig config, std::shared_ptr<SimClock> clock)
    : config_(std::move(config)),
      clock_(std::move(clock)),
      sensor_(*clock_, config_.seed, config_.noise, config_.fusedTrims),
      eeprom_(config_.eepromOneByteAddress ? 1 : 2, config_.blankByte),
      garbleNoise_(config_.seed ^ 0x9E3779B97F4A7C15ull) {
    if (!config_.calibration && config_.response == SensorResponse::Linear)
        config_.calibration = primariesCalibration();
    if (!config_.calibration) {
        // The factory calibrates each range with the trims the program keeps
        // in force there: the fused ones, except in the sensitive low range,
        // whose extended-range bit also selects the trim register, which the
        // program clears for a version 3 image and fills with the fused
        // trims for any other.
        FactoryConditions conditions;
        conditions.imageVersion = config_.imageVersion;
        if (config_.imageVersion == 3)
            conditions.trimGain[2] = trimGains(0x00, config_.fusedTrims);
        config_.calibration = factoryCalibration(conditions);
    }
    if (config_.imageVersion != 0)
        placeImage(eeprom_.memory(), encodeImage(*config_.calibration, config_.imageVersion));

    const auto image = readImage(eeprom_.memory());
    const auto decoded = image ? decodeImage(*image) : std::nullopt;
    sensorCalibration_ = decoded.value_or(*config_.calibration);
    if (config_.response == SensorResponse::Linear) {
        // The linear sensor answers to the calibration its own memory holds.
        std::array<std::optional<Matrix3>, 3> response;
        for (int page = 0; page < 3; ++page)
            response[page] = inverseConversion(sensorCalibration_, page);
        sensor_.setResponse(response);
    } else {
        sensor_.useSpectralResponse();
    }
    if (config_.light)
        sensor_.setLight(*config_.light);
    else
        sensor_.setLight(*lightSpectrum(*parseLight("D65").light));

    mcu_.attach(config_.sensorAddress, &sensor_);
    mcu_.attach(config_.eepromAddress, &eeprom_);
}

std::unique_ptr<link::HidLink> SimCard::makeHidLink() {
    return std::make_unique<SimHidLink>(shared_from_this());
}

std::unique_ptr<link::UsbLink> SimCard::makeUsbLink() {
    return std::make_unique<SimUsbLink>(shared_from_this());
}

std::string SimCard::setLight(std::string_view text) {
    const LightParse parsed = parseLight(text);
    if (!parsed.light)
        return parsed.error;
    if (parsed.light->kind == LightSource::Kind::Screen) {
        setLight(Spectrum{});  // dark until the screen shows a patch
        return {};
    }
    const std::optional<Spectrum> spectrum = lightSpectrum(*parsed.light);
    if (spectrum && sensor_.spectral())
        setLight(*spectrum);
    else
        setLight(lightXyz(*parsed.light));
    return {};
}

bool SimCard::present(CardForm form, std::uint16_t vendorId, std::uint16_t productId) const {
    const std::uint16_t product =
        config_.form == CardForm::Hid ? link::kHidProductId : link::kBulkProductId;
    return plugged_ && form == config_.form && vendorId == config_.vendorId && productId == product;
}

void SimCard::unplug() {
    plugged_ = false;
    ++epoch_;
    hidReplies_.clear();
    bulkInput_.reset();
}

void SimCard::replug() {
    if (plugged_)
        return;
    plugged_ = true;
    ++epoch_;
    sensor_.powerOn();
    mcu_.reset();
}

void SimCard::injectFault(Fault fault, int count) {
    for (int i = 0; i < count; ++i)
        faults_.push_back(fault);
}

std::optional<Fault> SimCard::takeFault() {
    if (faults_.empty())
        return std::nullopt;
    const Fault fault = faults_.front();
    faults_.pop_front();
    return fault;
}

bool SimCard::refuseWrite(std::uint8_t device, std::span<const std::uint8_t> memoryAddress) {
    if (refused_.count <= 0 || device != refused_.device || memoryAddress.size() != 1 ||
        memoryAddress[0] != refused_.reg)
        return false;
    --refused_.count;
    return true;
}

void SimCard::garble(std::vector<std::uint8_t>& bytes, std::size_t from) {
    for (std::size_t i = from; i < bytes.size(); ++i)
        bytes[i] = garbleNoise_.byte();
}

int SimCard::hidWrite(std::span<const std::uint8_t> report) {
    // The card's report descriptor has the one 64-byte output report, ID 1.
    if (report.size() != link::kHidReportSize || report[0] != link::kHidReportId)
        return -1;
    clock_->exchange(config_.exchangeUs);
    if (!CardMicrocontroller::reportHasReply(report)) {
        mcu_.handleReport(report);
        return static_cast<int>(report.size());
    }
    // An I2C write: [1] 6, [2] even device address, [4] m, [5..] address.
    const std::size_t m = report[4];
    if (report[1] == 6 && (report[2] & 1) == 0 && m >= 1 && m <= 2 &&
        refuseWrite(report[2], report.subspan(5, m))) {
        hidReplies_.push_back(CardMicrocontroller::failureReply());
        return static_cast<int>(report.size());
    }
    const std::optional<Fault> fault = takeFault();
    if (fault == Fault::NoReply)
        return static_cast<int>(report.size());
    if (fault == Fault::FailureStatus) {
        hidReplies_.push_back(CardMicrocontroller::failureReply());
        return static_cast<int>(report.size());
    }
    std::vector<std::uint8_t> reply =
        mcu_.handleReport(report).value_or(std::vector<std::uint8_t>{});
    if (fault == Fault::ShortReply)
        reply.resize(std::min<std::size_t>(reply.size(), 2));
    if (fault == Fault::GarbledReply)
        garble(reply, 2);
    hidReplies_.push_back(std::move(reply));
    return static_cast<int>(report.size());
}

int SimCard::hidRead(std::span<std::uint8_t> buffer, int timeoutMs) {
    if (hidReplies_.empty()) {
        if (timeoutMs > 0)
            clock_->elapse(std::int64_t{timeoutMs} * 1000);
        return 0;
    }
    const std::vector<std::uint8_t> reply = std::move(hidReplies_.front());
    hidReplies_.pop_front();
    const std::size_t n = std::min(buffer.size(), reply.size());
    std::copy_n(reply.begin(), n, buffer.begin());
    return static_cast<int>(n);
}

link::UsbStatus SimCard::bulkOut(std::span<const std::uint8_t> message, int& transferred) {
    clock_->exchange(config_.exchangeUs);
    const bool hasInput = CardMicrocontroller::messageHasInput(message);
    // A register write: 0, device, register, data.
    if (!hasInput && message.size() >= 4 && refuseWrite(message[1], message.subspan(2, 1)))
        return link::UsbStatus::Pipe;
    std::optional<Fault> fault;
    if (!faults_.empty() &&
        (hasInput || faults_.front() == Fault::FailureStatus || faults_.front() == Fault::NoReply))
        fault = takeFault();
    if (fault == Fault::NoReply) {
        if (!hasInput)
            return link::UsbStatus::Timeout;
        transferred = static_cast<int>(message.size());
        return link::UsbStatus::Success;
    }
    if (fault == Fault::FailureStatus) {
        if (!hasInput)
            return link::UsbStatus::Pipe;
        bulkInput_ = CardMicrocontroller::failureInput(message);
        transferred = static_cast<int>(message.size());
        return link::UsbStatus::Success;
    }
    std::vector<std::uint8_t> input;
    if (!mcu_.handleMessage(message, input))
        return link::UsbStatus::Pipe;
    transferred = static_cast<int>(message.size());
    if (!hasInput)
        return link::UsbStatus::Success;
    if (fault == Fault::ShortReply)
        input.resize(1);
    if (fault == Fault::GarbledReply)
        garble(input, 1);
    bulkInput_ = std::move(input);
    return link::UsbStatus::Success;
}

link::UsbStatus SimCard::bulkIn(std::span<std::uint8_t> buffer, int& transferred,
                                unsigned timeoutMs) {
    if (!bulkInput_) {
        clock_->elapse(std::int64_t{timeoutMs} * 1000);
        return link::UsbStatus::Timeout;
    }
    const std::vector<std::uint8_t> input = std::move(*bulkInput_);
    bulkInput_.reset();
    const std::size_t n = std::min(buffer.size(), input.size());
    std::copy_n(input.begin(), n, buffer.begin());
    transferred = static_cast<int>(n);
    return input.size() > buffer.size() ? link::UsbStatus::Overflow : link::UsbStatus::Success;
}

void SimCard::resetPipes() {
    bulkInput_.reset();
}

}  // namespace chroma::sim
