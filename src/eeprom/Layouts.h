// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Image layouts, one per image version: a header record followed by a
// calibration record.
//
//   version class          header        calibration        size  cal. at  lines
//   1       clsEEpromS001  clsHeader000  clsSysCardCal000     82   2       -
//   2       clsEEpromE002  clsHeader000  clsRGBevalCal000     58   2       1 + 7
//   3       clsEEpromE003  clsHeader000  clsRGBevalCal001    138   2       1 + 13
//   4       clsEEpromE004  clsHeader001  clsRGBevalCal001    162  26       4 + 13
//   5       clsEEpromE005  clsHeader002  clsRGBevalCal001    168  32       4 + 13
//
// Version 5 lies at EEPROM address = image offset. Versions 2 to 4 were
// written with legacy page stepping: image page k (offsets 16k..16k+15) at
// EEPROM address 8k(k+1).
//
// The typed accessors map their page onto the calibration record: a page of
// 0 or more selects the record (a negative one reads 0 and writes nothing);
// a one-page record answers every page alike, a three-page record pages 0 to
// 2. Accessors never raise errors.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "CalibrationRecords.h"
#include "HeaderRecords.h"

namespace chroma {

// The operations every layout answers. The base raises NotSupported for
// every operation a layout lacks (the version-1 layout lacks all but
// getSize and setTBobj).
class EepromLayout {
  public:
    virtual ~EepromLayout() = default;

    virtual std::int16_t getSize() const = 0;
    virtual void setTBobj(TextHolder* textBox, std::int16_t index) = 0;

    virtual void getTBlines(std::vector<std::int16_t>& lines) const;
    virtual std::int16_t getNrecords() const;
    virtual std::int16_t getNlines() const;
    virtual std::int16_t getEEprom(const Image& image, std::int16_t start);
    virtual void setEEprom(Image& image);
    virtual void getFile(CalFileReader& file);
    virtual void setFile(CalFileWriter& file);
    virtual void setTB();

    virtual std::int16_t getEEpromVersion() const;
    virtual void setEEpromVersion(std::int16_t version);
    virtual double getExeRevDate() const;
    virtual void setExeRevDate(double date);
    virtual double getDllRevDate() const;
    virtual void setDllRevDate(double date);
    virtual double getEEpromDate() const;
    virtual void setEEpromDate(double date);

    virtual float getCompensation(std::int16_t page) const;
    virtual void setCompensation(std::int16_t page, float value);
    virtual float getCardGain(std::int16_t page) const;
    virtual void setCardGain(std::int16_t page, float value);
    virtual float getRange(std::int16_t page, std::int16_t index) const;
    virtual void setRange(std::int16_t page, std::int16_t index, float value);
    virtual float getTransform(std::int16_t page, std::int16_t row, std::int16_t column) const;
    virtual void setTransform(std::int16_t page, std::int16_t row, std::int16_t column,
                              float value);
};

// Version 1, the system I/O card: recognised and sized, never decoded.
class clsEEpromS001 final : public EepromLayout {
  public:
    std::int16_t getSize() const override;
    void setTBobj(TextHolder* textBox, std::int16_t index) override;

  private:
    clsHeader000 header_;
    clsSysCardCal000 calibration_;
    TextHolder* textBoxes_[2] = {nullptr, nullptr};
};

// Versions 2 to 5: an evaluation card image.
class EvalCardLayout : public EepromLayout {
  public:
    EvalCardLayout(std::unique_ptr<HeaderRecord> header,
                   std::unique_ptr<CalibrationRecord> calibration);

    std::int16_t getSize() const override { return size_; }
    void setTBobj(TextHolder* textBox, std::int16_t index) override;
    void getTBlines(std::vector<std::int16_t>& lines) const override;
    std::int16_t getNrecords() const override { return 2; }
    std::int16_t getNlines() const override { return nLines_; }
    std::int16_t getEEprom(const Image& image, std::int16_t start) override;
    void setEEprom(Image& image) override;
    // Reads the lines after the version line, then refuses anything but
    // blank lines after the last record. A refusal may leave the records
    // read before it changed: the EEPROM object reads a file into a fresh
    // layout that replaces the current one only on success.
    void getFile(CalFileReader& file) override;
    void setFile(CalFileWriter& file) override;
    void setTB() override;

    std::int16_t getEEpromVersion() const override { return header_->getEEpromVersion(); }
    void setEEpromVersion(std::int16_t v) override { header_->setEEpromVersion(v); }
    double getExeRevDate() const override { return header_->getExeRevDate(); }
    void setExeRevDate(double d) override { header_->setExeRevDate(d); }
    double getDllRevDate() const override { return header_->getDllRevDate(); }
    void setDllRevDate(double d) override { header_->setDllRevDate(d); }
    double getEEpromDate() const override { return header_->getEEpromDate(); }
    void setEEpromDate(double d) override { header_->setEEpromDate(d); }

    float getCompensation(std::int16_t page) const override;
    void setCompensation(std::int16_t page, float value) override;
    float getCardGain(std::int16_t page) const override;
    void setCardGain(std::int16_t page, float value) override;
    float getRange(std::int16_t page, std::int16_t index) const override;
    void setRange(std::int16_t page, std::int16_t index, float value) override;
    float getTransform(std::int16_t page, std::int16_t row, std::int16_t column) const override;
    void setTransform(std::int16_t page, std::int16_t row, std::int16_t column,
                      float value) override;

    HeaderRecord& header() { return *header_; }
    CalibrationRecord& calibration() { return *calibration_; }

  private:
    // The record page for a layout page; -1 when the page selects nothing.
    int recordPage(std::int16_t page) const;

    std::unique_ptr<HeaderRecord> header_;
    std::unique_ptr<CalibrationRecord> calibration_;
    std::int16_t lines_[2];
    std::int16_t nLines_;
    std::int16_t size_;
};

class clsEEpromE002 final : public EvalCardLayout {
  public:
    clsEEpromE002();
};
class clsEEpromE003 final : public EvalCardLayout {
  public:
    clsEEpromE003();
};
class clsEEpromE004 final : public EvalCardLayout {
  public:
    clsEEpromE004();
};
class clsEEpromE005 final : public EvalCardLayout {
  public:
    clsEEpromE005();
};

// The layout of versions 1 to 5; none for any other version.
std::unique_ptr<EepromLayout> makeLayout(std::int16_t version);

// EEPROM address of an image offset under legacy page stepping: image page k
// (offsets 16k..16k+15) lies at 8k(k+1).
int legacyEepromAddress(int imageOffset);

// Where the 16-byte pages of an image would lie in a card memory, and the
// first page that cannot lie there. Page k (image offsets 16k..16k+15) goes
// to 8k(k+1) with legacy page stepping, else to 16k. A memory with one
// address byte takes only the address's low byte, so there a page lies at
// its address modulo 256; with two address bytes, modulo 65536. Under the
// legacy stepping the first 16 pages land on 16 distinct 16-byte places of
// a 256-byte memory (8k(k+1) is 16 times the triangular number k(k+1)/2,
// and those run through every remainder modulo 16), so images of versions
// 2 to 4 (4, 9 and 11 pages) fit a memory with one address byte as they do
// one with two.
struct PagePlacementClash {
    int page = 0;           // the page that cannot lie where it goes (from 0)
    int memoryAddress = 0;  // where it would begin in the memory
    // The earlier page it would lie over; none: it runs past the memory's end.
    std::optional<int> overPage;
};
std::optional<PagePlacementClash> pagePlacementClash(std::size_t imageSize, bool legacy,
                                                     bool oneByteAddress);

}  // namespace chroma
