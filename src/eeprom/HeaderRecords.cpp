// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "HeaderRecords.h"

#include "EepromError.h"
#include "OleDate.h"

namespace chroma {

void HeaderRecord::setTBobj(TextHolder* textBox) {
    textBox_ = textBox;
}

void clsHeader000::setTBobj(TextHolder* textBox) {
    textBox_ = textBox;
    setTB();
}

std::int16_t HeaderRecord::getEEprom(const Image& image, std::int16_t start) {
    if (start < 0 || static_cast<std::size_t>(start) + 2 > image.size())
        throw EepromError(EepromError::Kind::OutOfRange, "image index out of range");
    const std::uint8_t high = image[static_cast<std::size_t>(start)];
    const std::uint8_t low = image[static_cast<std::size_t>(start) + 1];
    if (high >= 0x80)
        throw EepromError(EepromError::Kind::Overflow, "Overflow");
    version_ = static_cast<std::int16_t>(high * 256 + low);
    if (hasDates()) {
        bytesToDouble(image, dateOffset(start, 0), exeRevDate_);
        bytesToDouble(image, dateOffset(start, 1), dllRevDate_);
        bytesToDouble(image, dateOffset(start, 2), eepromDate_);
    }
    setTB();
    return endOffset(start);
}

std::int16_t HeaderRecord::setEEprom(Image& image, std::int16_t start) {
    if (version_ < 0)
        throw EepromError(EepromError::Kind::Overflow, "Overflow");
    if (start < 0 || static_cast<std::size_t>(start) + 2 > image.size())
        throw EepromError(EepromError::Kind::OutOfRange, "image index out of range");
    image[static_cast<std::size_t>(start)] = static_cast<std::uint8_t>(version_ / 256);
    image[static_cast<std::size_t>(start) + 1] = static_cast<std::uint8_t>(version_ % 256);
    if (hasDates()) {
        doubleToBytes(image, dateOffset(start, 0), exeRevDate_);
        doubleToBytes(image, dateOffset(start, 1), dllRevDate_);
        doubleToBytes(image, dateOffset(start, 2), eepromDate_);
    }
    setTB();
    return endOffset(start);
}

void HeaderRecord::getFile(CalFileReader& file) {
    if (hasDates()) {
        // All three dates are read before any is stored.
        const double exe = file.date("ExeRevDate");
        const double dll = file.date("DllRevDate");
        const double eeprom = file.date("EEpromDate");
        exeRevDate_ = exe;
        dllRevDate_ = dll;
        eepromDate_ = eeprom;
    }
    setTB();
}

void HeaderRecord::setFile(CalFileWriter& file) {
    file.label("EEpromVersion");
    file.integer(version_);
    file.endLine();
    if (hasDates()) {
        file.label("ExeRevDate");
        file.date(getExeRevDate());
        file.endLine();
        file.label("DllRevDate");
        file.date(getDllRevDate());
        file.endLine();
        file.label("EEpromDate");
        file.date(getEEpromDate());
        file.endLine();
    }
    setTB();
}

void HeaderRecord::setTB() {
    if (!textBox_)
        return;
    std::string text = "\"EEpromVersion\"," + std::to_string(version_) + "\r\n";
    text += "\"ExeRevDate\",#" + formatOleDate(getExeRevDate()) + "#\r\n";
    text += "\"DllRevDate\",#" + formatOleDate(getDllRevDate()) + "#\r\n";
    text += "\"EEpromDate\",#" + formatOleDate(getEEpromDate()) + "#\r\n";
    textBox_->setText(text);
}

}  // namespace chroma
