#include "TextEntry.h"

#include <algorithm>

namespace chroma {

std::int16_t cutAtReturn(std::string& text) {
    const auto pos = text.find('\r');
    if (pos == std::string::npos)
        return 0;
    text.resize(pos);
    return static_cast<std::int16_t>(std::min<std::size_t>(pos + 1, 32767));
}

std::string shownInMessage(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::string out(text.substr(0, kShown));
    if (text.size() > kShown) {
        // back to the start of the character the cut went into
        std::size_t end = out.size();
        while (end > 0 && (static_cast<unsigned char>(out[end - 1]) & 0xC0) == 0x80)
            --end;
        if (end > 0 && static_cast<unsigned char>(out[end - 1]) >= 0xC0) {
            const auto lead = static_cast<unsigned char>(out[end - 1]);
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (out.size() - (end - 1) < length)
                out.resize(end - 1);
        }
        out += "...";
    }
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = '?';
    }
    return out;
}

}  // namespace chroma
