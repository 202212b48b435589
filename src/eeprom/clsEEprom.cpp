// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "clsEEprom.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "EepromError.h"
#include "EepromLog.h"
#include "OleDate.h"

namespace chroma {

namespace {

// The card memory takes and gives an image in pages of 16 bytes.
constexpr std::size_t kImagePage = 16;

// Tells the log what an accessor swallowed. No layout, or a layout without
// the value (version 1), is a normal state, not a fault.
void logSwallowed(const char* accessor, const EepromError& e) {
    if (e.kind() == EepromError::Kind::NotSupported)
        qCInfo(lcEeprom, "clsEEprom::%s: nothing to give or take (%s)", accessor, e.what());
    else
        qCWarning(lcEeprom, "clsEEprom::%s failed: %s", accessor, e.what());
}

// Runs an accessor with its errors swallowed: a getter that cannot answer
// gives 0, a setter that cannot store changes nothing.
template <typename F>
auto swallow(const char* accessor, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const EepromError& e) {
        logSwallowed(accessor, e);
        return decltype(f()){};
    }
}

template <typename F>
void swallowVoid(const char* accessor, F&& f) {
    try {
        f();
    } catch (const EepromError& e) {
        logSwallowed(accessor, e);
    }
}

EepromLayout& need(const std::unique_ptr<EepromLayout>& layout) {
    if (!layout)
        throw EepromError(EepromError::Kind::NotSupported, "no layout");
    return *layout;
}

}  // namespace

clsEEprom::clsEEprom(MessageBoxes& messages, ProgramFiles files)
    : messages_(messages), files_(std::move(files)) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    BackupFolders folders = chooseBackupFolders(
        files_.folder, data.isEmpty()
                           ? std::filesystem::path()
                           : std::filesystem::path(QFile::encodeName(data).toStdString()));
    backupFolders_ = std::move(folders.write);
    for (auto& folder : folders.listed)
        if (std::find(backupFolders_.begin(), backupFolders_.end(), folder) == backupFolders_.end())
            oldBackupFolders_.push_back(std::move(folder));
}

void clsEEprom::setAlsDrv(PageBus* driver) {
    driver_ = driver;
}

void clsEEprom::setI2c(std::int32_t address) {
    if (address == 0 || address == 0xA0 || address == 0xA2 || address == 0xA4) {
        if (address != address_)
            memoryFound_ = false;
        address_ = address;
        return;
    }
    messages_.show("Illegal I2C Address requested in clsEEprom.setI2c\r\nValue Ignored",
                   MessageButtons::Ok);
}

std::int16_t clsEEprom::getI2c() const {
    return static_cast<std::int16_t>(address_);
}

void clsEEprom::setTBobj(TextHolder* textBox, std::int16_t index) {
    swallowVoid(__func__, [&] { need(layout_).setTBobj(textBox, index); });
}

std::int16_t clsEEprom::newEEprom(std::int16_t version) {
    if (version == 0)
        return 0;
    if (auto layout = makeLayout(version)) {
        layout_ = std::move(layout);
    } else {
        messages_.show("unknown eeProm Rev in clsEEprom::newEEprom", MessageButtons::Ok);
    }
    if (version > 5)
        return 0;
    return swallow(__func__, [&] {
        need(layout_).setEEpromVersion(version);
        return need(layout_).getNrecords();
    });
}

void clsEEprom::setI2c2ByteAddr(bool oneByte) {
    if (oneByte != byteAddressing_)
        memoryFound_ = false;
    byteAddressing_ = oneByte;
}

void clsEEprom::setLegacyPageStep(bool legacy) {
    if (driver_)
        driver_->setLegacyPageStep(legacy);
}

