#pragma once
// The transport over the card's bulk form.

#include <cstdint>
#include <string>
#include <vector>

#include "Transfer.h"
#include "UsbTransport.h"
#include "usJungoUsb.h"

namespace chroma::transport {

class ucJungoUsb final : public UsbTransport {
  public:
    ucJungoUsb(SharedTransportState& shared, usJungoUsb& bulk) : shared_(shared), bulk_(bulk) {}
    // Releasing the transport closes the bulk connection.
    ~ucJungoUsb() override { bulk_.close(); }

    bool noUsb() const override { return shared_.noDevice; }
    void getUcCodeCaption(std::string& caption) const override { caption += "Jungo"; }
    void setHwnd(std::int32_t handle) override { shared_.hwnd = handle; }
    std::int32_t DllCallBack(std::int32_t kind, std::int32_t reg,
                             std::vector<std::int32_t>& data) override {
        return bulk_.transfer(kind, reg, data);
    }
    std::uint32_t setupLosses() const override { return bulk_.setupLosses(); }

    usJungoUsb& bulk() { return bulk_; }

  private:
    SharedTransportState& shared_;
    usJungoUsb& bulk_;
};

}  // namespace chroma::transport
