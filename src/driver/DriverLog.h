// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The driver layer's logging category, chroma.driver: the driver control's
// choice of transport and the errors it counts as a miss.

#include <QLoggingCategory>

namespace chroma {

Q_DECLARE_LOGGING_CATEGORY(lcDriver)

}  // namespace chroma
