// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The header record that begins every image and calibration file: the image
// version (2 bytes, high byte first) and, in the later forms, three dates
// (8-byte little-endian OLE Automation doubles).
//
//   clsHeader000   2 bytes, 1 line:  0-1 version
//   clsHeader001  26 bytes, 4 lines: 0-1 version, 2-9 ExeRevDate,
//                                    10-17 DllRevDate, 18-25 EEpromDate
//   clsHeader002  32 bytes, 4 lines: 0-1 version, 2-7 unused,
//                                    8-15 ExeRevDate, 16-23 DllRevDate,
//                                    24-31 EEpromDate (at these image offsets
//                                    whatever the start)

#include <cstdint>
#include <string>

#include "CalText.h"
#include "TextHolder.h"
#include "modCommonFunctions.h"

namespace chroma {

class HeaderRecord {
  public:
    virtual ~HeaderRecord() = default;

    virtual std::int16_t getNlines() const = 0;
    virtual void setTBobj(TextHolder* textBox);
    virtual std::int16_t getSize() const = 0;
    // Decodes from the image; an image version whose high byte is 0x80 or
    // more is an Overflow error and nothing is decoded.
    std::int16_t getEEprom(const Image& image, std::int16_t start);
    std::int16_t setEEprom(Image& image, std::int16_t start);
    // Reads the lines after the version line (which the EEPROM object reads)
    // whole or not at all: a missing or unreadable date line raises
    // Conversion naming the line and item, and no date changes.
    void getFile(CalFileReader& file);
    void setFile(CalFileWriter& file);
    void setTB();

    std::int16_t getEEpromVersion() const { return version_; }
    void setEEpromVersion(std::int16_t version) { version_ = version; }
    virtual double getExeRevDate() const { return exeRevDate_; }
    virtual void setExeRevDate(double date) { exeRevDate_ = date; }
    virtual double getDllRevDate() const { return dllRevDate_; }
    virtual void setDllRevDate(double date) { dllRevDate_ = date; }
    virtual double getEEpromDate() const { return eepromDate_; }
    virtual void setEEpromDate(double date) { eepromDate_ = date; }

  protected:
    virtual bool hasDates() const = 0;
    // Image offsets of the three dates for a record at start.
    virtual std::int16_t dateOffset(std::int16_t start, int which) const = 0;
    virtual std::int16_t endOffset(std::int16_t start) const = 0;

    TextHolder* textBox_ = nullptr;
    std::int16_t version_ = 0;
    double exeRevDate_ = 0.0;
    double dllRevDate_ = 0.0;
    double eepromDate_ = 0.0;
};

class clsHeader000 final : public HeaderRecord {
  public:
    std::int16_t getNlines() const override { return 1; }
    void setTBobj(TextHolder* textBox) override;  // refreshes the box at once
    std::int16_t getSize() const override { return 2; }
    // This form carries no dates: they read 0 and cannot be set.
    double getExeRevDate() const override { return 0.0; }
    void setExeRevDate(double) override {}
    double getDllRevDate() const override { return 0.0; }
    void setDllRevDate(double) override {}
    double getEEpromDate() const override { return 0.0; }
    void setEEpromDate(double) override {}

  protected:
    bool hasDates() const override { return false; }
    std::int16_t dateOffset(std::int16_t start, int) const override { return start; }
    std::int16_t endOffset(std::int16_t start) const override {
        return static_cast<std::int16_t>(start + 2);
    }
};

class clsHeader001 final : public HeaderRecord {
  public:
    std::int16_t getNlines() const override { return 4; }
    std::int16_t getSize() const override { return 26; }

  protected:
    bool hasDates() const override { return true; }
    std::int16_t dateOffset(std::int16_t start, int which) const override {
        return static_cast<std::int16_t>(start + 2 + 8 * which);
    }
    std::int16_t endOffset(std::int16_t start) const override {
        return static_cast<std::int16_t>(start + 26);
    }
};

class clsHeader002 final : public HeaderRecord {
  public:
    std::int16_t getNlines() const override { return 4; }
    std::int16_t getSize() const override { return 32; }

  protected:
    bool hasDates() const override { return true; }
    std::int16_t dateOffset(std::int16_t, int which) const override {
        return static_cast<std::int16_t>(8 + 8 * which);
    }
    std::int16_t endOffset(std::int16_t) const override { return 32; }
};

}  // namespace chroma
