#pragma once
// The line syntax of calibration text files.
//
// A plain 8-bit text file, lines ended by CR LF. A line is a run of items,
// every item followed by a comma, so every line ends ",\r\n":
//   "EEpromVersion",5,
//   "ExeRevDate",#2010-05-12 14:03:09#,
//   "Range",1,0.9876543,1.25,
// Labels are quoted; integers decimal; singles plain decimal with up to seven
// significant digits (exponent form for very large or small magnitudes);
// dates between '#' signs, only the date at midnight.
//
// Reading, commas and line ends both separate items, and the empty item
// between a line's final comma and its end counts as one item (an empty
// string). Numbers are read in any decimal or exponent notation, ".5" too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace chroma {

// Plain decimal text of a single with up to seven significant digits:
// "1", "0.9876543", "-0.25", "1.234568E+07", "1E-05".
std::string formatSingle(float value);

// Reads a number in any decimal or exponent notation after trimming blanks
// and line breaks; EepromError Conversion for anything else (an empty text
// included).
double parseNumber(std::string_view text);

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

class CalFileReader {
  public:
    explicit CalFileReader(std::string content) : content_(std::move(content)) {}

    // The next item as text: a quoted item without its quotes, a date item
    // without its '#' signs, anything else trimmed. EepromError EndOfFile
    // past the end.
    std::string readString();
    // The next item as a number; Conversion when it is not one (the item is
    // consumed all the same).
    double readNumber();
    std::int16_t readInt16();  // Conversion also when it does not fit
    double readDate();         // an OLE date; Conversion when not a date

    bool atEnd() const;

  private:
    enum class ItemKind { Plain, Quoted, Date };
    std::string nextItem(ItemKind& kind);

    std::string content_;
    std::size_t pos_ = 0;
};

}  // namespace chroma
