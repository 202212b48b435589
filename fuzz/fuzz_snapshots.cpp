// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The snapshots file: the kept file read at start and every imported CSV go
// through the same reader. A text is taken whole or refused whole with a
// message naming its line; a taken text, written again, reads back to the
// same snapshots (the written text is the same both times).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "Snapshots.h"

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = chroma::readSnapshotsCsv(text);
    if (const auto* error = std::get_if<chroma::SnapshotCsvError>(&read)) {
        if (error->line == 0)
            check(error->text == "the file is empty");
        else
            check(error->text.rfind("line " + std::to_string(error->line) + ": ", 0) == 0);
        return 0;
    }
    const auto& list = std::get<chroma::SnapshotList>(read);
    check(!list.reference || *list.reference < list.snapshots.size());
    const std::string written = chroma::snapshotsCsv(list);
    const auto again = chroma::readSnapshotsCsv(written);
    check(std::holds_alternative<chroma::SnapshotList>(again));
    const auto& back = std::get<chroma::SnapshotList>(again);
    check(back.snapshots.size() == list.snapshots.size());
    check(back.reference == list.reference);
    check(chroma::snapshotsCsv(back) == written);
    return 0;
}
