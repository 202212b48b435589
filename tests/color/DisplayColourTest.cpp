// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include "DisplayColour.h"

using chroma::chromaToPatch;

TEST(DisplayColour, MatrixTimesVectorAddsTheOffset) {
    const chroma::Matrix34f m = {{{1, 2, 3, 10}, {0, 1, 0, -1}, {0, 0, 0, 0}}};
    EXPECT_EQ(chroma::matrixTimesVector(m, {1, 1, 1}), (chroma::Vector3f{16, 0, 0}));
}

TEST(DisplayColour, BrightestChannelIsExactly255) {
    const struct {
        float a, b;
        bool uv;
    } cases[] = {{0.3127f, 0.3290f, false}, {0.64f, 0.33f, false}, {0.30f, 0.60f, false},
                 {0.15f, 0.06f, false},     {0.45f, 0.41f, false}, {0.1978f, 0.3122f, true},
                 {0.25f, 0.35f, true}};
    for (const auto& c : cases) {
        const auto p = chromaToPatch(c.a, c.b, c.uv);
        ASSERT_TRUE(p) << c.a << "," << c.b;
        EXPECT_EQ(std::max({(*p)[0], (*p)[1], (*p)[2]}), 255.0f);
        for (float v : *p)
            EXPECT_GE(v, 0.0f);
    }
}

TEST(DisplayColour, KnownPatches) {
    auto white = *chromaToPatch(0.3127f, 0.3290f, false);
    for (float v : white)
        EXPECT_NEAR(v, 255.0f, 0.5f);
    // x = y = 0: both divisions fault, X = Y = Z = 50, a warm white
    auto warm = *chromaToPatch(0.0f, 0.0f, false);
    EXPECT_EQ(warm[0], 255.0f);
    EXPECT_LT(warm[2], warm[1]);
    // sRGB green primary: red and blue are negative before scaling, so 0
    auto green = *chromaToPatch(0.30f, 0.60f, false);
    EXPECT_EQ(green[1], 255.0f);
    EXPECT_LT(green[0], 10.0f);
    // the uv form of D65 gives the same patch as its xy form
    auto uv = *chromaToPatch(0.19783f, 0.31221f, true);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(uv[i], white[i], 0.1f);
}

TEST(DisplayColour, OutsideWhatXyzAllowsHasNoResult) {
    EXPECT_FALSE(chromaToPatch(0.7f, 0.5f, false));   // Z < 0
    EXPECT_FALSE(chromaToPatch(-0.1f, 0.3f, false));  // X < 0
}
