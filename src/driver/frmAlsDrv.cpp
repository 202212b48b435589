// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "frmAlsDrv.h"

namespace chroma {

frmAlsDrv::frmAlsDrv(DriverPlatform platform, QWidget* parent)
    : QWidget(parent), control_(new ucALSusb(std::move(platform), this)) {
    setObjectName(QStringLiteral("frmAlsDrv"));
    control_->setObjectName(QStringLiteral("ucALSusb1"));
}

}  // namespace chroma
