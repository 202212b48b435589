// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "CalibrationRecords.h"

#include <algorithm>
#include <cstddef>

#include "EepromError.h"

namespace chroma {

CalibrationRecord::CalibrationRecord(int pages) : pages_(pages) {}

void CalibrationRecord::setTBobj(TextHolder* textBox) {
    textBox_ = textBox;
    setTB();
}

void CalibrationRecord::clear() {
    compensation_ = 0.0f;
    cardGain_ = {};
    range_ = {};
    transform_ = {};
}

void CalibrationRecord::setDefault() {
    compensation_ = 0.0f;
    cardGain_ = {1.0f, 1.0f, 1.0f};
    range_ = {1.0f, 1.0f, 1.0f};
    for (auto& page : transform_)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                page[r][c] = (r == c) ? 1.0f : 0.0f;
}

float CalibrationRecord::getCardGain(std::int16_t page) const {
    return page >= 0 && page < pages_ ? cardGain_[page] : 0.0f;
}

void CalibrationRecord::setCardGain(std::int16_t page, float value) {
    if (page >= 0 && page < pages_)
        cardGain_[page] = value;
}

float CalibrationRecord::getRange(std::int16_t index) const {
    return index >= 0 && index < 3 ? range_[index] : 0.0f;
}

void CalibrationRecord::setRange(std::int16_t index, float value) {
    if (index >= 0 && index < 3)
        range_[index] = value;
}

float CalibrationRecord::getTransform(std::int16_t page, std::int16_t row,
                                      std::int16_t column) const {
    if (page < 0 || page >= pages_ || row < 0 || row > 2 || column < 0 || column > 2)
        return 0.0f;
    return transform_[page][row][column];
}

void CalibrationRecord::setTransform(std::int16_t page, std::int16_t row, std::int16_t column,
                                     float value) {
    if (page < 0 || page >= pages_ || row < 0 || row > 2 || column < 0 || column > 2)
        return;
    transform_[page][row][column] = value;
}

std::int16_t CalibrationRecord::getEEprom(const Image& image, std::int16_t start) {
    std::int16_t at = start;
    at = bytesToSingle(image, at, compensation_);
    for (int p = 0; p < pages_; ++p)
        at = bytesToSingle(image, at, cardGain_[p]);
    for (int i = 0; i < 3; ++i)
        at = bytesToSingle(image, at, range_[i]);
    for (int p = 0; p < pages_; ++p)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                at = bytesToSingle(image, at, transform_[p][r][c]);
    setTB();
    return at;
}

std::int16_t CalibrationRecord::setEEprom(Image& image, std::int16_t start) {
    parseTextBox();
    std::int16_t at = start;
    at = singleToBytes(image, at, compensation_);
    for (int p = 0; p < pages_; ++p)
        at = singleToBytes(image, at, cardGain_[p]);
    for (int i = 0; i < 3; ++i)
        at = singleToBytes(image, at, range_[i]);
    for (int p = 0; p < pages_; ++p)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                at = singleToBytes(image, at, transform_[p][r][c]);
    return at;
}

void CalibrationRecord::writeLines(CalFileWriter& out) const {
    out.label("Compensation");
    out.single(compensation_);
    out.endLine();
    out.label("CardGain");
    for (int p = 0; p < pages_; ++p)
        out.single(cardGain_[p]);
    out.endLine();
    out.label("Range");
    for (int i = 0; i < 3; ++i)
        out.single(range_[i]);
    out.endLine();
    out.label("CCM");
    out.endLine();
    for (int p = 0; p < pages_; ++p) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                out.single(transform_[p][r][c]);
            out.endLine();
        }
    }
}

void CalibrationRecord::setTB() {
    if (!textBox_)
        return;
    CalFileWriter text;
    writeLines(text);
    textBox_->setText(text.text());
}

std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> items;
    std::size_t from = 0;
    while (true) {
        const auto comma = text.find(',', from);
        if (comma == std::string::npos) {
            items.push_back(text.substr(from));
            return items;
        }
        items.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
}

CalibrationRecord::Values CalibrationRecord::readLines(CalFileReader& in) const {
    Values v;
    const auto pages = static_cast<std::size_t>(pages_);
    v.compensation = in.singles("Compensation", 1)[0];
    const std::vector<float> gains = in.singles("CardGain", pages);
    std::copy(gains.begin(), gains.end(), v.cardGain.begin());
    const std::vector<float> range = in.singles("Range", 3);
    std::copy(range.begin(), range.end(), v.range.begin());
    in.singles("CCM", 0);
    for (std::size_t p = 0; p < pages; ++p)
        for (auto& row : v.transform[p]) {
            const std::vector<float> columns = in.unlabelledSingles("CCM", 3);
            std::copy(columns.begin(), columns.end(), row.begin());
        }
    return v;
}

void CalibrationRecord::store(const Values& v) {
    compensation_ = v.compensation;
    for (int p = 0; p < pages_; ++p) {
        cardGain_[static_cast<std::size_t>(p)] = v.cardGain[static_cast<std::size_t>(p)];
        transform_[static_cast<std::size_t>(p)] = v.transform[static_cast<std::size_t>(p)];
    }
    range_ = v.range;
}

std::int16_t CalibrationRecord::getTB(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += ',';
        text += items[i];
    }
    // Every value is read before any is stored.
    CalFileReader box(text);
    const Values values = readLines(box);
    box.expectEnd();
    store(values);
    const auto used = text.begin() + static_cast<std::ptrdiff_t>(box.valuesEnd());
    return static_cast<std::int16_t>(std::count(text.begin(), used, ',') + 1);
}

void CalibrationRecord::parseTextBox() {
    if (!textBox_)
        throw EepromError(EepromError::Kind::NoTextBox, "no text box bound");
    getTB(splitAtCommas(textBox_->text()));
}

void CalibrationRecord::setFile(CalFileWriter& file) {
    parseTextBox();
    writeLines(file);
}

void CalibrationRecord::getFile(CalFileReader& file) {
    store(readLines(file));
    setTB();
}

}  // namespace chroma