void clsEEprom::readPage() {
    if (!driver_)
        throw EepromError(EepromError::Kind::Bus, "no driver");
    if (driver_->setI2cAddr(address_ & 0xFF) < 0)
        throw EepromError(EepromError::Kind::Bus, "setI2cAddr failed");
    const int status = driver_->readI2cPage(0, image_, byteAddressing_, -1);
    qCDebug(lcEeprom, "page read at %s memory address 0, %zu bytes: status %d",
            addressText().c_str(), image_.size(), status);
    if (status < 0)
        throw EepromError(EepromError::Kind::Bus, "readI2cPage failed");
}

void clsEEprom::getEEprom(EepromCallbackForm* callbackForm) {
    readEnd_ = CardReadEnd::NoMemory;
    try {
        if (address_ > 0) {
            readEnd_ = CardReadEnd::NoAnswer;
            image_.assign(2, 0);
            readPage();
            readEnd_ = CardReadEnd::NoImage;
            if (image_[0] >= 0x80)
                throw EepromError(EepromError::Kind::Overflow, "Overflow");
            version_ = static_cast<std::int16_t>(image_[0] * 256 + image_[1]);
            // A known version's whole image is read before its layout replaces
            // the current one, so a read that fails keeps the working copy.
            // Version 0 or an unknown one is decoded with the current layout.
            std::unique_ptr<EepromLayout> fresh = makeLayout(version_);
            if (!fresh)
                newEEprom(version_);
            size_ = fresh ? fresh->getSize() : need(layout_).getSize();
            image_.assign(static_cast<std::size_t>(size_ > 0 ? size_ : 0), 0);
            driver_->setLegacyPageStep(version_ <= 4);
            readEnd_ = CardReadEnd::BrokenOff;
            readPage();
            readEnd_ = CardReadEnd::NoImage;
            if (fresh) {
                fresh->setEEpromVersion(version_);
                layout_ = std::move(fresh);
            }
            need(layout_).getEEprom(image_, 0);
            readEnd_ = CardReadEnd::Whole;
            if (version_ >= 1)
                memoryFound_ = true;
        }
        if (callbackForm)
            callbackForm->setEEpromObjs();
        need(layout_).setTB();
    } catch (const EepromError& e) {
        // Ends without a message, whatever was decoded so far staying: a
        // memory that refuses this addressing, or no card, is met in normal use.
        qCDebug(lcEeprom, "reading the card's calibration at %s ended: %s", addressText().c_str(),
                e.what());
    }
}

std::string clsEEprom::cardReadFailure() const {
    switch (readEnd_) {
        case CardReadEnd::Whole:
            return {};
        case CardReadEnd::NoMemory:
            return "no card memory is selected";
        case CardReadEnd::NoAnswer:
            return "the card memory at " + addressText() + " does not answer";
        case CardReadEnd::BrokenOff:
            return "the card memory at " + addressText() +
                   " stopped answering part way through its image";
        case CardReadEnd::NoImage:
            break;
    }
    return "the card memory at " + addressText() + " holds no calibration this program reads";
}

int clsEEprom::PagePlacement::memoryAddress(int imageOffset) const {
    return legacy ? legacyEepromAddress(imageOffset) : imageOffset;
}

std::string clsEEprom::addressText() const {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(address_ & 0xFF));
    return text;
}

