// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Snapshots.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <system_error>
#include <utility>

#include "Chromaticity.h"
#include "MessageBoxes.h"
#include "NumberFormat.h"

namespace chroma {

// ---------------------------------------------------------------- differences

ReadingDifference difference(const Measurement& a, const Measurement& b) {
    // A field of d is filled only when both readings have the value it needs, and an empty one is
    // later printed as a dash. The signs are b minus a, so a is the base and b the newer reading.
    ReadingDifference d;
    if (a.chromaticity && b.chromaticity) {
        const Chromaticity& ca = *a.chromaticity;
        const Chromaticity& cb = *b.chromaticity;
        d.dx = cb.x - ca.x;
        d.dy = cb.y - ca.y;
        d.duvPrime = uvPrimeDistance(ca.u, ca.v, cb.u, cb.v);
    }
    if (a.cct && b.cct)
        d.dcct = *b.cct - *a.cct;
    if (a.duv && b.duv)
        d.dduv = *b.duv - *a.duv;
    // The change is relative to a, so a zero or non-finite base gives no percentage instead of a
    // division by zero. With a.lux 200 and b.lux 210 it is (210 - 200) / 200 * 100 = 5.
    if (a.lux != 0.0 && std::isfinite(a.lux))
        d.dluxPercent = (b.lux - a.lux) / a.lux * 100.0;
    return d;
}

namespace {

const char* const kMinus = "\u2212";  // −
const char* const kNone = "\u2013";   // –

// A difference with its sign: "+0.0012", "−0.0004"; a value that rounds to 0
// has none ("0.0000").
std::string signedText(std::optional<double> value, const char* pattern) {
    if (!value)
        return kNone;
    // The magnitude is formatted without its sign, so that the sign can be chosen after rounding
    // and written as kMinus.
    const std::optional<std::string> text = formatPattern(std::fabs(*value), pattern);
    if (!text)
        return kNone;
    // Only zeros and the point are left when the value rounded to nothing. With "0.0000" a
    // difference of -0.00001 comes out as "0.0000", and a minus before it would mislead.
    if (text->find_first_not_of("0.") == std::string::npos)
        return *text;
    return (*value < 0.0 ? kMinus : "+") + *text;
}

// For a distance, which has no direction and so takes no plus sign.
std::string unsignedText(std::optional<double> value, const char* pattern) {
    if (!value)
        return kNone;
    return formatPattern(*value, pattern).value_or(kNone);
}

}  // namespace

// The units K and % are added only when their difference exists, so an absent one reads as a bare
// dash.
std::string differenceText(const ReadingDifference& d) {
    const std::string cct = signedText(d.dcct, "0");
    const std::string lux = signedText(d.dluxPercent, "0.0");
    return "\u0394x " + signedText(d.dx, "0.0000") + "  \u0394y " + signedText(d.dy, "0.0000") +
           "  \u0394u\u2032v\u2032 " + unsignedText(d.duvPrime, "0.0000") + "  \u0394CCT " +
           (d.dcct ? cct + " K" : cct) + "  \u0394Duv " + signedText(d.dduv, "0.0000") +
           "  \u0394lux " + (d.dluxPercent ? lux + " %" : lux);
}

// Gives the reason why the two readings should not be compared, or nullopt when neither has a
// flag. The names are put into the sentence as they are, so the caller words them to fit before
// "is unsound".
std::optional<std::string> unsoundComparison(const Measurement& a, const std::string& aName,
                                             const Measurement& b, const std::string& bName) {
    const std::string aFlags = readingFlagsText(a.allFlags());
    const std::string bFlags = readingFlagsText(b.allFlags());
    if (aFlags.empty() && bFlags.empty())
        return std::nullopt;
    if (bFlags.empty())
        return aName + " is unsound (" + aFlags + ")";
    if (aFlags.empty())
        return bName + " is unsound (" + bFlags + ")";
    return aName + " and " + bName + " are unsound (" + aFlags + "; " + bFlags + ")";
}

// The reference is the base of the difference, so a plus sign means that the live reading is
// higher. Unless includeUnsound is set, a flag on either reading replaces the numbers with the
// reason.
std::string referenceDifferenceText(const Snapshot& reference, const Measurement& live,
                                    bool includeUnsound) {
    const std::string head = "\u0394 to \"" + reference.label + "\": ";
    if (!includeUnsound)
        if (const auto why =
                unsoundComparison(reference.measurement, "the reference", live, "the reading"))
            return head + "not compared, " + *why;
    return head + differenceText(difference(reference.measurement, live));
}

// ------------------------------------------------------------------ CSV text

namespace {

// The columns of the log, in its order, then the snapshot's own.
constexpr std::array<const char*, 21> kLogColumns{
    "time_s",   "range",     "red",         "green",      "blue", "raw_red", "raw_green",
    "raw_blue", "noise_red", "noise_green", "noise_blue", "X",    "Y",       "Z",
    "x",        "y",         "u",           "v",          "cct",  "duv",     "lux"};
// The values are indices into kLogColumns, so both must keep the same order. The loops in
// readSnapshot also count on runs of neighbours: three from kRed, kRawRed and kNoiseRed, four from
// kx.
enum LogColumn {
    kTime,
    kRange,
    kRed,
    kGreen,
    kBlue,
    kRawRed,
    kRawGreen,
    kRawBlue,
    kNoiseRed,
    kNoiseGreen,
    kNoiseBlue,
    kX,
    kY,
    kZ,
    kx,
    ky,
    ku,
    kv,
    kCct,
    kDuv,
    kLux,
};
// After the log's first columns: the reading's flags (a file written before
// the log had them has none, and its readings are taken as sound).
constexpr const char* kFlags = "flags";
// Of the columns that follow the log's, only this one must be in the header; readList uses it to
// tell a snapshots file from a plain log. The others are read as empty when absent.
constexpr const char* kLabel = "label";
constexpr const char* kTaken = "taken";
constexpr const char* kSettings = "settings";
constexpr const char* kReference = "reference";

// Every number with the digits to read it back exactly; "nan", "inf" and
// "-inf" for the values that have no digits (the reader takes them back).
std::string numberText(double v) {
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    return formatRoundTrip(v).value_or("nan");
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: say "hi" becomes "say ""hi""". CsvRecords::next() undoes this.
std::string quoted(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// A local time in ISO form carries no offset. Converting it to a fixed offset first puts that
// offset into the text, so the moment stays the same when it is read in another time zone. An
// invalid time becomes an empty field, which reads back as an invalid time.
std::string isoText(const QDateTime& when) {
    if (!when.isValid())
        return {};
    return when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
}

// A snapshot's fields but the reference mark.
std::string snapshotFields(const Snapshot& s) {
    // The kept text wins over the members, so code that changes a member written here must also
    // clear csvFields, as setLabel() does. Otherwise the old value goes back to the file.
    if (!s.csvFields.empty())
        return s.csvFields;
    std::string line = measurementCsvLine(s.measurement, numberText);
    line += "," + quoted(s.label) + "," + isoText(s.taken) + "," + quoted(s.settings);
    return line;
}

// The reference mark is the last field and stays out of csvFields, so moving the reference leaves
// the kept text of the lines valid.
void appendSnapshotLine(std::string& text, const Snapshot& s, bool isReference) {
    if (s.csvFields.empty())
        text += snapshotFields(s);
    else
        text += s.csvFields;
    text += isReference ? ",1\n" : ",\n";
}

// A field as a message shows it: in quotes, cut when long.
std::string shown(const std::string& field) {
    constexpr std::size_t kLongest = 32;
    if (field.size() <= kLongest)
        return "\"" + field + "\"";
    return "\"" + field.substr(0, kLongest) + "\u2026\"";
}

// Splits CSV text into records: fields separated by commas, a field in
// double quotes may hold commas, newlines and doubled quotes. A record ends
// at "\n" or "\r\n" outside quotes.
class CsvRecords {
  public:
    explicit CsvRecords(std::string_view text) : text_(text) {
        // A UTF-8 byte order mark would otherwise become part of the first column's name, and the
        // header would seem to lack that column.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF")
            text_.remove_prefix(3);
    }

    // The next non-empty record into fields, with the line it starts on;
    // false at the end. A syntax error sets error (and returns true) with the
    // index of the field it is in.
    bool next(std::vector<std::string>& fields, int& line, std::string& error,
              std::size_t& errorField) {
        fields.clear();
        error.clear();
        // Blank lines are passed over but still counted, so the line numbers in messages match the
        // file.
        while (pos_ < text_.size() && atLineEnd())
            skipLineEnd();
        if (pos_ >= text_.size())
            return false;
        line = line_;
        start_ = pos_;
        while (true) {
            std::string field;
            if (pos_ < text_.size() && text_[pos_] == '"') {
                ++pos_;
                while (true) {
                    // The text ended inside quotes. Everything after the opening quote went into
                    // this field, so nothing is left to read.
                    if (pos_ >= text_.size()) {
                        error = "a quoted field has no closing quote";
                        errorField = fields.size();
                        pos_ = text_.size();
                        return true;
                    }
                    const char c = text_[pos_++];
                    if (c == '"') {
                        // Two quotes in a row inside a quoted field stand for one quote; a single
                        // one ends the field.
                        if (pos_ < text_.size() && text_[pos_] == '"') {
                            field += '"';
                            ++pos_;
                            continue;
                        }
                        break;
                    }
                    // Line breaks inside quotes belong to the field, yet they move the line count
                    // on for the records after it.
                    if (c == '\n')
                        ++line_;
                    field += c;
                }
                // After a closing quote only a comma, a line end or the end of the text may come.
                if (pos_ < text_.size() && text_[pos_] != ',' && !atLineEnd()) {
                    error = "text follows the closing quote of a field";
                    errorField = fields.size();
                    return true;
                }
            } else {
                while (pos_ < text_.size() && text_[pos_] != ',' && !atLineEnd()) {
                    if (text_[pos_] == '"') {
                        error = "a quote inside a field that does not start with one";
                        errorField = fields.size();
                        return true;
                    }
                    field += text_[pos_++];
                }
            }
            fields.push_back(std::move(field));
            // A comma promises another field, even an empty one: "a,b," gives three fields, the
            // last empty. An empty reference mark at the end of a line is read this way.
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            // The end is taken before the line end is skipped, so record() returns the bare line.
            // It is set only for a record without an error.
            end_ = pos_;
            if (pos_ < text_.size())
                skipLineEnd();
            return true;
        }
    }

  private:
    // Reads text_[pos_] unchecked, so callers test pos_ against the size first. A "\r" without
    // "\n" after it is an ordinary character.
    bool atLineEnd() const {
        return text_[pos_] == '\n' ||
               (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n');
    }
    void skipLineEnd() {
        pos_ += text_[pos_] == '\r' ? 2 : 1;
        ++line_;
    }

  public:
    // The text of the record next() read last, without its line end.
    std::string_view record() const { return text_.substr(start_, end_ - start_); }

  private:
    // A view only: the caller's text must outlive this object and the views record() gives out.
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    int line_ = 1;
};

// The whole text must be one number: "12abc" and " 12" are refused, as are values out of range.
// from_chars ignores the locale, so the decimal sign is a point on every system. It also accepts
// the "nan" and "inf" that numberText writes.
std::optional<double> parseDouble(const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, value);
    if (text.empty() || res.ec != std::errc() || res.ptr != end)
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> parseInt32(const std::string& text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, value);
    if (text.empty() || res.ec != std::errc() || res.ptr != end)
        return std::nullopt;
    return value;
}

// Thrown inside the reader with the message of a refused text.
struct Refusal {
    // Carries the error from any depth of the reader up to readSnapshotsCsv, which turns it into a
    // return value.
    SnapshotCsvError error;
};

// Puts the line number into the text as well as into the error's own field, so the message can be
// shown as it is.
[[noreturn]] void refuse(int line, std::string text) {
    throw Refusal{{line, "line " + std::to_string(line) + ": " + std::move(text)}};
}

// Looks up the fields of one record by column name, so the columns may stand in any order. It
// holds references to the map and the fields, which must stay unchanged while it is used, and
// readList makes a new one for each record.
class LineReader {
  public:
    LineReader(const std::map<std::string, std::size_t>& columns,
               const std::vector<std::string>& fields, int line)
        : columns_(columns), fields_(fields), line_(line) {}

    // Only for columns that readList has found in the header, as at() throws for others. The index
    // fits because the record's field count was compared with the header's before.
    const std::string& text(const char* column) const { return fields_[columns_.at(column)]; }
    std::optional<std::string> optionalText(const char* column) const {
        const auto it = columns_.find(column);
        if (it == columns_.end())
            return std::nullopt;
        return fields_[it->second];
    }
    double number(const char* column) const {
        const std::string& t = text(column);
        if (t.empty())
            refuse(line_, std::string("column ") + column + " is empty");
        // The dereference is sound because checked() does not return without a value: it refuses
        // the line instead.
        return *checked(column, parseDouble(t));
    }
    // An empty field means that the reading has no such value, while a field with unreadable text
    // still refuses the file.
    std::optional<double> optionalNumber(const char* column) const {
        const std::string& t = text(column);
        if (t.empty())
            return std::nullopt;
        return checked(column, parseDouble(t));
    }
    std::int32_t integer(const char* column) const {
        const std::string& t = text(column);
        if (t.empty())
            refuse(line_, std::string("column ") + column + " is empty");
        // from_chars stops at the point in "3.0", so that is refused as not whole.
        const auto value = parseInt32(t);
        if (!value)
            refuse(line_, shown(t) + " in column " + column + " is not a whole number");
        return *value;
    }

  private:
    std::optional<double> checked(const char* column, std::optional<double> value) const {
        if (!value)
            refuse(line_, shown(text(column)) + " in column " + column + " is not a number");
        return value;
    }

    const std::map<std::string, std::size_t>& columns_;
    const std::vector<std::string>& fields_;
    int line_;
};

// Builds one snapshot from a record and throws a Refusal at the first bad field. The reference
// mark is left to readList, since it concerns the list as a whole.
Snapshot readSnapshot(const LineReader& r, int line) {
    Snapshot s;
    Measurement& m = s.measurement;
    m.seconds = r.number(kLogColumns[kTime]);
    m.range = r.integer(kLogColumns[kRange]);
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        m.channels[k] = r.number(kLogColumns[kRed + i]);
        m.codes[k] = r.number(kLogColumns[kRawRed + i]);
        m.noise[k] = r.number(kLogColumns[kNoiseRed + i]);
    }
    m.xyz = {r.number(kLogColumns[kX]), r.number(kLogColumns[kY]), r.number(kLogColumns[kZ])};
    // x, y, u, v go together: all four or none.
    std::array<std::optional<double>, 4> c{};
    for (int i = 0; i < 4; ++i)
        c[static_cast<std::size_t>(i)] = r.optionalNumber(kLogColumns[kx + i]);
    const auto present =
        std::count_if(c.begin(), c.end(), [](const auto& v) { return v.has_value(); });
    if (present == 4)
        m.chromaticity = Chromaticity{*c[0], *c[1], *c[2], *c[3]};
    else if (present != 0) {
        // Finds the first empty one to name it. With x, y and v given and u empty, the index is 2
        // and kx + 2 is the column u.
        const auto missing = std::find(c.begin(), c.end(), std::nullopt) - c.begin();
        refuse(line, std::string("column ") + kLogColumns[kx + missing] +
                         " is empty while others of x, y, u, v have values");
    }
    m.cct = r.optionalNumber(kLogColumns[kCct]);
    m.duv = r.optionalNumber(kLogColumns[kDuv]);
    m.lux = r.number(kLogColumns[kLux]);
    // A missing column and an empty field are treated alike.
    const std::string flags = r.optionalText(kFlags).value_or("");
    std::string unknown;
    const auto read = readingFlagsFromText(flags, &unknown);
    if (!read)
        refuse(line, shown(unknown) + " in column flags is none of " +
                         readingFlagsText(kAllReadingFlags));
    m.flags = *read;

    s.label = r.text(kLabel);
    s.settings = r.optionalText(kSettings).value_or("");
    const std::string taken = r.optionalText(kTaken).value_or("");
    // An empty time is allowed and leaves taken invalid; a text that is not a time refuses the
    // file.
    if (!taken.empty()) {
        s.taken = QDateTime::fromString(QString::fromStdString(taken), Qt::ISODateWithMs);
        if (!s.taken.isValid())
            refuse(line, shown(taken) + " in column taken is not an ISO 8601 time");
    }
    return s;
}

// Reads the header, then each record, and stops at the first error, so a caller gets the whole
// list or none of it. Columns it does not know are accepted and ignored, but every record must
// have as many fields as the header.
SnapshotList readList(std::string_view text) {
    CsvRecords records(text);
    std::vector<std::string> fields;
    int line = 0;
    std::string error;
    std::size_t errorField = 0;
    if (!records.next(fields, line, error, errorField))
        throw Refusal{{0, "the file is empty"}};
    if (!error.empty())
        refuse(line, "in the header: " + error);

    std::map<std::string, std::size_t> columns;
    // A name that is already in the map fails to insert. Lookups go by name, so a second column of
    // that name would be ambiguous.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!columns.emplace(fields[i], i).second)
            refuse(line, "column " + fields[i] + " appears twice in the header");
    for (const char* name : kLogColumns)
        if (columns.count(name) == 0)
            refuse(line, std::string("the header has no column ") + name);
    if (columns.count(kLabel) == 0)
        refuse(line,
               "the header has no column label: this is a measurement log, not a snapshots file");
    // The names in header order, for messages about a field by its position; fields itself is
    // overwritten by the next record.
    std::vector<std::string> names(fields.size());
    for (const auto& [name, index] : columns)
        names[index] = name;
    // A file in this program's columns keeps each line's text but its last
    // field, the reference mark (written "1" or empty, never quoted): of the
    // last lines only, as many as a store keeps (the older ones of a longer
    // file go to the archive at once).
    const bool ours = records.record() == snapshotCsvHeader();
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // One of the lines is the header, hence the 1. With a limit of 100, a header and 130 records
    // make 131 lines, so keepFrom is 30 and records 31 to 130 keep their text. Line breaks inside
    // quotes raise the count, and then fewer lines are kept; the others are simply built again
    // from their members when written.
    const std::size_t keepFrom =
        lines > SnapshotStore::kKeptAtMost + 1 ? lines - SnapshotStore::kKeptAtMost - 1 : 0;

    SnapshotList list;
    int referenceLine = 0;
    while (records.next(fields, line, error, errorField)) {
        // An error can lie beyond the last column when the line has too many fields, so the index
        // is held to the last name.
        if (!error.empty())
            refuse(line, "column " + names[std::min(errorField, names.size() - 1)] + ": " + error);
        if (fields.size() < names.size())
            refuse(line, "no field for column " + names[fields.size()] + " (the line has " +
                             std::to_string(fields.size()) + " fields, the header " +
                             std::to_string(names.size()) + ")");
        if (fields.size() > names.size())
            refuse(line, "the line has " + std::to_string(fields.size()) + " fields, the header " +
                             std::to_string(names.size()));
        const LineReader reader(columns, fields, line);
        list.snapshots.push_back(readSnapshot(reader, line));
        const std::string mark = reader.optionalText(kReference).value_or("");
        if (ours && list.snapshots.size() > keepFrom) {
            const std::string_view record = records.record();
            // Cuts the mark and the comma before it: two characters for ",1", one for an empty
            // mark. If the line ends otherwise, as with a quoted mark, the text is not kept and is
            // built anew when written.
            if (record.size() > mark.size() && record.substr(record.size() - mark.size()) == mark &&
                record[record.size() - mark.size() - 1] == ',')
                list.snapshots.back().csvFields = record.substr(0, record.size() - mark.size() - 1);
        }
        if (mark == "1") {
            if (list.reference)
                refuse(line, "a second reference (line " + std::to_string(referenceLine) +
                                 " is marked already)");
            // The snapshot was just added, so it is the last one.
            list.reference = list.snapshots.size() - 1;
            referenceLine = line;
        } else if (!mark.empty()) {
            refuse(line, shown(mark) + " in column reference is neither 1 nor empty");
        }
    }
    return list;
}

}  // namespace

// Also the sign by which readList and load() know a file of this program. A change here makes
// existing files count as foreign: they are no longer appended to until the whole file is written
// again.
std::string snapshotCsvHeader() {
    return measurementCsvHeader() + "," + kLabel + "," + kTaken + "," + kSettings + "," +
           kReference;
}

// Writes the whole list under the header, which readSnapshotsCsv reads back.
std::string snapshotsCsv(const SnapshotList& list) {
    std::string text = snapshotCsvHeader() + "\n";
    std::size_t size = text.size();
    // Only an estimate, to spare the string from growing step by step. A kept line needs up to
    // three more characters, ",1\n"; for a line still to be built a round figure serves.
    for (const Snapshot& s : list.snapshots)
        size += s.csvFields.empty() ? 400 : s.csvFields.size() + 3;
    text.reserve(size);
    // An empty reference equals no index, so then no line is marked.
    for (std::size_t i = 0; i < list.snapshots.size(); ++i)
        appendSnapshotLine(text, list.snapshots[i], list.reference == i);
    return text;
}

// Only a Refusal becomes an error value; other exceptions, such as a failed allocation, pass
// through.
std::variant<SnapshotList, SnapshotCsvError> readSnapshotsCsv(std::string_view text) {
    try {
        return readList(text);
    } catch (const Refusal& refusal) {
        return refusal.error;
    }
}

// --------------------------------------------------------------------- store

namespace {

std::string str(const QString& text) {
    return text.toStdString();
}

// Reads a file's bytes into text; false with the reason in why when it cannot.
bool readFileText(const QString& path, std::string& text, std::string& why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = "it cannot be opened: " + str(file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got before a failure, so the error is checked to keep half a file
    // from being taken for the whole.
    if (file.error() != QFileDevice::NoError) {
        why = str(file.errorString());
        return false;
    }
    text = bytes.toStdString();
    return true;
}

// Reads a snapshots file; the list, or none with the reason in why.
std::optional<SnapshotList> readSnapshotsFile(const QString& path, std::string& why) {
    std::string text;
    if (!readFileText(path, text, why))
        return std::nullopt;
    auto read = readSnapshotsCsv(text);
    if (auto* list = std::get_if<SnapshotList>(&read))
        return std::move(*list);
    why = std::get<SnapshotCsvError>(read).text;
    return std::nullopt;
}

// Writes text to path, replacing the file at once; the error text or empty.
std::string writeFileText(const QString& path, const std::string& text) {
    const QFileInfo info(path);
    // mkpath() also succeeds when the folder is there already.
    if (!QDir().mkpath(info.absolutePath()))
        return "its folder cannot be made";
    // QSaveFile writes a temporary file and puts it in place on commit(). A failure before that
    // leaves the old file as it was, and a reader sees either the old or the new text.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return str(file.errorString());
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        return str(file.errorString());
    return {};
}

// The number of a label "Snapshot N", or 0.
int snapshotNumber(const std::string& label) {
    // "Snapshot 12" gives 12; "Snapshot 12b", "Snapshot -3" and any label of the user's own give
    // 0, so they do not affect the numbering.
    constexpr std::string_view kPrefix = "Snapshot ";
    if (label.compare(0, kPrefix.size(), kPrefix) != 0)
        return 0;
    const auto value = parseInt32(label.substr(kPrefix.size()));
    return value && *value > 0 ? *value : 0;
}

}  // namespace

// ------------------------------------------------------------- the kept file

namespace {

// The file as last seen: a change by anyone else shows in one of these (an
// append grows it, a rewrite through a new file gives it another inode).
FileMark markOf(const QString& path) {
    // A mark that stays at its defaults means that stat() failed, which is taken as no file.
    FileMark mark;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return mark;
    mark.exists = true;
    mark.size = static_cast<std::int64_t>(st.st_size);
    mark.inode = static_cast<std::uint64_t>(st.st_ino);
    mark.modifiedNs =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return mark;
}

// What a snapshot is, whatever its label and reference mark: two copies
// find the same snapshot in each other's lists by it.
std::string identityKey(const Snapshot& s) {
    // Built from the members and not from csvFields, which holds the label. Numbers are written
    // with all their digits, so a snapshot read back from the file gives the same key.
    return measurementCsvLine(s.measurement, numberText) + "," + isoText(s.taken) + "," +
           quoted(s.settings);
}

// The older snapshots beside the kept file: snapshots.csv -> snapshots-archive.csv.
QString archiveOf(const QString& file) {
    // Only the ending csv, in any case, is dropped: "data.txt" gives "data.txt-archive.csv".
    const QFileInfo info(file);
    const QString base = info.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0
                             ? info.completeBaseName()
                             : info.fileName();
    return info.dir().filePath(base + QStringLiteral("-archive.csv"));
}

// Appends text to a file, all of it or nothing (a part written is cut off
// again); the error text or empty.
std::string appendFileText(const QString& path, const std::string& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return str(file.errorString());
    // The length to return to if the write fails.
    const qint64 before = file.size();
    // QFile buffers, so a full disk may show only at flush().
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.flush()) {
        // Taken before resize(), which can change the file's error.
        const std::string error = str(file.errorString());
        file.resize(before);
        return error;
    }
    return {};
}

}  // namespace

// An index holds only until the list is read again, so an entry is remembered by its key and by
// how many equal ones stand before it. For the third of three identical snapshots the occurrence
// is 2.
SnapshotStore::Identity SnapshotStore::identityOf(std::size_t index) const {
    const std::string key = identityKey(list_.snapshots[index]);
    int occurrence = 0;
    for (std::size_t i = 0; i < index; ++i)
        if (identityKey(list_.snapshots[i]) == key)
            ++occurrence;
    return {key, occurrence};
}

std::optional<std::size_t> SnapshotStore::find(const Identity& id) const {
    int occurrence = 0;
    // The count goes up only at equal keys, as && skips the second part for others. None is
    // returned when the entry has gone.
    for (std::size_t i = 0; i < list_.snapshots.size(); ++i)
        if (identityKey(list_.snapshots[i]) == id.key && occurrence++ == id.occurrence)
            return i;
    return std::nullopt;
}

SnapshotStore::SnapshotStore(MessageBoxes& messages, QString file)
    : messages_(messages), file_(std::move(file)) {
    // No file: the snapshots live as long as the program.
    keep_ = !file_.isEmpty();
    if (!keep_)
        return;
    // The folder comes first, because the lock file is made in it too.
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QLockFile lock(file_ + QStringLiteral(".lock"));
    // The file is read even without the lock, but bound() appends to the archive and rewrites the
    // file, so it runs only when the lock is held. The lock is released when the constructor ends.
    const bool locked = lock.tryLock(kLockWaitMs);
    load();
    if (locked)
        bound();
}

// Points into the list, so it is valid only until the list next changes; null when there is no
// reference.
const Snapshot* SnapshotStore::reference() const {
    return list_.reference ? &list_.snapshots[*list_.reference] : nullptr;
}

// Brings list_ in line with the file. A file that is not there leaves the list as it is, and one
// that cannot be read is moved aside so that the next write does not destroy it.
void SnapshotStore::load() {
    ++rereads_;
    ++loads_;
    // Taken before the text is read: a change made in between then differs from the mark and is
    // found next time instead of being missed.
    mark_ = markOf(file_);
    if (!mark_.exists)
        return;
    std::string text, why;
    std::optional<SnapshotList> list;
    if (readFileText(file_, text, why)) {
        auto read = readSnapshotsCsv(text);
        if (auto* l = std::get_if<SnapshotList>(&read))
            list = std::move(*l);
        else
            why = std::get<SnapshotCsvError>(read).text;
    }
    if (list) {
        // A file this program wrote takes a new snapshot as one more line.
        appendable_ =
            text.compare(0, snapshotCsvHeader().size() + 1, snapshotCsvHeader() + "\n") == 0 &&
            text.back() == '\n';
        if (unsaved_) {
            // Changes this copy could not write are kept: its snapshots the
            // file lacks go after the file's.
            std::map<std::string, int> inFile;
            for (const Snapshot& s : list->snapshots)
                ++inFile[identityKey(s)];
            // Counts down the file's copies of each key, so equal snapshots are matched one to
            // one. With A and B in the file and A, A and C here, the second A and C are added,
            // giving A, B, A, C.
            for (Snapshot& s : list_.snapshots)
                if (--inFile[identityKey(s)] < 0)
                    list->snapshots.push_back(std::move(s));
            if (!list->reference && list_.reference)
                list->reference = list->snapshots.size() - 1;
        }
        list_ = std::move(*list);
        if (list_.reference && *list_.reference >= list_.snapshots.size())
            list_.reference.reset();
        // Labels from the file may hold higher numbers than this copy has given out.
        countLabels();
        return;
    }
    // Never overwritten: moved aside under a name not taken yet.
    QString bad = file_ + ".bad";
    for (int n = 2; QFile::exists(bad); ++n)
        bad = file_ + ".bad" + QString::number(n);
    if (QFile::rename(file_, bad)) {
        // The file is gone from its place now, so the next change must write a whole new one with
        // its header.
        mark_ = markOf(file_);
        appendable_ = false;
        messages_.show("Snapshots file " + str(file_) + " cannot be read (" + why +
                           "); it is kept as " + str(bad),
                       MessageButtons::Ok);
    } else {
        // From here on change() works in memory only and reload() does nothing, so the unreadable
        // file is not touched.
        keep_ = false;
        messages_.show("Snapshots file " + str(file_) + " cannot be read (" + why +
                           ") and cannot be renamed; it is left as it is, and the snapshots "
                           "of this run are not kept",
                       MessageButtons::Ok);
    }
}

// Moves the oldest snapshots to the archive once the list exceeds kKeptAtMost. True means that it
// has also written the file; after false the caller must still write its change. Call it with the
// lock held.
bool SnapshotStore::bound() {
    if (list_.snapshots.size() <= kKeptAtMost)
        return false;
    // The oldest go, down to kKeptAfterBound, the reference never.
    std::size_t move = list_.snapshots.size() - kKeptAfterBound;
    SnapshotList older;
    std::vector<std::size_t> moved;
    for (std::size_t i = 0; i < list_.snapshots.size() && move > 0; ++i) {
        // The reference is passed over without being counted, so the next oldest goes in its
        // place.
        if (list_.reference == i)
            continue;
        // Copied and not moved, because the list must stay whole if the archive cannot be written.
        older.snapshots.push_back(list_.snapshots[i]);
        moved.push_back(i);
        --move;
    }
    const QString archive = archiveOf(file_);
    std::string text = snapshotsCsv(older);
    // An archive that has content already has its header, so only the lines are added; size() is 0
    // for a file that does not exist.
    if (QFileInfo(archive).size() > 0)
        text.erase(0, snapshotCsvHeader().size() + 1);
    // The archive is written before anything leaves the list. If the program stops between the two
    // writes, the snapshots are in both files rather than in neither.
    const std::string error = appendFileText(archive, text);
    if (!error.empty()) {
        // Kept as they are: nothing is dropped that is not in the archive.
        if (!archiveFailTold_)
            messages_.show("Older snapshots cannot be moved to " + str(archive) + " (" + error +
                               "); all " + std::to_string(list_.snapshots.size()) +
                               " stay in the window",
                           MessageButtons::Ok);
        archiveFailTold_ = true;
        return false;
    }
    // The others close up in place, the reference with them.
    std::size_t to = 0;
    std::size_t next = 0;  // in moved
    std::optional<std::size_t> reference;
    // moved is in ascending order, so one position in it is enough. With five snapshots, moved 0
    // and 2 and the reference at 1, entries 1, 3 and 4 go to 0, 1 and 2, and the reference becomes
    // 0.
    for (std::size_t i = 0; i < list_.snapshots.size(); ++i) {
        if (next < moved.size() && moved[next] == i) {
            ++next;
            continue;
        }
        if (list_.reference == i)
            reference = to;
        // An entry that is already in its place is not moved onto itself.
        if (to != i)
            list_.snapshots[to] = std::move(list_.snapshots[i]);
        ++to;
    }
    list_.snapshots.resize(to);
    list_.reference = reference;
    // These indices refer to the list as it was before it closed up.
    lastArchived_ = std::move(moved);
    ++rereads_;
    write();
    messages_.show("The snapshots window keeps the newest " + std::to_string(kKeptAtMost) +
                       " snapshots: the " + std::to_string(older.snapshots.size()) +
                       " oldest were moved to " + str(archive) + ", which Import CSV reads",
                   MessageButtons::Ok);
    return true;
}

// Replaces the whole file with the list; afterwards it has this program's header and a closing
// line end, so lines can be added to it.
void SnapshotStore::write() {
    const std::string error = writeFileText(file_, snapshotsCsv(list_));
    wrote(error);
    if (error.empty())
        appendable_ = true;
}

// Records the outcome of an attempt to write. unsaved_ makes the next load() merge instead of
// replace and stops take() from adding a single line. The message appears once, and again only if
// a write has succeeded in between.
void SnapshotStore::wrote(const std::string& error) {
    // Without a new mark, this copy's own write would look like someone else's change and cause a
    // needless reading.
    mark_ = markOf(file_);
    if (error.empty()) {
        unsaved_ = false;
        writeFailTold_ = false;
        return;
    }
    unsaved_ = true;
    if (!writeFailTold_)
        messages_.show("Snapshots cannot be written to " + str(file_) + " (" + error +
                           "); they stay in the window until the program ends",
                       MessageButtons::Ok);
    writeFailTold_ = true;
}

// Runs one change of the list together with its effect on the file. apply is told whether the file
// is in use, and returns true when there is nothing left to write, either because it wrote by
// itself or because it changed nothing. As load() may replace the list first, apply must not rely
// on indices taken before the call.
template <typename Change>
void SnapshotStore::change(Change&& apply) {
    if (!keep_) {
        apply(false);
        return;
    }
    // One copy at a time reads, changes and writes the file.
    QLockFile lock(file_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        apply(false);
        unsaved_ = true;
        wrote(lock.error() == QLockFile::LockFailedError
                  ? "another copy of the program holds it"
                  : "its lock file " + str(file_) + ".lock cannot be made");
        return;
    }
    // Another copy (or anyone) changed it: its snapshots come in first.
    if (!(markOf(file_) == mark_))
        load();
    // load() may have found the file unreadable and given up on it.
    if (!keep_) {
        apply(false);
        return;
    }
    if (apply(true))
        return;
    // bound() writes the file itself when it moves snapshots, so a second write is not needed.
    if (!bound())
        write();
}

// The next number only goes up, so removing the highest snapshot does not free its number during
// the run. A label "Snapshot 7" makes the next one at least 8.
void SnapshotStore::countLabels() {
    for (const Snapshot& s : list_.snapshots)
        nextNumber_ = std::max(nextNumber_, snapshotNumber(s.label) + 1);
}

void SnapshotStore::take(const Measurement& m, const std::string& settings, const QDateTime& when) {
    change([&](bool keeping) {
        // Numbered inside the change, after the snapshots of other copies have come in, so the new
        // label follows theirs too.
        list_.snapshots.push_back({m, "Snapshot " + std::to_string(nextNumber_), when, settings});
        ++nextNumber_;
        // One line more at the end of the file; the whole file only when
        // it needs the header or a line end, or the window is full.
        if (!keeping || !appendable_ || !mark_.exists || unsaved_ ||
            list_.snapshots.size() > kKeptAtMost)
            return false;
        Snapshot& taken = list_.snapshots.back();
        // Kept so that a later write of the whole file repeats exactly the text that was added
        // here.
        taken.csvFields = snapshotFields(taken);
        // A new snapshot is not the reference, so its mark is empty. If adding the line fails,
        // wrote() notes it and the next change writes the whole file.
        wrote(appendFileText(file_, taken.csvFields + ",\n"));
        return true;
    });
}

void SnapshotStore::setLabel(std::size_t index, const std::string& label) {
    if (index >= list_.snapshots.size() || list_.snapshots[index].label == label)
        return;
    // Taken before change(), which may read the file again and shift the indices. The label is not
    // part of the identity, so a new label in another copy does not hide the snapshot.
    const Identity id = identityOf(index);
    change([&](bool) {
        // Gone from the file meanwhile (deleted in another copy): nothing
        // to label.
        const auto at = find(id);
        if (!at)
            return true;
        list_.snapshots[*at].label = label;
        // The kept text still holds the old label.
        list_.snapshots[*at].csvFields.clear();
        countLabels();
        return false;
    });
}

void SnapshotStore::remove(std::vector<std::size_t> indices) {
    // Repeated and out-of-range indices are dropped first, so that each snapshot is named once and
    // identityOf() gets a valid index.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    indices.erase(std::remove_if(indices.begin(), indices.end(),
                                 [this](std::size_t i) { return i >= list_.snapshots.size(); }),
                  indices.end());
    if (indices.empty())
        return;
    std::vector<Identity> ids;
    for (std::size_t i : indices)
        ids.push_back(identityOf(i));
    change([&](bool) {
        // All positions are found before anything is erased, as erasing one of several equal
        // snapshots would change the occurrence of the others.
        std::vector<std::size_t> at;
        for (const Identity& id : ids)
            if (const auto i = find(id))
                at.push_back(*i);
        if (at.empty())
            return true;
        std::sort(at.begin(), at.end());
        if (list_.reference) {
            const std::size_t ref = *list_.reference;
            if (std::binary_search(at.begin(), at.end(), ref))
                list_.reference.reset();
            else
                list_.reference =
                    ref - static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), ref) -
                                                   at.begin());
        }
        // From the back, so that the positions still to be erased stay valid.
        for (auto it = at.rbegin(); it != at.rend(); ++it)
            list_.snapshots.erase(list_.snapshots.begin() + static_cast<std::ptrdiff_t>(*it));
        return false;
    });
}

