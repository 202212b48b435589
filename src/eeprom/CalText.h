// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The line syntax of calibration text files.
//
// A plain 8-bit text file, lines ended by CR LF. A line is a run of items,
// every item followed by a comma, so every line ends ",\r\n":
//   "EEpromVersion",5,
//   "ExeRevDate",#2010-05-12 14:03:09#,
//   "Range",1,0.9876543,1.25,
// Labels are quoted; integers decimal; singles in the shortest plain decimal
// text that reads back as the same single (at most nine significant digits,
// exponent form for very large or small magnitudes); dates between '#'
// signs, only the date at midnight.
//
// Reading is strict, line by line: each line must begin with its quoted
// label and hold exactly the expected number of items after it (the final
// comma may be missing; LF or CR LF line ends). A missing, cut or unreadable
// item refuses the whole text with an EepromError (Conversion) whose what()
// names the line (numbered from 1), its label and the item (numbered from 1
// after the label): line 3 ("Range"), item 2: "abc" is not a number
// Numbers are read in any decimal or exponent notation, ".5" too, straight
// to a single; NaN, infinities and numbers too large for a single are
// refused. Blank lines may follow the last line, nothing else.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace chroma {

// The shortest plain decimal text that reads back as the same single (at
// most nine significant digits): "1", "0.1", "0.33333334", "-0.25", "-0",
// exponent form below 1E-05 and from 1E+07 on: "1.6777216E+07", "1E-40".
// Not-a-number and the infinities read "NaN", "Inf", "-Inf".
std::string formatSingle(float value);

// Reads a single in any decimal or exponent notation after trimming blanks
// and line breaks, rounding the text straight to the nearest single (a
// number too small for a single reads as zero). EepromError Conversion for
// anything else, its what() a sentence about the text:
// "abc" is not a number / "NaN" is not a finite number / "1e39" is too large
// for a single
float parseSingle(std::string_view text);

class CalFileWriter {
  public:
    void label(std::string_view text);  // "text",
    void integer(long value);           // 5,
    void single(float value);           // 0.9876543,
    void date(double oleDate);          // #2010-05-12 14:03:09#,
    void endLine();                     // CR LF
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// Reads a calibration text line by line (see the top of this file). Every
// refusal is an EepromError Conversion naming the line and item.
class CalFileReader {
  public:
    explicit CalFileReader(std::string content) : content_(std::move(content)) {}

    // The next line: the quoted label followed by `count` singles.
    std::vector<float> singles(std::string_view label, std::size_t count);
    // The next line: `count` singles alone (a row of a matrix); `section` is
    // the label of the block it belongs to, naming the line in messages.
    std::vector<float> unlabelledSingles(std::string_view section, std::size_t count);
    // The next line: the quoted label followed by one date between '#'
    // signs; the date as an OLE date.
    double date(std::string_view label);
    // Refuses anything but blank lines after the last line read.
    void expectEnd();

    // Where the last line read lies, for a message about it:
    // line 1 ("EEpromVersion"), or with an item: line 1 ("EEpromVersion"), item 1
    std::string where(std::size_t item = 0) const;
    // Offset in the text just past the last value read.
    std::size_t valuesEnd() const { return valuesEnd_; }

  private:
    struct Item {
        std::string_view text;  // trimmed of blanks
        std::size_t end;        // offset just past the untrimmed item
    };
    // Splits the next line into items and checks its label (none when
    // `labelled` is false); returns the items after the label.
    std::vector<Item> line(std::string_view label, bool labelled, std::size_t count);
    std::vector<float> readSingles(std::string_view label, bool labelled, std::size_t count);
    [[noreturn]] void refuse(std::size_t item, const std::string& what) const;

    std::string content_;
    std::size_t pos_ = 0;
    std::size_t lineNumber_ = 0;
    std::string lineName_;
    std::size_t valuesEnd_ = 0;
};

}  // namespace chroma