bool clsEEprom::readImage(Image& image, PagePlacement placement) {
    if (!driver_ || driver_->setI2cAddr(address_ & 0xFF) < 0)
        return false;
    for (std::size_t at = 0; at < image.size(); at += kImagePage) {
        Image page(std::min(kImagePage, image.size() - at), 0);
        const int memory = placement.memoryAddress(static_cast<int>(at));
        const int status = driver_->readI2cPage(memory, page, byteAddressing_, -1);
        qCDebug(lcEeprom, "page read at %s memory address %d, %zu bytes: status %d",
                addressText().c_str(), memory, page.size(), status);
        if (status < 0)
            return false;
        std::copy(page.begin(), page.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return true;
}

std::optional<int> clsEEprom::writeImagePages(const Image& image, PagePlacement placement,
                                              bool versionLast) {
    if (!driver_ || driver_->setI2cAddr(address_ & 0xFF) < 0)
        return 0;
    auto writeAt = [&](std::size_t at) {
        const auto from = image.begin() + static_cast<std::ptrdiff_t>(at);
        const Image page(
            from, from + static_cast<std::ptrdiff_t>(std::min(kImagePage, image.size() - at)));
        const int memory = placement.memoryAddress(static_cast<int>(at));
        const int status = driver_->writeI2cPage(memory, page, byteAddressing_, -1);
        qCDebug(lcEeprom, "page write at %s memory address %d, %zu bytes: status %d",
                addressText().c_str(), memory, page.size(), status);
        return status >= 0;
    };
    if (versionLast) {
        // A version high byte of 0x80 or more is never decoded: until the
        // first page goes in last, the card reads as holding no calibration.
        const int status = driver_->writeI2cPage(0, Image{0xFF, 0xFF}, byteAddressing_, -1);
        qCDebug(lcEeprom,
                "page write at %s memory address 0, 2 bytes (version unreadable): status %d",
                addressText().c_str(), status);
        if (status < 0)
            return 0;
        for (std::size_t at = kImagePage; at < image.size(); at += kImagePage)
            if (!writeAt(at))
                return static_cast<int>(at);
    }
    for (std::size_t at = 0; at < image.size(); at += kImagePage) {
        if (versionLast && at > 0)
            break;
        if (!writeAt(at))
            return static_cast<int>(at);
    }
    return std::nullopt;
}

std::optional<clsEEprom::CardContent> clsEEprom::presentCardContent(std::string& reason) {
    Image head(2, 0);
    if (address_ < 1 || !driver_ || !readImage(head, {false})) {
        reason = "the card memory at " + addressText() + " does not answer";
        return std::nullopt;
    }
    CardContent content;
    // Nothing to keep: a blank memory, or one whose last write was broken off.
    if ((head[0] == 0xFF && head[1] == 0xFF) || (head[0] == 0 && head[1] == 0))
        return content;

    const auto version = static_cast<std::int16_t>(head[0] * 256 + head[1]);
    std::unique_ptr<EepromLayout> present =
        head[0] < 0x80 && version >= 2 ? makeLayout(version) : nullptr;
    if (present) {
        Image image(static_cast<std::size_t>(present->getSize()), 0);
        if (!readImage(image, {version <= 4})) {
            reason = "the card memory at " + addressText() + " could not be read";
            return std::nullopt;
        }
        try {
            present->setEEpromVersion(version);
            present->getEEprom(image, 0);
            // the record writes what its text shows: bind a plain text
            StringTextHolder header;
            StringTextHolder record;
            present->setTBobj(&header, 0);
            present->setTBobj(&record, 1);
            CalFileWriter writer;
            present->setFile(writer);
            content.text = writer.text();
            content.calibration = true;
            return content;
        } catch (const EepromError& e) {
            qCInfo(lcEeprom, "the card's calibration is backed up as raw bytes: %s", e.what());
        }
    }
    // Content no layout reads (or values no file can hold: NaN, Inf): the
    // raw bytes, as far as any image reaches.
    Image raw(byteAddressing_ ? 256 : 1024, 0);
    if (!readImage(raw, {false})) {
        reason = "the card memory at " + addressText() + " could not be read";
        return std::nullopt;
    }
    content.text.assign(raw.begin(), raw.end());
    return content;
}

bool clsEEprom::backupCard(std::filesystem::path& saved, std::string& reason) {
    saved.clear();
    const std::optional<CardContent> present = presentCardContent(reason);
    if (!present)
        return false;
    if (present->text.empty())
        return true;
    const std::string& text = present->text;
    const std::string extension = present->calibration ? ".txt" : ".bin";

    return saveBackup(text, "card-" + addressText() + extension, saved, reason);
}

bool clsEEprom::saveBackup(const std::string& text, const std::string& name,
                           std::filesystem::path& saved, std::string& reason) {
    saved.clear();
    const std::string stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss")).toStdString();
    const std::filesystem::path named(name);
    const std::string stem = named.stem().string();
    const std::string extension = named.extension().string();
    std::string firstReason;
    for (const auto& folder : backupFolders_) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            if (firstReason.empty())
                firstReason = folder.string() + ": " + ec.message();
            continue;
        }
        // named by date and time, never over an earlier backup
        std::filesystem::path path = folder / (stamp + "_" + stem + extension);
        for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n)
            path = folder / (stamp + "_" + stem + "_" + std::to_string(n) + extension);
        if (const auto failed = saveTextFile(path, text)) {
            if (firstReason.empty())
                firstReason = path.string() + ": " + *failed;
            continue;
        }
        saved = path;
        qCInfo(lcEeprom, "calibration backup written: %s (%zu bytes)", path.string().c_str(),
               text.size());
        return true;
    }
    reason = "its present calibration could not be backed up (" +
             (firstReason.empty() ? std::string("no backup folder") : firstReason) + ")";
    qCWarning(lcEeprom, "calibration backup failed: %s", reason.c_str());
    return false;
}

