// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The reference meter's readings: its CSV file and the references typed by
// hand go through readers that take a text whole or refuse it whole with a
// one-line message. What they take is a set of distinct, named lights with
// finite X, Y, Z, Y above 0 and neither X nor Z below 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "Accuracy.h"

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

void checkImport(const chroma::ReferenceImport& r) {
    if (!r.error.empty()) {
        check(r.rows.empty());
        check(r.error.find('\n') == std::string::npos);
        return;
    }
    check(!r.rows.empty());
    std::set<std::string> names;
    for (const chroma::ReferenceRow& row : r.rows) {
        check(!row.light.empty());
        check(names.insert(row.light).second);
        const chroma::Xyz& x = row.reference;
        check(std::isfinite(x.X) && std::isfinite(x.Y) && std::isfinite(x.Z));
        check(x.Y > 0.0 && x.X >= 0.0 && x.Z >= 0.0);
        // a light compared with itself has no error
        if (const auto e = chroma::accuracyErrors(x, x))
            check(e->duvPrime == 0.0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkImport(chroma::parseReferenceCsv(text));
    checkImport(chroma::parseTypedReferences(text));
    return 0;
}
