// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The calibration editor's record box: whatever the user types there is parsed
// by the calibration record before the record is written to the card's image.
// The text is refused whole or taken whole; when taken, the values written to
// an image read back with the same bits, and the text the box shows again
// parses to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CalibrationRecords.h"
#include "EepromError.h"
#include "TextHolder.h"

namespace {

using chroma::CalibrationRecord;

// Every value of a record, bit for bit, in the order of its image.
std::vector<std::uint32_t> bitsOf(const CalibrationRecord& record) {
    std::vector<float> values{record.getCompensation()};
    for (std::int16_t p = 0; p < record.pages(); ++p)
        values.push_back(record.getCardGain(p));
    for (std::int16_t i = 0; i < 3; ++i)
        values.push_back(record.getRange(i));
    for (std::int16_t p = 0; p < record.pages(); ++p)
        for (std::int16_t r = 0; r < 3; ++r)
            for (std::int16_t c = 0; c < 3; ++c)
                values.push_back(record.getTransform(p, r, c));
    std::vector<std::uint32_t> bits(values.size());
    std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
    return bits;
}

// A record whose values are all different from what a box is likely to hold,
// so that a value changed by a refused text shows.
void markValues(CalibrationRecord& record) {
    float v = 1.25f;
    record.setCompensation(v);
    for (std::int16_t p = 0; p < record.pages(); ++p)
        record.setCardGain(p, v += 1.0f);
    for (std::int16_t i = 0; i < 3; ++i)
        record.setRange(i, v += 1.0f);
    for (std::int16_t p = 0; p < record.pages(); ++p)
        for (std::int16_t r = 0; r < 3; ++r)
            for (std::int16_t c = 0; c < 3; ++c)
                record.setTransform(p, r, c, v += 1.0f);
}

void check(bool condition) {
    if (!condition)
        std::abort();
}

void fuzzRecord(CalibrationRecord& record, CalibrationRecord& again, const std::string& text) {
    chroma::StringTextHolder box;
    markValues(record);
    record.setTBobj(&box);
    const std::vector<std::uint32_t> before = bitsOf(record);
    box.setText(text);

    chroma::Image image(static_cast<std::size_t>(record.getSize()) + 8, 0xA5);
    std::int16_t end = 0;
    try {
        end = record.setEEprom(image, 4);
    } catch (const chroma::EepromError&) {
        // Refused whole: no value changed and nothing was written.
        check(bitsOf(record) == before);
        check(image == chroma::Image(image.size(), 0xA5));
        return;
    }
    check(end == 4 + record.getSize());
    check(image[0] == 0xA5 && image[3] == 0xA5 && image[static_cast<std::size_t>(end)] == 0xA5);

    // What the image holds reads back with the same bits.
    const std::vector<std::uint32_t> parsed = bitsOf(record);
    again.clear();
    check(again.getEEprom(image, 4) == end);
    check(bitsOf(again) == parsed);

    // The box shown again (the record's own text) parses to the same values.
    record.setTB();
    const std::string shown = box.text();
    again.clear();
    check(again.getTB(chroma::splitAtCommas(shown)) > 0);
    check(bitsOf(again) == parsed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses the record: one page or three.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        chroma::clsRGBevalCal001 record, again;
        fuzzRecord(record, again, text);
    } else {
        chroma::clsRGBevalCal000 record, again;
        fuzzRecord(record, again, text);
    }
    return 0;
}
