// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The driver layers' state for one program (or one test): the bus routine,
// the register-driver library, the emulator's chip model and the facade's
// driver. While a session lives its parts are the ones in force, so the free
// functions (transport::programBus, the alscore c… functions, the alsemu
// functions, the als… facade) reach them; when it goes, what was in force
// before comes back. Make it before the driver control and let it outlive it.

#include "BusRoutine.h"
#include "als.h"
#include "alscore.h"
#include "alsemu.h"

namespace chroma::driver {

struct DriverSession {
    DriverSession() = default;
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;

    transport::BusRoutine bus;
    alscore::Library library;
    alsemu::ChipModel chipModel;
    als::Facade facade;

  private:
    transport::BusRoutine::Installed busInstalled_{bus};
    alscore::Library::Installed libraryInstalled_{library};
    alsemu::ChipModel::Installed chipModelInstalled_{chipModel};
    als::Facade::Installed facadeInstalled_{facade};
};

}  // namespace chroma::driver
