#include "clsEEprom.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "EepromError.h"
#include "OleDate.h"

namespace chroma {

namespace {

// Runs an accessor with its errors swallowed: a getter that cannot answer
// gives 0, a setter that cannot store changes nothing.
template <typename F>
auto swallow(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const EepromError&) {
        return decltype(f()){};
    }
}

template <typename F>
void swallowVoid(F&& f) {
    try {
        f();
    } catch (const EepromError&) {
    }
}

EepromLayout& need(const std::unique_ptr<EepromLayout>& layout) {
    if (!layout)
        throw EepromError(EepromError::Kind::NotSupported, "no layout");
    return *layout;
}

}  // namespace

clsEEprom::clsEEprom(MessageBoxes& messages, ProgramFiles files)
    : messages_(messages), files_(std::move(files)) {}

void clsEEprom::setAlsDrv(PageBus* driver) {
    driver_ = driver;
}

void clsEEprom::setI2c(std::int32_t address) {
    if (address == 0 || address == 0xA0 || address == 0xA2 || address == 0xA4) {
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
    swallowVoid([&] { need(layout_).setTBobj(textBox, index); });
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
    return swallow([&] {
        need(layout_).setEEpromVersion(version);
        return need(layout_).getNrecords();
    });
}

void clsEEprom::setI2c2ByteAddr(bool oneByte) {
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
    if (driver_->readI2cPage(0, image_, byteAddressing_, -1) < 0)
        throw EepromError(EepromError::Kind::Bus, "readI2cPage failed");
}

void clsEEprom::writePage() {
    if (!driver_)
        throw EepromError(EepromError::Kind::Bus, "no driver");
    if (driver_->setI2cAddr(address_ & 0xFF) < 0)
        throw EepromError(EepromError::Kind::Bus, "setI2cAddr failed");
    if (driver_->writeI2cPage(0, image_, byteAddressing_, -1) < 0)
        throw EepromError(EepromError::Kind::Bus, "writeI2cPage failed");
}

void clsEEprom::getEEprom(EepromCallbackForm* callbackForm) {
    cardRead_ = false;
    try {
        if (address_ > 0) {
            image_.assign(2, 0);
            readPage();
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
            readPage();
            if (fresh) {
                fresh->setEEpromVersion(version_);
                layout_ = std::move(fresh);
            }
            need(layout_).getEEprom(image_, 0);
            cardRead_ = true;
        }
        if (callbackForm)
            callbackForm->setEEpromObjs();
        need(layout_).setTB();
    } catch (const EepromError&) {
        // ends silently; whatever was decoded so far stays
    }
}

void clsEEprom::setEEprom() {
    if (address_ < 1)
        return;
    stampDates();
    size_ = need(layout_).getSize();
    image_.assign(static_cast<std::size_t>(size_ > 0 ? size_ : 0), 0);
    need(layout_).setEEprom(image_);
    writePage();
}

double clsEEprom::fileRevDate(const std::string& name) const {
    return programFileDate(files_.folder, name);
}

void clsEEprom::stampDates() {
    setExeRevDate(fileRevDate(files_.executableName));
    setDllRevDate(fileRevDate(files_.driverLibraryName));
    setEEpromDate(nowOleDate());
}

std::filesystem::path clsEEprom::defaultFile(const std::filesystem::path& programFolder) {
    return programFolder / "CCMfiles" / "default.txt";
}

bool clsEEprom::setFile(const std::filesystem::path& path) {
    std::filesystem::path temp;
    try {
        CalFileWriter writer;
        stampDates();
        need(layout_).setFile(writer);

        // Write beside the target and rename over it only when complete.
        temp = path;
        temp += ".saving";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            if (!out)
                throw EepromError(EepromError::Kind::File, "cannot create file");
            out << writer.text();
            out.flush();
            if (!out)
                throw EepromError(EepromError::Kind::File, "cannot write file");
        }
        std::error_code ec;
        std::filesystem::rename(temp, path, ec);
        if (ec)
            throw EepromError(EepromError::Kind::File, "cannot replace file");
        return true;
    } catch (const EepromError&) {
        if (!temp.empty()) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
        }
        return false;
    }
}

