// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The versions of the USB libraries behind the link seams, as the libraries
// themselves report them at run time: "hidapi 0.13.1, libusb 1.0.26".

#include <string>

namespace chroma::link {

std::string linkLibraryVersions();

}  // namespace chroma::link
