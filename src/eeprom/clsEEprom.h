// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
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

#include <array>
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

// Where the calibration files shipped with the program are: CCMfiles beside
// the executable in a build folder, <prefix>/share/chroma-meter/CCMfiles when
// the program is installed in <prefix>/bin. Returns the folder holding
// CCMfiles; the program folder itself when neither has one.
std::filesystem::path shippedFilesFolder(const std::filesystem::path& programFolder);

// Where backups of cards and calibration files go (write: the first folder
// that takes the file) and where backups are looked for (listed: the write
// folders, then earlier places that still hold backups). The program's own
// folder takes backups only when the user may write it, it is no system
// folder (under /usr, /opt, /bin, /sbin, /lib, /etc, /var, /snap) and no
// installed program's (<prefix>/bin with <prefix>/share/chroma-meter): a
// program run from its build folder keeps them beside itself, an installed
// one in the user's data folder. Backups an earlier version left beside an
// installed program are still listed, never written there again.
struct BackupFolders {
    std::vector<std::filesystem::path> write;
    std::vector<std::filesystem::path> listed;
};
BackupFolders chooseBackupFolders(const std::filesystem::path& programFolder,
                                  const std::filesystem::path& dataFolder);
bool isSystemFolder(const std::filesystem::path& folder);

class clsEEprom {
  public:
    clsEEprom(MessageBoxes& messages, ProgramFiles files);

    void setAlsDrv(PageBus* driver);
    // The message service the object tells its failures through.
    MessageBoxes& messages() const { return messages_; }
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
    // silently (cardReadEnd says how), the working copy kept; otherwise the
    // form re-binds its boxes and the layout shows.
    void getEEprom(EepromCallbackForm* callbackForm);
    // Stamps the dates and writes the layout's image to the card, with the
    // page placement of the image's own version, and reads it back to check
    // it. Before the card is overwritten its present calibration is saved in
    // a backup folder. The version bytes are made unreadable first and
    // written last, so a write broken off anywhere leaves a card that reads
    // as holding no calibration, never a mixed image taken for a whole one.
    // Every failure is told once; a failed transfer or check offers Retry
    // (the whole image again) and Cancel. Returns whether the card now holds
    // the image, checked.
    bool setEEprom();
    // Saves to a calibration file through a temporary file that replaces the
    // target only when complete and synced, so a failed save leaves the old
    // file as it was. A failure is told once with its reason; returns whether
    // it saved.
    bool setFile(const std::filesystem::path& path);

    // Where card backups go: the first of these folders that takes the file
    // (made when missing); backups() also reads the folders of
    // setOldBackupFolders. At first: chooseBackupFolders with the program
    // folder and the user's data folder.
    void setBackupFolders(std::vector<std::filesystem::path> folders) {
        backupFolders_ = std::move(folders);
        oldBackupFolders_.clear();
    }
    // Folders read for backups besides the write folders, after them.
    void setOldBackupFolders(std::vector<std::filesystem::path> folders) {
        oldBackupFolders_ = std::move(folders);
    }
    const std::vector<std::filesystem::path>& backupFolders() const { return backupFolders_; }
    // The backup the last card write made (empty when it made none).
    const std::filesystem::path& lastBackup() const { return lastBackup_; }
    // The card memory's present content, as a backup keeps it: a
    // calibration file's text (calibration true), the raw bytes when no
    // layout reads them, or nothing for a blank memory. No result when the
    // memory does not answer or cannot be read (reason says which).
    struct CardContent {
        std::string text;
        bool calibration = false;
    };
    std::optional<CardContent> presentCardContent(std::string& reason);
    // Before a calibration file is replaced, its present content is kept in
    // the first backup folder that takes it, as <date>_<time>_file-<name>.
    // Nothing to keep (no file, an empty one) keeps nothing. Returns the
    // file saved (empty when none), or false with the reason.
    bool backupFile(const std::filesystem::path& file, std::filesystem::path& saved,
                    std::string& reason);
    // The backups in the backup folders, newest first: each file named
    // <date>_<time>_card-<address>[_n].txt (a calibration file) or .bin (the
    // raw bytes of a card no layout read), as card writes leave them, or
    // <date>_<time>_file-<name>[_n].txt, as file saves leave them.
    struct Backup {
        std::filesystem::path file;
        std::string date;    // "2027-01-03 19:05:12", from the name
        std::string source;  // "card 0xA4", or "file default.txt"
        int version = 0;     // the image version it holds; 0 when unreadable
        bool calibration = false;
    };
    std::vector<Backup> backups() const;
    // Loads a calibration file (empty path: CCMfiles/default.txt in the
    // shipped files' folder, see shippedFilesFolder) whole or not at all: a missing or unreadable
    // file, a version other than 2 to 5, or any missing, cut or unreadable line or item refuses it
    // with one message naming the file, the line and the item, and nothing changes. Returns whether
    // it loaded.
    bool getFile(const std::filesystem::path& path, EepromCallbackForm* callbackForm);
    // The same for a calibration file's content already in memory; `name`
    // names it in the message.
    bool getFileText(const std::string& content, EepromCallbackForm* callbackForm,
                     const std::string& name = {});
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
    // Writes the working copy into the record boxes bound to it (after a
    // change made through the setters above).
    void setTB();

