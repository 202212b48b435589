// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The transport over the card's bulk form.

#include <cstdint>
#include <string>
#include <vector>

#include "SharedStateTransport.h"
#include "Transfer.h"
#include "usJungoUsb.h"

namespace chroma::transport {

// The caption is "Jungo"; transfers go to the bulk connection.
class ucJungoUsb final : public SharedStateTransport {
  public:
    ucJungoUsb(SharedTransportState& shared, usJungoUsb& bulk)
        : SharedStateTransport(shared, bulk, "Jungo"), bulk_(bulk) {}
    // Releasing the transport closes the bulk connection.
    ~ucJungoUsb() override { bulk_.close(); }

    std::uint32_t setupLosses() const override { return bulk_.setupLosses(); }

    usJungoUsb& bulk() { return bulk_; }

  private:
    usJungoUsb& bulk_;
};

}  // namespace chroma::transport
