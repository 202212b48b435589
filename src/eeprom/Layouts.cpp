// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Layouts.h"

#include <algorithm>

#include "EepromError.h"

namespace chroma {

namespace {
[[noreturn]] void notSupported() {
    throw EepromError(EepromError::Kind::NotSupported,
                      "Object doesn't support this property or method");
}
}  // namespace

void EepromLayout::getTBlines(std::vector<std::int16_t>&) const {
    notSupported();
}
std::int16_t EepromLayout::getNrecords() const {
    notSupported();
}
std::int16_t EepromLayout::getNlines() const {
    notSupported();
}
std::int16_t EepromLayout::getEEprom(const Image&, std::int16_t) {
    notSupported();
}
void EepromLayout::setEEprom(Image&) {
    notSupported();
}
void EepromLayout::getFile(CalFileReader&) {
    notSupported();
}
void EepromLayout::setFile(CalFileWriter&) {
    notSupported();
}
void EepromLayout::setTB() {
    notSupported();
}
std::int16_t EepromLayout::getEEpromVersion() const {
    notSupported();
}
void EepromLayout::setEEpromVersion(std::int16_t) {
    notSupported();
}
double EepromLayout::getExeRevDate() const {
    notSupported();
}
void EepromLayout::setExeRevDate(double) {
    notSupported();
}
double EepromLayout::getDllRevDate() const {
    notSupported();
}
void EepromLayout::setDllRevDate(double) {
    notSupported();
}
double EepromLayout::getEEpromDate() const {
    notSupported();
}
void EepromLayout::setEEpromDate(double) {
    notSupported();
}
float EepromLayout::getCompensation(std::int16_t) const {
    notSupported();
}
void EepromLayout::setCompensation(std::int16_t, float) {
    notSupported();
}
float EepromLayout::getCardGain(std::int16_t) const {
    notSupported();
}
void EepromLayout::setCardGain(std::int16_t, float) {
    notSupported();
}
float EepromLayout::getRange(std::int16_t, std::int16_t) const {
    notSupported();
}
void EepromLayout::setRange(std::int16_t, std::int16_t, float) {
    notSupported();
}
float EepromLayout::getTransform(std::int16_t, std::int16_t, std::int16_t) const {
    notSupported();
}
void EepromLayout::setTransform(std::int16_t, std::int16_t, std::int16_t, float) {
    notSupported();
}

std::int16_t clsEEpromS001::getSize() const {
    return static_cast<std::int16_t>(header_.getSize() + calibration_.getSize());
}

void clsEEpromS001::setTBobj(TextHolder* textBox, std::int16_t index) {
    // Keeps the boxes; a system card image is never shown.
    if (index <= 0)
        textBoxes_[0] = textBox;
    else if (index == 1)
        textBoxes_[1] = textBox;
}

EvalCardLayout::EvalCardLayout(std::unique_ptr<HeaderRecord> header,
                               std::unique_ptr<CalibrationRecord> calibration)
    : header_(std::move(header)), calibration_(std::move(calibration)) {
    lines_[0] = header_->getNlines();
    lines_[1] = calibration_->getNlines();
    nLines_ = static_cast<std::int16_t>(lines_[0] + lines_[1]);
    size_ = static_cast<std::int16_t>(header_->getSize() + calibration_->getSize());
}

void EvalCardLayout::setTBobj(TextHolder* textBox, std::int16_t index) {
    if (index <= 0)
        header_->setTBobj(textBox);
    else if (index == 1)
        calibration_->setTBobj(textBox);
}

void EvalCardLayout::getTBlines(std::vector<std::int16_t>& lines) const {
    if (lines.size() < 2)
        lines.resize(2);
    lines[0] = lines_[0];
    lines[1] = lines_[1];
}

std::int16_t EvalCardLayout::getEEprom(const Image& image, std::int16_t start) {
    const std::int16_t next = header_->getEEprom(image, start);
    return calibration_->getEEprom(image, next);
}

void EvalCardLayout::setEEprom(Image& image) {
    const std::int16_t next = header_->setEEprom(image, 0);
    calibration_->setEEprom(image, next);
}

void EvalCardLayout::getFile(CalFileReader& file) {
    header_->getFile(file);
    calibration_->getFile(file);
    file.expectEnd();
}

void EvalCardLayout::setFile(CalFileWriter& file) {
    header_->setFile(file);
    calibration_->setFile(file);
}

void EvalCardLayout::setTB() {
    header_->setTB();
    calibration_->setTB();
}

int EvalCardLayout::recordPage(std::int16_t page) const {
    if (page < 0)
        return -1;
    if (calibration_->pages() == 1)
        return 0;
    return page < calibration_->pages() ? page : -1;
}

float EvalCardLayout::getCompensation(std::int16_t page) const {
    return page >= 0 ? calibration_->getCompensation() : 0.0f;
}

void EvalCardLayout::setCompensation(std::int16_t page, float value) {
    if (page >= 0)
        calibration_->setCompensation(value);
}

float EvalCardLayout::getCardGain(std::int16_t page) const {
    const int p = recordPage(page);
    return p >= 0 ? calibration_->getCardGain(static_cast<std::int16_t>(p)) : 0.0f;
}

void EvalCardLayout::setCardGain(std::int16_t page, float value) {
    const int p = recordPage(page);
    if (p >= 0)
        calibration_->setCardGain(static_cast<std::int16_t>(p), value);
}

float EvalCardLayout::getRange(std::int16_t page, std::int16_t index) const {
    return page >= 0 ? calibration_->getRange(index) : 0.0f;
}

void EvalCardLayout::setRange(std::int16_t page, std::int16_t index, float value) {
    if (page >= 0)
        calibration_->setRange(index, value);
}

float EvalCardLayout::getTransform(std::int16_t page, std::int16_t row, std::int16_t column) const {
    const int p = recordPage(page);
    return p >= 0 ? calibration_->getTransform(static_cast<std::int16_t>(p), row, column) : 0.0f;
}

void EvalCardLayout::setTransform(std::int16_t page, std::int16_t row, std::int16_t column,
                                  float value) {
    const int p = recordPage(page);
    if (p >= 0)
        calibration_->setTransform(static_cast<std::int16_t>(p), row, column, value);
}

clsEEpromE002::clsEEpromE002()
    : EvalCardLayout(std::make_unique<clsHeader000>(), std::make_unique<clsRGBevalCal000>()) {}
clsEEpromE003::clsEEpromE003()
    : EvalCardLayout(std::make_unique<clsHeader000>(), std::make_unique<clsRGBevalCal001>()) {}
clsEEpromE004::clsEEpromE004()
    : EvalCardLayout(std::make_unique<clsHeader001>(), std::make_unique<clsRGBevalCal001>()) {}
clsEEpromE005::clsEEpromE005()
    : EvalCardLayout(std::make_unique<clsHeader002>(), std::make_unique<clsRGBevalCal001>()) {}

std::unique_ptr<EepromLayout> makeLayout(std::int16_t version) {
    switch (version) {
        case 1:
            return std::make_unique<clsEEpromS001>();
        case 2:
            return std::make_unique<clsEEpromE002>();
        case 3:
            return std::make_unique<clsEEpromE003>();
        case 4:
            return std::make_unique<clsEEpromE004>();
        case 5:
            return std::make_unique<clsEEpromE005>();
        default:
            return nullptr;
    }
}

int legacyEepromAddress(int imageOffset) {
    const int k = imageOffset / 16;
    return 8 * k * (k + 1) + imageOffset % 16;
}

std::optional<PagePlacementClash> pagePlacementClash(std::size_t imageSize, bool legacy,
                                                     bool oneByteAddress) {
    constexpr std::size_t kPage = 16;
    const std::size_t memorySize = oneByteAddress ? 256 : 65536;
    struct Placed {
        std::size_t from, to;  // memory addresses [from, to)
    };
    std::vector<Placed> placed;
    for (std::size_t at = 0; at < imageSize; at += kPage) {
        const int page = static_cast<int>(at / kPage);
        const std::size_t address =
            legacy ? static_cast<std::size_t>(legacyEepromAddress(static_cast<int>(at))) : at;
        const std::size_t from = address % memorySize;
        const std::size_t to = from + std::min(kPage, imageSize - at);
        if (to > memorySize)
            return PagePlacementClash{page, static_cast<int>(from), std::nullopt};
        for (std::size_t other = 0; other < placed.size(); ++other)
            if (from < placed[other].to && placed[other].from < to)
                return PagePlacementClash{page, static_cast<int>(from), static_cast<int>(other)};
        placed.push_back({from, to});
    }
    return std::nullopt;
}

}  // namespace chroma
