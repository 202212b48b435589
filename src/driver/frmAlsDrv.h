// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The hidden host window of the driver control. It is loaded at start and
// never shown; it carries the device panel ucALSusb1, which owns the one
// driver control (ucALSusb1().control()).

#include <QWidget>
#include <cstdint>

#include "ucALSusb.h"

namespace chroma {

class frmAlsDrv final : public QWidget {
  public:
    explicit frmAlsDrv(DriverPlatform platform, QWidget* parent = nullptr);

    ucALSusb& ucALSusb1() { return *control_; }

    // Set to 1 by the command line's -wa option; read by nothing else.
    std::int32_t enableInvert = 0;

  private:
    ucALSusb* control_;
};

}  // namespace chroma
