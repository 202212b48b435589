// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The surface of the HID, bulk and emulation transports: they share the
// no-device flag and the window handle of one driver control, and hand each
// transfer to the module that carries it.

#include <cstdint>
#include <string>
#include <vector>

#include "RegisterTransport.h"
#include "Transfer.h"
#include "UsbTransport.h"

namespace chroma::transport {

class SharedStateTransport : public UsbTransport {
  public:
    bool noUsb() const override { return shared_.noDevice; }
    void getUcCodeCaption(std::string& caption) const override { caption += caption_; }
    void setHwnd(std::int32_t handle) override { shared_.hwnd = handle; }
    std::int32_t DllCallBack(std::int32_t kind, std::int32_t reg,
                             std::vector<std::int32_t>& data) override {
        return carrier_.transfer(kind, reg, data);
    }

  protected:
    // carrier may be a member of the derived class not yet built: it is only
    // kept here, not used, until the first transfer.
    SharedStateTransport(SharedTransportState& shared, RegisterTransport& carrier,
                         const char* caption)
        : shared_(shared), carrier_(carrier), caption_(caption) {}

    SharedTransportState& shared_;

  private:
    RegisterTransport& carrier_;
    const char* caption_;
};

}  // namespace chroma::transport