bool clsEEprom::backupFile(const std::filesystem::path& file, std::filesystem::path& saved,
                           std::string& reason) {
    saved.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return true;  // nothing there to keep
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in && !in.eof()) {
        reason = "its present content could not be read to back it up";
        return false;
    }
    if (content.str().empty())
        return true;
    // listed with the backups only as a .txt
    const std::string name = file.filename().string();
    return saveBackup(content.str(), "file-" + name + (file.extension() == ".txt" ? "" : ".txt"),
                      saved, reason);
}

std::vector<clsEEprom::Backup> clsEEprom::backups() const {
    namespace fs = std::filesystem;
    std::vector<Backup> found;
    std::vector<fs::path> folders = backupFolders_;
    folders.insert(folders.end(), oldBackupFolders_.begin(), oldBackupFolders_.end());
    for (const fs::path& folder : folders) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeEc;
            if (!it->is_regular_file(typeEc))
                continue;
            const std::string name = it->path().filename().string();
            const std::string ext = it->path().extension().string();
            // 2027-01-03_190512_card-0xA4.txt, ..._card-0xA4_2.txt or
            // ..._file-default.txt
            const QDateTime when = QDateTime::fromString(QString::fromStdString(name.substr(0, 17)),
                                                         QStringLiteral("yyyy-MM-dd_HHmmss"));
            const bool card = name.compare(17, 6, "_card-") == 0;
            const bool file = name.compare(17, 6, "_file-") == 0;
            if ((ext != ".txt" && ext != ".bin") || !when.isValid() || (!card && !file) ||
                name.size() < 27 || (file && ext != ".txt"))
                continue;
            Backup b;
            b.file = it->path();
            b.date = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
            // card-0xA4[_n].txt, or file-default[_n].txt for a file's default.txt
            b.source = card ? "card " + name.substr(23, 4) : "file " + name.substr(23);
            b.calibration = ext == ".txt";
            std::ifstream in(b.file, std::ios::binary);
            if (b.calibration) {
                // the first line: "EEpromVersion",5,
                std::string line;
                std::getline(in, line);
                const auto comma = line.find(',');
                if (line.rfind("\"EEpromVersion\"", 0) == 0 && comma != std::string::npos)
                    b.version = std::atoi(line.c_str() + comma + 1);
            } else {
                unsigned char head[2] = {0, 0};
                if (in.read(reinterpret_cast<char*>(head), 2))
                    b.version = head[0] < 0x80 ? head[0] * 256 + head[1] : 0;
            }
            found.push_back(std::move(b));
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Backup& a, const Backup& b) {
        return a.file.filename() > b.file.filename();
    });
    return found;
}

