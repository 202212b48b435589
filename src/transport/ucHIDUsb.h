#pragma once
// The transport over the card's HID form.

#include <cstdint>
#include <string>
#include <vector>

#include "HidLink.h"
#include "MessageBoxes.h"
#include "Transfer.h"
#include "UsbTransport.h"
#include "modHID.h"
#include "modHIDusb.h"

namespace chroma::transport {

class usJungoUsb;

class ucHIDUsb final : public UsbTransport {
  public:
    // Creating the transport clears the shared no-device flag. When a bulk
    // connection is given, releasing the transport closes it.
    ucHIDUsb(SharedTransportState& shared, link::HidLink& link, MessageBoxes& messages,
             usJungoUsb* bulk = nullptr);
    ~ucHIDUsb() override;

    bool noUsb() const override { return shared_.noDevice; }
    void getUcCodeCaption(std::string& caption) const override { caption += "HID"; }
    void setHwnd(std::int32_t handle) override { shared_.hwnd = handle; }
    std::int32_t DllCallBack(std::int32_t kind, std::int32_t reg,
                             std::vector<std::int32_t>& data) override {
        return usb_.DllCallBack(kind, reg, data);
    }
    std::uint32_t setupLosses() const override { return usb_.setupLosses(); }

    // Report exchange (discovery, flush, await reply) and the register and page
    // operations, for the in-program sensor driver and the driver control.
    modHID& hid() { return hid_; }
    modHIDusb& usb() { return usb_; }

  private:
    SharedTransportState& shared_;
    modHID hid_;
    modHIDusb usb_;
    usJungoUsb* bulk_;
};

}  // namespace chroma::transport
