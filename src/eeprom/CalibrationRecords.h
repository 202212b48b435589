// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The calibration record that follows the header: IR compensation, card
// gain, one factor per sensor range and the colour transforms. All values
// are singles stored as 4 little-endian bytes.
//
//   clsRGBevalCal000  56 bytes, 7 lines (one page):
//     0 Compensation | 4 CardGain | 8 Range[3] | 20 Transform[3][3]
//   clsRGBevalCal001 136 bytes, 13 lines (three pages):
//     0 Compensation | 4 CardGain[3] | 16 Range[3] | 28 Transform[3][3][3]
//   (offsets from the record's start; transforms page by page, row by row)
//
// The editor's text box holds the same lines as the file and is parsed back
// before the record is written anywhere, so what the user typed is stored.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CalText.h"
#include "TextHolder.h"
#include "modCommonFunctions.h"

namespace chroma {

class CalibrationRecord {
  public:
    explicit CalibrationRecord(int pages);
    virtual ~CalibrationRecord() = default;

    int pages() const { return pages_; }
    std::int16_t getNlines() const { return static_cast<std::int16_t>(4 + 3 * pages_); }
    void setTBobj(TextHolder* textBox);  // refreshes the box at once
    std::int16_t getSize() const { return static_cast<std::int16_t>(pages_ == 1 ? 56 : 136); }
    void clear();
    void setDefault();  // the record's `default`

    std::int16_t getEEprom(const Image& image, std::int16_t start);
    std::int16_t setEEprom(Image& image, std::int16_t start);
    // Reads the record's lines whole or not at all: a missing, cut or
    // unreadable line raises Conversion naming the line and item, and no
    // value changes.
    void getFile(CalFileReader& file);
    void setFile(CalFileWriter& file);
    void setTB();
    // Parses the text box content split at commas, line by line as a file's
    // lines (line numbers counted from the box's first line); returns the
    // index after the last item used. A missing item, a non-number or a
    // number that is not finite raises Conversion naming the line and item,
    // and no value changes.
    std::int16_t getTB(const std::vector<std::string>& items);

    // Accessors; an index outside the record reads 0 and writes nothing.
    float getCompensation() const { return compensation_; }
    void setCompensation(float value) { compensation_ = value; }
    float getCardGain(std::int16_t page) const;
    void setCardGain(std::int16_t page, float value);
    float getRange(std::int16_t index) const;
    void setRange(std::int16_t index, float value);
    float getTransform(std::int16_t page, std::int16_t row, std::int16_t column) const;
    void setTransform(std::int16_t page, std::int16_t row, std::int16_t column, float value);

  private:
    struct Values {
        float compensation = 0.0f;
        std::array<float, 3> cardGain{};
        std::array<float, 3> range{};
        std::array<std::array<std::array<float, 3>, 3>, 3> transform{};
    };
    void writeLines(CalFileWriter& out) const;
    // Reads the record's lines; stores nothing.
    Values readLines(CalFileReader& in) const;
    void store(const Values& values);
    void parseTextBox();

    int pages_;
    TextHolder* textBox_ = nullptr;
    float compensation_ = 0.0f;
    std::array<float, 3> cardGain_{};
    std::array<float, 3> range_{};
    std::array<std::array<std::array<float, 3>, 3>, 3> transform_{};
};

class clsRGBevalCal000 final : public CalibrationRecord {
  public:
    clsRGBevalCal000() : CalibrationRecord(1) {}
};

class clsRGBevalCal001 final : public CalibrationRecord {
  public:
    clsRGBevalCal001() : CalibrationRecord(3) {}
};

// The calibration of the system I/O card: only its size is known.
class clsSysCardCal000 {
  public:
    std::int16_t getSize() const { return 80; }
};

// Splits text at every comma, as the editor hands a text box to getTB.
std::vector<std::string> splitAtCommas(const std::string& text);

}  // namespace chroma
