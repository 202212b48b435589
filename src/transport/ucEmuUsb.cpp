#include "ucEmuUsb.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace chroma::transport {

namespace {

std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::optional<double> parseNumber(const std::string& item) {
    if (item.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(item.c_str(), &end);
    if (end != item.c_str() + item.size() || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

SampleFile readSampleFile(const std::string& path) {
    SampleFile result;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = "File not found: " + path;
        return result;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // A blank line holds no item; so does a final line break.
        if (trimBlanks(line).empty())
            continue;
        std::stringstream items(line);
        std::string item;
        while (std::getline(items, item, ',')) {
            const std::string text = trimBlanks(item);
            const std::optional<double> value = parseNumber(text);
            if (!value) {
                result.values.clear();
                result.error =
                    "Not a number in line " + std::to_string(lineNumber) + ": \"" + text + "\"";
                return result;
            }
            result.values.push_back(*value);
        }
        // "1, 2," leaves an empty item after the last comma.
        if (!line.empty() && trimBlanks(line).back() == ',') {
            result.values.clear();
            result.error = "Not a number in line " + std::to_string(lineNumber) + ": \"\"";
            return result;
        }
    }
    return result;
}

ucEmuUsb::ucEmuUsb(SharedTransportState& shared, usJungoUsb& bulk, EmulatorLibrary emulator)
    : shared_(shared), bulk_(bulk), emulator_(emulator) {
    shared_.noDevice = true;
}

void ucEmuUsb::setDecimation(std::int32_t value) {
    if (value != 0 && value < static_cast<std::int32_t>(samples_.size()))
        decimation_ = value;
}

std::int32_t ucEmuUsb::setDevice(std::int32_t value) {
    return emulator_.setDevice != nullptr ? emulator_.setDevice(value) : -1;
}

std::optional<std::string> ucEmuUsb::setDataFile(const std::string& path) {
    SampleFile file = readSampleFile(path);
    if (!file.error.empty())
        return file.error;
    samples_ = std::move(file.values);
    if (emulator_.setData != nullptr)
        emulator_.setData(static_cast<std::int32_t>(samples_.size()), samples_.data());
    return std::nullopt;
}

}  // namespace chroma::transport