// No index clears the reference.
void SnapshotStore::setReference(std::optional<std::size_t> index) {
    if (index && *index >= list_.snapshots.size())
        return;
    if (index == list_.reference)
        return;
    const std::optional<Identity> id = index ? std::optional(identityOf(*index)) : std::nullopt;
    change([&](bool) {
        // at is empty both when clearing is asked for and when the snapshot has gone; id tells the
        // two apart, and in the second case the reference stays as it is.
        const auto at = id ? find(*id) : std::nullopt;
        if (id && !at)
            return true;
        list_.reference = at;
        return false;
    });
}

// Takes in changes that others made to the file; true when it was read again. If the lock is not
// free, mark_ is unchanged, so the next call finds the difference again.
bool SnapshotStore::reload() {
    if (!keep_ || markOf(file_) == mark_)
        return false;
    QLockFile lock(file_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs))
        return false;
    load();
    if (keep_)
        bound();
    return true;
}

// The file is read completely before the list is touched, so one that is refused changes nothing.
// Its snapshots are all added, including any that the list has already. True means that it could
// be read; trouble in saving the result is reported by wrote().
bool SnapshotStore::importFile(const QString& path) {
    std::string why;
    if (auto list = readSnapshotsFile(path, why)) {
        change([&](bool) {
            // An existing reference is kept. The index must be worked out before the snapshots are
            // added: with 10 in the list, the imported file's reference 2 becomes 12.
            if (!list_.reference && list->reference)
                list_.reference = list_.snapshots.size() + *list->reference;
            for (Snapshot& s : list->snapshots)
                list_.snapshots.push_back(std::move(s));
            countLabels();
            return false;
        });
        return true;
    }
    messages_.show("Cannot import " + str(path) + ": " + why, MessageButtons::Ok);
    return false;
}

// Writes a separate copy in the same format, with the reference mark, and leaves the state of the
// kept file alone.
bool SnapshotStore::exportFile(const QString& path) {
    const std::string error = writeFileText(path, snapshotsCsv(list_));
    if (error.empty())
        return true;
    messages_.show("Cannot export the snapshots to " + str(path) + ": " + error,
                   MessageButtons::Ok);
    return false;
}

}  // namespace chroma