bool clsEEprom::getFile(const std::filesystem::path& path, EepromCallbackForm* callbackForm) {
    std::filesystem::path actual = path;
    const std::string text = path.generic_string();
    if (text.empty() || text == "CCMfiles\\default.txt" || text == "CCMfiles/default.txt")
        actual = defaultFile(files_.folder);
    std::ifstream in(actual, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    if (!in.good() && !in.eof())
        return false;
    return getFileText(content.str(), callbackForm);
}

bool clsEEprom::getFileText(const std::string& content, EepromCallbackForm* callbackForm) {
    try {
        CalFileReader reader(content);
        reader.readString();  // "EEpromVersion"
        const std::int16_t version = reader.readInt16();
        // A known version's file is read whole into a layout of its own that
        // replaces the current one only when every record was read: a file
        // that stops or holds an unreadable item changes nothing.
        if (std::unique_ptr<EepromLayout> fresh = makeLayout(version)) {
            fresh->setEEpromVersion(version);
            fresh->getFile(reader);
            version_ = version;
            layout_ = std::move(fresh);
            if (callbackForm)
                callbackForm->setEEpromObjs();
            need(layout_).setTB();
            return true;
        }
        version_ = version;
        newEEprom(version_);
        if (callbackForm)
            callbackForm->setEEpromObjs();
        need(layout_).getFile(reader);
        return true;
    } catch (const EepromError&) {
        return false;
    }
}

std::optional<std::string> clsEEprom::fileText() {
    try {
        CalFileWriter writer;
        need(layout_).setFile(writer);
        return writer.text();
    } catch (const EepromError&) {
        return std::nullopt;
    }
}

std::int16_t clsEEprom::getNrecords() const {
    return swallow([&] { return need(layout_).getNrecords(); });
}
void clsEEprom::getTBlines(std::vector<std::int16_t>& lines) const {
    swallowVoid([&] { need(layout_).getTBlines(lines); });
}
std::int16_t clsEEprom::getEEpromVersion() const {
    return swallow([&] { return need(layout_).getEEpromVersion(); });
}
void clsEEprom::setEEpromVersion(std::int16_t version) {
    swallowVoid([&] { need(layout_).setEEpromVersion(version); });
}
double clsEEprom::getExeRevDate() const {
    return swallow([&] { return need(layout_).getExeRevDate(); });
}
void clsEEprom::setExeRevDate(double date) {
    swallowVoid([&] { need(layout_).setExeRevDate(date); });
}
double clsEEprom::getDllRevDate() const {
    return swallow([&] { return need(layout_).getDllRevDate(); });
}
void clsEEprom::setDllRevDate(double date) {
    swallowVoid([&] { need(layout_).setDllRevDate(date); });
}
double clsEEprom::getEEpromDate() const {
    return swallow([&] { return need(layout_).getEEpromDate(); });
}
void clsEEprom::setEEpromDate(double date) {
    swallowVoid([&] { need(layout_).setEEpromDate(date); });
}
float clsEEprom::getCompensation(std::int16_t page) const {
    return swallow([&] { return need(layout_).getCompensation(page); });
}
void clsEEprom::setCompensation(std::int16_t page, float value) {
    swallowVoid([&] { need(layout_).setCompensation(page, value); });
}
float clsEEprom::getCardGain(std::int16_t page) const {
    return swallow([&] { return need(layout_).getCardGain(page); });
}
void clsEEprom::setCardGain(std::int16_t page, float value) {
    swallowVoid([&] { need(layout_).setCardGain(page, value); });
}
float clsEEprom::getRange(std::int16_t page, std::int16_t index) const {
    return swallow([&] { return need(layout_).getRange(page, index); });
}
void clsEEprom::setRange(std::int16_t page, std::int16_t index, float value) {
    swallowVoid([&] { need(layout_).setRange(page, index, value); });
}
float clsEEprom::getTransform(std::int16_t page, std::int16_t row, std::int16_t column) const {
    return swallow([&] { return need(layout_).getTransform(page, row, column); });
}
void clsEEprom::setTransform(std::int16_t page, std::int16_t row, std::int16_t column,
                             float value) {
    swallowVoid([&] { need(layout_).setTransform(page, row, column, value); });
}

}  // namespace chroma
