// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The versions of the USB libraries, as the About text names them.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "LibraryVersions.h"

using chroma::link::linkLibraryVersions;

// Each library is named with the version it reports at run time; on the
// build machine that is the version its development files came with.
TEST(LinkLibraryVersions, NameHidapiAndLibusbWithTheirVersions) {
    const std::string text = linkLibraryVersions();
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(hidapi \d+\.\d+\.\d+, libusb \d+\.\d+\.\d+)")))
        << text;
    EXPECT_EQ(text, std::string("hidapi ") + INSTALLED_HIDAPI_VERSION + ", libusb " +
                        INSTALLED_LIBUSB_VERSION);
}