bool clsEEprom::setEEprom() {
    lastBackup_.clear();
    if (address_ < 1)
        return false;
    auto refuse = [&](const std::string& reason) {
        messages_.show("Card not written: " + reason, MessageButtons::Ok);
        return false;
    };
    if (!layout_ || !driver_)
        return refuse("there is no image to write");

    // The image as the record box shows it; nothing is touched when the box
    // does not read.
    const Dates dates = heldDates();
    auto restoreDates = [&] { putBackDates(dates); };
    Image image;
    std::int16_t version = 0;
    try {
        version = layout_->getEEpromVersion();
        image.assign(static_cast<std::size_t>(layout_->getSize()), 0);
        layout_->setEEprom(image);  // reads the record box
        stampDates();
        image.assign(image.size(), 0);
        layout_->setEEprom(image);
    } catch (const EepromError& e) {
        restoreDates();
        if (e.kind() == EepromError::Kind::NotSupported)
            return refuse("a version-" + std::to_string(version) + " image cannot be written");
        return refuse(e.what());
    }

    // The placement of the image being written, whatever was read before.
    const PagePlacement placement{version <= 4};
    // Every page on a place of its own: with one address byte the memory
    // takes the low address byte only, and a page that fell on another
    // would overwrite it.
    if (const auto clash = pagePlacementClash(image.size(), placement.legacy, byteAddressing_)) {
        restoreDates();
        const auto pageBytes = [&](int page) {
            const int from = page * static_cast<int>(kImagePage);
            const int to =
                std::min(from + static_cast<int>(kImagePage), static_cast<int>(image.size())) - 1;
            return "page " + std::to_string(page + 1) + " (image bytes " + std::to_string(from) +
                   "-" + std::to_string(to) + ")";
        };
        const std::string memory = byteAddressing_ ? "a card memory with one address byte"
                                                   : "a card memory with two address bytes";
        return refuse("the " + std::to_string(image.size()) + "-byte version-" +
                      std::to_string(version) + " image does not fit " + memory + ": its " +
                      pageBytes(clash->page) + " would lie at memory address " +
                      std::to_string(clash->memoryAddress) +
                      (clash->overPage ? ", over its " + pageBytes(*clash->overPage)
                                       : std::string(", past the memory's end")));
    }

    std::string reason;
    if (!backupCard(lastBackup_, reason)) {
        qCWarning(lcEeprom, "card not written: %s", reason.c_str());
        restoreDates();
        return refuse(reason);
    }
    const std::string kept =
        lastBackup_.empty() ? std::string("The card held no calibration before this write.")
                            : "Its previous calibration is saved in " + lastBackup_.string() + ".";
    const int pages = static_cast<int>((image.size() + kImagePage - 1) / kImagePage);

    while (true) {
        std::string failure;
        if (const auto failed = writeImagePages(image, placement, true)) {
            char where[160];
            std::snprintf(
                where, sizeof where,
                "the card memory at %s did not take page %d of %d (image bytes %d-%d, "
                "memory address %d)",
                addressText().c_str(), *failed / static_cast<int>(kImagePage) + 1, pages, *failed,
                std::min(*failed + static_cast<int>(kImagePage), static_cast<int>(image.size())) -
                    1,
                placement.memoryAddress(*failed));
            failure = where;
        } else {
            Image back(image.size(), 0);
            if (!readImage(back, placement)) {
                failure = "the card memory at " + addressText() +
                          " could not be read back to check the write";
            } else if (back != image) {
                const auto at = static_cast<std::size_t>(
                    std::mismatch(image.begin(), image.end(), back.begin()).first - image.begin());
                char where[160];
                std::snprintf(where, sizeof where,
                              "image byte %zu reads back as 0x%02X, 0x%02X was written", at,
                              back[at], image[at]);
                failure = where;
                // a checked image only: make the version unreadable again
                const int status = driver_->writeI2cPage(0, Image{0xFF, 0xFF}, byteAddressing_, -1);
                qCDebug(
                    lcEeprom,
                    "page write at %s memory address 0, 2 bytes (version unreadable): status %d",
                    addressText().c_str(), status);
            }
        }
        if (failure.empty()) {
            qCInfo(lcEeprom, "card write checked: %zu bytes at %s read back as written",
                   image.size(), addressText().c_str());
            break;
        }
        qCWarning(lcEeprom, "card write failed: %s", failure.c_str());
        const MessageAnswer answer =
            messages_.show("Card write failed: " + failure +
                               ".\r\nThe card holds no valid calibration until "
                               "it is written again. " +
                               kept + "\r\nRetry writes the whole image again.",
                           MessageButtons::RetryCancel);
        if (answer != MessageAnswer::Retry) {
            restoreDates();
            return false;
        }
    }
    // the card's own placement, for the reads that follow
    driver_->setLegacyPageStep(placement.legacy);
    memoryFound_ = true;
    version_ = version;
    size_ = static_cast<std::int16_t>(image.size());
    image_ = image;
    return true;
}