    // The HID transport's page stepping: image page k at memory address
    // 8k(k+1) when on. Without a driver nothing happens.
    void setLegacyPageStep(bool legacy);

    // The version and size last obtained; the current layout (may be none).
    std::int16_t version() const { return version_; }
    // Whether the last getEEprom read the card's whole image (false after a
    // failed transfer: the working copy was kept, the card counts as absent).
    bool cardRead() const { return readEnd_ == CardReadEnd::Whole; }
    // How the last getEEprom's card read ended.
    enum class CardReadEnd {
        Whole,      // the card's whole image was read
        NoMemory,   // no card memory selected: nothing was read
        NoAnswer,   // the memory did not answer its first transfer (absent, or the card gone)
        BrokenOff,  // the memory gave its version, then a transfer of its image failed
        NoImage,    // it answered with content no layout decodes (a version byte of 0x80 or more)
    };
    CardReadEnd cardReadEnd() const { return readEnd_; }
    // Whether the card memory now selected (address and addressing) gave its
    // whole image, with a version, since it was selected: a card known to be
    // there, whose later silence means the card went, not that it has no
    // memory. A failed read does not change it; selecting another memory
    // clears it.
    bool memoryFound() const { return memoryFound_; }
    // Why the last card read did not read the whole image, for a message
    // ("the card memory at 0xA4 does not answer"); empty when it did.
    std::string cardReadFailure() const;
    std::int16_t size() const { return size_; }
    EepromLayout* layout() const { return layout_.get(); }

    // The last-modified date of a program file, looked for in the program
    // folder, then in ../../output/Debug/bin below it; 0 when in neither.
    double fileRevDate(const std::string& name) const;

    static std::filesystem::path defaultFile(const std::filesystem::path& programFolder);

  private:
    void readPage();
    void stampDates();
    // The header's dates, kept before a save stamps them, to be put back when
    // the save fails.
    using Dates = std::array<double, 3>;
    Dates heldDates() const;
    void putBackDates(const Dates& dates);

    // Card memory transfers of one image, page by page, each page at the
    // memory address its placement gives; false when a transfer fails.
    struct PagePlacement {
        bool legacy;  // image page k at 8k(k+1), else at 16k
        int memoryAddress(int imageOffset) const;
    };
    bool readImage(Image& image, PagePlacement placement);
    // The page that failed (its image offset), or none when all were taken.
    std::optional<int> writeImagePages(const Image& image, PagePlacement placement,
                                       bool versionLast);
    // Saves the card's present content before it is overwritten. Returns the
    // file saved (empty when the memory holds nothing to keep), or the reason
    // it could not be saved.
    bool backupCard(std::filesystem::path& saved, std::string& reason);
    // Saves a backup's text as <date>_<time>_<name> in the first backup
    // folder that takes it, never over an earlier one.
    bool saveBackup(const std::string& text, const std::string& name, std::filesystem::path& saved,
                    std::string& reason);
    std::string addressText() const;

    MessageBoxes& messages_;
    ProgramFiles files_;
    PageBus* driver_ = nullptr;
    std::int32_t address_ = 0;
    std::unique_ptr<EepromLayout> layout_;
    Image image_;
    std::int16_t version_ = 0;
    CardReadEnd readEnd_ = CardReadEnd::NoMemory;
    bool memoryFound_ = false;
    std::int16_t size_ = 0;
    bool byteAddressing_ = false;
    std::vector<std::filesystem::path> backupFolders_;
    std::vector<std::filesystem::path> oldBackupFolders_;
    std::filesystem::path lastBackup_;
};

// Writes text to path through a temporary file in the same folder that is
// synced and then renamed over the target. Returns the reason on failure
// (the target is then as it was and no temporary file is left).
std::optional<std::string> saveTextFile(const std::filesystem::path& path, const std::string& text);

}  // namespace chroma
