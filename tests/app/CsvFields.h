#pragma once
// The comma-separated fields of one CSV line, empty ones included.

#include <string>
#include <vector>

namespace chroma::test {

inline std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> result;
    std::string::size_type from = 0;
    for (;;) {
        const auto comma = line.find(',', from);
        result.push_back(line.substr(from, comma - from));
        if (comma == std::string::npos)
            return result;
        from = comma + 1;
    }
}

}  // namespace chroma::test