double clsEEprom::fileRevDate(const std::string& name) const {
    return programFileDate(files_.folder, name);
}

clsEEprom::Dates clsEEprom::heldDates() const {
    return {getExeRevDate(), getDllRevDate(), getEEpromDate()};
}

void clsEEprom::putBackDates(const Dates& dates) {
    setExeRevDate(dates[0]);
    setDllRevDate(dates[1]);
    setEEpromDate(dates[2]);
    if (auto* eval = dynamic_cast<EvalCardLayout*>(layout_.get()))
        eval->header().setTB();
}

void clsEEprom::stampDates() {
    setExeRevDate(fileRevDate(files_.executableName));
    setDllRevDate(fileRevDate(files_.driverLibraryName));
    setEEpromDate(nowOleDate());
}

std::filesystem::path clsEEprom::defaultFile(const std::filesystem::path& programFolder) {
    return programFolder / "CCMfiles" / "default.txt";
}

std::filesystem::path shippedFilesFolder(const std::filesystem::path& programFolder) {
    std::error_code ec;
    if (std::filesystem::is_directory(programFolder / "CCMfiles", ec))
        return programFolder;
    const std::filesystem::path installed = programFolder.parent_path() / "share" / "chroma-meter";
    if (std::filesystem::is_directory(installed / "CCMfiles", ec))
        return installed;
    return programFolder;
}

bool isSystemFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::weakly_canonical(folder, ec);
    if (ec)
        full = folder.lexically_normal();
    const auto first = full.begin();
    if (first == full.end() || ++std::filesystem::path::const_iterator(first) == full.end())
        return false;
    const std::string top = std::next(first)->string();
    for (const char* system :
         {"usr", "opt", "bin", "sbin", "lib", "lib32", "lib64", "libx32", "etc", "var", "snap"})
        if (top == system)
            return true;
    return false;
}

BackupFolders chooseBackupFolders(const std::filesystem::path& programFolder,
                                  const std::filesystem::path& dataFolder) {
    BackupFolders folders;
    const std::filesystem::path beside =
        programFolder.empty() ? std::filesystem::path() : programFolder / "CCMbackup";
    // An installed program (its files in <prefix>/share/chroma-meter, none
    // beside it) keeps nothing in <prefix>/bin, also in the user's own prefix.
    std::error_code ec;
    const bool installed = !programFolder.empty() &&
                           !std::filesystem::is_directory(programFolder / "CCMfiles", ec) &&
                           std::filesystem::is_directory(
                               programFolder.parent_path() / "share/chroma-meter/CCMfiles", ec);
    const bool portable = !programFolder.empty() && !installed && !isSystemFolder(programFolder) &&
                          ::access(programFolder.c_str(), W_OK) == 0;
    if (portable)
        folders.write.push_back(beside);
    if (!dataFolder.empty())
        folders.write.push_back(dataFolder / "CCMbackup");
    folders.listed = folders.write;
    if (!portable && !beside.empty() && std::filesystem::is_directory(beside, ec))
        folders.listed.push_back(beside);
    return folders;
}

