// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The other texts that come from outside: emulator sample files, the phone
// shell's answers and the light specifications of the simulated card.
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ADBUsb.h"
#include "Light.h"
#include "ucEmuUsb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto samples = chroma::transport::parseSampleText(text);
    if (samples.error.empty())
        for (double v : samples.values)
            if (!std::isfinite(v))
                std::abort();  // only finite samples are accepted

    const QString answer = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    chroma::transport::parseByteAnswer(answer);
    chroma::transport::parseWordAnswer(answer);

    const auto light = chroma::sim::parseLight(text);
    if (light.light) {
        const auto xyz = chroma::sim::lightXyz(*light.light);
        if (!std::isfinite(xyz.X) || !std::isfinite(xyz.Y) || !std::isfinite(xyz.Z))
            std::abort();
    }
    return 0;
}
