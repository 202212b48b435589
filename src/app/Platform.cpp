#include "Platform.h"

#include <sys/utsname.h>

#include <charconv>

#include "OleDate.h"

namespace chroma {

std::int16_t osVersionClass(const std::string& release) {
    int major = 0;
    auto res = std::from_chars(release.data(), release.data() + release.size(), major);
    if (res.ec != std::errc{} || res.ptr == release.data())
        return 0;
    return major >= 6 ? 64 : 32;
}

std::int16_t probeOsVersion() {
    struct utsname info {};
    if (::uname(&info) != 0)
        return 0;
    return osVersionClass(info.release);
}

double programFileDate(const std::filesystem::path& programFolder, const std::string& name) {
    const std::filesystem::path candidates[] = {
        programFolder / name,
        programFolder / ".." / ".." / "output" / "Debug" / "bin" / name,
    };
    for (const auto& path : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            if (auto date = fileOleDate(path))
                return *date;
    }
    return 0.0;
}

}  // namespace chroma