std::optional<std::string> saveTextFile(const std::filesystem::path& path,
                                        const std::string& text) {
    // The temporary file has no name of its own where the system allows it,
    // so a long name that the folder takes saves too, and a save broken off
    // leaves nothing behind.
    QSaveFile file(QString::fromStdString(path.string()));
    // Unbuffered, so that a write the disk takes only in part shows here: a
    // buffered one that stops short (a full disk) would still be committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString().toStdString();
    errno = 0;
    const qint64 written = file.write(text.data(), static_cast<qint64>(text.size()));
    if (written != static_cast<qint64>(text.size())) {
        const int error = errno;
        std::string reason = "only " + std::to_string(std::max<qint64>(written, 0)) + " of " +
                             std::to_string(text.size()) + " bytes could be written";
        if (error != 0)
            reason += " (" + std::string(std::strerror(error)) + ")";
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString().toStdString();
    return std::nullopt;
}

bool clsEEprom::setFile(const std::filesystem::path& path) {
    auto fail = [&](const std::string& reason) {
        messages_.show("Calibration file not saved: " + path.string() + "\r\n" + reason,
                       MessageButtons::Ok);
        return false;
    };
    if (!layout_)
        return fail("there is no calibration to save");
    const Dates dates = heldDates();
    auto restoreDates = [&] { putBackDates(dates); };
    std::string text;
    try {
        CalFileWriter check;
        layout_->setFile(check);  // reads the record box first
        stampDates();
        CalFileWriter writer;
        layout_->setFile(writer);
        text = writer.text();
    } catch (const EepromError& e) {
        restoreDates();
        if (e.kind() == EepromError::Kind::NotSupported)
            return fail("a version-" + std::to_string(getEEpromVersion()) +
                        " image cannot be saved");
        return fail(e.what());
    }
    if (const auto failed = saveTextFile(path, text)) {
        restoreDates();
        return fail(*failed);
    }
    return true;
}

namespace {

// Reads the version line of a calibration file: only the evaluation card
// images, versions 2 to 5, have calibration files.
std::int16_t readFileVersion(CalFileReader& reader) {
    const float version = reader.singles("EEpromVersion", 1)[0];
    if (version == 1.0f)
        throw EepromError(
            EepromError::Kind::Conversion,
            reader.where(1) + ": version 1 (the system I/O card) has no calibration file");
    if (!(version >= 2.0f && version <= 5.0f) ||
        version != static_cast<float>(static_cast<int>(version)))
        throw EepromError(EepromError::Kind::Conversion,
                          reader.where(1) + ": " + formatSingle(version) +
                              " is not a calibration file version (2 to 5)");
    return static_cast<std::int16_t>(version);
}

// Tells that a calibration file was not loaded, and why; returns false.
bool fileNotLoaded(MessageBoxes& messages, const std::string& name, const std::string& reason) {
    std::string text = "Calibration file not loaded";
    if (!name.empty())
        text += ": " + name;
    messages.show(text + "\r\n" + reason, MessageButtons::Ok);
    return false;
}

}  // namespace

bool clsEEprom::getFile(const std::filesystem::path& path, EepromCallbackForm* callbackForm) {
    std::filesystem::path actual = path;
    const std::string text = path.generic_string();
    if (text.empty() || text == "CCMfiles\\default.txt" || text == "CCMfiles/default.txt")
        actual = defaultFile(shippedFilesFolder(files_.folder));
    const std::string name = actual.string();
    std::error_code ec;
    if (!std::filesystem::exists(actual, ec) && !ec)
        return fileNotLoaded(messages_, name, "the file does not exist");
    if (std::filesystem::is_directory(actual, ec))
        return fileNotLoaded(messages_, name, "this is a folder, not a file");
    std::ifstream in(actual, std::ios::binary);
    if (!in)
        return fileNotLoaded(messages_, name, "the file cannot be opened");
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return fileNotLoaded(messages_, name, "the file cannot be read");
    return getFileText(content.str(), callbackForm, name);
}

bool clsEEprom::getFileText(const std::string& content, EepromCallbackForm* callbackForm,
                            const std::string& name) {
    // The file is read whole into a layout of its own that replaces the
    // current one only when every line was read: a refused file changes
    // nothing (layout, version, text boxes).
    std::unique_ptr<EepromLayout> fresh;
    std::int16_t version = 0;
    try {
        CalFileReader reader(content);
        version = readFileVersion(reader);
        fresh = makeLayout(version);
        fresh->setEEpromVersion(version);
        fresh->getFile(reader);
    } catch (const EepromError& e) {
        return fileNotLoaded(messages_, name, e.what());
    }
    version_ = version;
    layout_ = std::move(fresh);
    if (callbackForm)
        callbackForm->setEEpromObjs();
    swallowVoid(__func__, [&] { need(layout_).setTB(); });
    return true;
}

std::optional<std::string> clsEEprom::fileText() {
    try {
        CalFileWriter writer;
        need(layout_).setFile(writer);
        return writer.text();
    } catch (const EepromError& e) {
        qCWarning(lcEeprom, "no calibration file text: %s", e.what());
        return std::nullopt;
    }
}

std::int16_t clsEEprom::getNrecords() const {
    return swallow(__func__, [&] { return need(layout_).getNrecords(); });
}
void clsEEprom::getTBlines(std::vector<std::int16_t>& lines) const {
    swallowVoid(__func__, [&] { need(layout_).getTBlines(lines); });
}
std::int16_t clsEEprom::getEEpromVersion() const {
    return swallow(__func__, [&] { return need(layout_).getEEpromVersion(); });
}
void clsEEprom::setEEpromVersion(std::int16_t version) {
    swallowVoid(__func__, [&] { need(layout_).setEEpromVersion(version); });
}
double clsEEprom::getExeRevDate() const {
    return swallow(__func__, [&] { return need(layout_).getExeRevDate(); });
}
void clsEEprom::setExeRevDate(double date) {
    swallowVoid(__func__, [&] { need(layout_).setExeRevDate(date); });
}
double clsEEprom::getDllRevDate() const {
    return swallow(__func__, [&] { return need(layout_).getDllRevDate(); });
}
void clsEEprom::setDllRevDate(double date) {
    swallowVoid(__func__, [&] { need(layout_).setDllRevDate(date); });
}
double clsEEprom::getEEpromDate() const {
    return swallow(__func__, [&] { return need(layout_).getEEpromDate(); });
}
void clsEEprom::setEEpromDate(double date) {
    swallowVoid(__func__, [&] { need(layout_).setEEpromDate(date); });
}
float clsEEprom::getCompensation(std::int16_t page) const {
    return swallow(__func__, [&] { return need(layout_).getCompensation(page); });
}
void clsEEprom::setCompensation(std::int16_t page, float value) {
    swallowVoid(__func__, [&] { need(layout_).setCompensation(page, value); });
}
float clsEEprom::getCardGain(std::int16_t page) const {
    return swallow(__func__, [&] { return need(layout_).getCardGain(page); });
}
void clsEEprom::setCardGain(std::int16_t page, float value) {
    swallowVoid(__func__, [&] { need(layout_).setCardGain(page, value); });
}
float clsEEprom::getRange(std::int16_t page, std::int16_t index) const {
    return swallow(__func__, [&] { return need(layout_).getRange(page, index); });
}
void clsEEprom::setRange(std::int16_t page, std::int16_t index, float value) {
    swallowVoid(__func__, [&] { need(layout_).setRange(page, index, value); });
}
float clsEEprom::getTransform(std::int16_t page, std::int16_t row, std::int16_t column) const {
    return swallow(__func__, [&] { return need(layout_).getTransform(page, row, column); });
}
void clsEEprom::setTransform(std::int16_t page, std::int16_t row, std::int16_t column,
                             float value) {
    swallowVoid(__func__, [&] { need(layout_).setTransform(page, row, column, value); });
}

void clsEEprom::setTB() {
    swallowVoid(__func__, [&] { need(layout_).setTB(); });
}

}  // namespace chroma
