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

}  // namespace chroma
