// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The characterisation plan: any text gives a plan or a refusal naming its
// line, never both, and a plan's steps are within the grammar's bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Plan.h"

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace chroma::report;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PlanParse p = parsePlan(text);
    if (!p.error.empty()) {
        check(p.steps.empty());
        check(p.error.rfind("line ", 0) == 0);
        check(p.error.find('\n') == std::string::npos);
        return 0;
    }
    check(p.steps.size() <= static_cast<std::size_t>(kMaxPlanSteps));
    for (const PlanStep& s : p.steps) {
        check(s.range >= 0 && s.range <= 2 && s.speed >= 0 && s.speed <= 5);
        check(!s.ir || (*s.ir >= 0 && *s.ir <= 127));
        check(s.maxReadings >= 1 && s.maxReadings <= 10000);
        check(s.study == Study::Dark ? s.light.empty() && s.lux == 0.0
                                     : !s.light.empty() && s.lux > 0.0 && s.lux <= 1e6);
        check(std::isfinite(s.lux));
        check(!stepText(s).empty());
    }
    return 0;
}
