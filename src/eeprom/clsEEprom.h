#pragma once
// The one object through which the program reaches the card's calibration
// memory: reads the whole image, recognises its version, builds the matching
// layout, writes the image back, saves and loads calibration text files, and
// forwards the typed accessors (version, dates, compensation, card gain,
// range, transform).
//
// Image conventions: index 0 is memory address 0; bytes 0-1 hold the version
// high byte first; singles are 4 little-endian bytes, dates 8-byte
// little-endian OLE Automation doubles; records follow one another, the
// header first.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Layouts.h"
#include "MessageBoxes.h"
#include "PageBus.h"

namespace chroma {

// Where the program's own files are, for dates stamped into saved images and
// for the default calibration file.
struct ProgramFiles {
    std::filesystem::path folder;   // the program folder
    std::string executableName;     // the program's executable file
    std::string driverLibraryName;  // the register-driver library's file
};

class clsEEprom {
  public:
    clsEEprom(MessageBoxes& messages, ProgramFiles files);

    void setAlsDrv(PageBus* driver);
    // Accepts 0, 0xA0, 0xA2 or 0xA4; anything else is refused with a message.
    void setI2c(std::int32_t address);
    std::int16_t getI2c() const;
    void setTBobj(TextHolder* textBox, std::int16_t index);
    // Builds the layout of a version; returns its number of records.
    std::int16_t newEEprom(std::int16_t version);
    // true: one address byte ("Addr:Byte"); false: two, high byte first.
    void setI2c2ByteAddr(bool oneByte);
    bool getI2c2ByteAddr() const { return byteAddressing_; }
    // Reads the image from the card into the layout. Any error ends it
    // silently; otherwise the form re-binds its boxes and the layout shows.
    void getEEprom(EepromCallbackForm* callbackForm);
    // Stamps the dates and writes the layout's image to the card. Errors reach
    // the caller as EepromError.
    void setEEprom();
    // Saves to a calibration file. The whole text goes to a temporary file in
    // the same folder that replaces the target only when complete, so a
    // failed save leaves the old file as it was. Errors end it silently;
    // returns whether it saved.
    bool setFile(const std::filesystem::path& path);
    // Loads a calibration file (empty path: CCMfiles/default.txt in the
    // program folder). Errors end it silently; returns whether it read to
    // the end.
    bool getFile(const std::filesystem::path& path, EepromCallbackForm* callbackForm);
    // The same for a calibration file's content already in memory.
    bool getFileText(const std::string& content, EepromCallbackForm* callbackForm);
    // The calibration file that setFile would write, without stamping dates;
    // no result when a record cannot be written.
    std::optional<std::string> fileText();

    std::int16_t getNrecords() const;
    void getTBlines(std::vector<std::int16_t>& lines) const;
    std::int16_t getEEpromVersion() const;
    void setEEpromVersion(std::int16_t version);
    double getExeRevDate() const;
    void setExeRevDate(double date);
    double getDllRevDate() const;
    void setDllRevDate(double date);
    double getEEpromDate() const;
    void setEEpromDate(double date);
    float getCompensation(std::int16_t page) const;
    void setCompensation(std::int16_t page, float value);
    float getCardGain(std::int16_t page) const;
    void setCardGain(std::int16_t page, float value);
    float getRange(std::int16_t page, std::int16_t index) const;
    void setRange(std::int16_t page, std::int16_t index, float value);
    float getTransform(std::int16_t page, std::int16_t row, std::int16_t column) const;
    void setTransform(std::int16_t page, std::int16_t row, std::int16_t column, float value);

    // The HID transport's page stepping: image page k at memory address
    // 8k(k+1) when on. Without a driver nothing happens.
    void setLegacyPageStep(bool legacy);

    // The version and size last obtained; the current layout (may be none).
    std::int16_t version() const { return version_; }
    // Whether the last getEEprom read the card's whole image (false after a
    // failed transfer: the working copy was kept, the card counts as absent).
    bool cardRead() const { return cardRead_; }
    std::int16_t size() const { return size_; }
    EepromLayout* layout() const { return layout_.get(); }

    // The last-modified date of a program file, looked for in the program
    // folder, then in ../../output/Debug/bin below it; 0 when in neither.
    double fileRevDate(const std::string& name) const;

    static std::filesystem::path defaultFile(const std::filesystem::path& programFolder);

  private:
    void readPage();
    void writePage();
    void stampDates();

    MessageBoxes& messages_;
    ProgramFiles files_;
    PageBus* driver_ = nullptr;
    std::int32_t address_ = 0;
    std::unique_ptr<EepromLayout> layout_;
    Image image_;
    std::int16_t version_ = 0;
    bool cardRead_ = false;
    std::int16_t size_ = 0;
    bool byteAddressing_ = false;
};

}  // namespace chroma
