// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The comma-separated fields of one CSV line, empty ones included; a field
// in double quotes may hold commas, and "" stands for a quote in it.

#include <string>
#include <vector>

namespace chroma::test {

inline std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> result;
    std::string field;
    bool quoted = false;
    for (std::string::size_type i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            result.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    result.push_back(field);
    return result;
}

}  // namespace chroma::test
