#include "usJungoUsb.h"

#include <QCoreApplication>
#include <QThread>

#include "TransportLog.h"

namespace chroma::transport {

namespace {
constexpr std::uint32_t kInitOptions = 1;
}

usJungoUsb::usJungoUsb(SharedTransportState& shared, link::UsbLink& link, MessageBoxes& messages,
                       std::uint16_t vendorId)
    : shared_(shared), messages_(messages), wd_(link), vendorId_(vendorId) {}

usJungoUsb::~usJungoUsb() {
    close();
}

WdStatus usJungoUsb::checkStatus(WdStatus status) {
    if (status == WdStatus::Success)
        return status;
    const std::string text = wdStatusText(status);
    // Shown to the user once until the card works again; every one goes to the log.
    qCWarning(lcBulk, "bulk: status 0x%X %s%s", static_cast<unsigned>(status), text.c_str(),
              lastFailure_ == status ? " (told already)" : "");
    if (lastFailure_ != status)
        messages_.show(text, MessageButtons::Ok);
    lastFailure_ = status;
    if (text == "Device not found" || text == "Timeout expired")
        shared_.noDevice = true;
    return status;
}

void usJungoUsb::settle() const {
    if (settleMs_ > 0)
        QThread::msleep(static_cast<unsigned long>(settleMs_));
}

bool usJungoUsb::open() {
    const WdMatch match{vendorId_, link::kBulkProductId};
    WdEventTable events;
    events.attach = [this](WdDeviceHandle device, const WdInterfaceInfo& info) {
        device_ = device;
        interface_ = info;
        if (wd_.setInterface(device, info.interfaceNumber, info.alternateSetting) ==
            WdStatus::Success) {
            attached_ = true;
            return true;
        }
        return attached_;
    };
    events.detach = [this](WdDeviceHandle device) {
        device_ = device;
        attached_ = false;
        detached_ = true;
    };
    detached_ = false;
    // No matching device fails here at once; waiting for its attach would only
    // stall the program.
    if (checkStatus(wd_.init(driver_, match, events, kInitOptions, shared_.hwnd)) !=
        WdStatus::Success)
        return false;
    for (int i = 0; i < attachPolls_ && !attached_; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    WdInterfaceInfo info;
    if (checkStatus(wd_.getDeviceInfo(device_, info)) == WdStatus::Success) {
        open_ = true;
        ++openings_;
        lastFailure_.reset();
    }
    return open_;
}

void usJungoUsb::close() {
    if (!open_)
        return;
    checkStatus(wd_.resetDevice(device_, 0));
    wd_.uninit(driver_);
    driver_ = 0;
    open_ = false;
    attached_ = false;
}

void usJungoUsb::dropConnection() {
    qCInfo(lcBulk, "bulk: the card went away; its session ends");
    wd_.uninit(driver_);
    driver_ = 0;
    device_ = 0;
    open_ = false;
    attached_ = false;
    detached_ = false;
}

bool usJungoUsb::send(std::span<std::uint8_t> output) {
    std::uint32_t moved = 0;
    const WdStatus status = checkStatus(
        wd_.transfer(device_, link::kBulkOutEndpoint, output, moved, link::kBulkTimeoutMs));
    qCDebug(lcBulk, "bulk out: %s -> %s, %u of %zu bytes moved", qUtf8Printable(hexBytes(output)),
            wdStatusText(status).c_str(), static_cast<unsigned>(moved), output.size());
    settle();
    return status == WdStatus::Success;
}

bool usJungoUsb::receive(std::span<std::uint8_t> input) {
    std::uint32_t moved = 0;
    const WdStatus status = checkStatus(
        wd_.transfer(device_, link::kBulkInEndpoint, input, moved, link::kBulkTimeoutMs));
    qCDebug(lcBulk, "bulk in: %s -> %s, %u of %zu bytes",
            qUtf8Printable(hexBytes(input.first(std::min<std::size_t>(moved, input.size())))),
            wdStatusText(status).c_str(), static_cast<unsigned>(moved), input.size());
    settle();
    // An answer that is short or that the transfer failed on holds no value.
    // Byte 0 is not looked at: the card gives no meaning to it.
    return status == WdStatus::Success && moved == input.size();
}

std::int32_t usJungoUsb::transfer(std::int32_t kind, std::int32_t reg,
                                  std::vector<std::int32_t>& data) {
    if (shared_.noDevice) {
        // A card that timed out keeps its session, and may well be there: a
        // register transfer it never saw (taken by the emulator instead) may
        // have been part of a setting.
        if (open_ && kind >= kWriteByte && kind <= kReadWord)
            skippedWhileOpen_ = true;
        return kNoDevice;
    }
    if (kind < kWriteByte || kind > kSetAddress)
        return kTransferAck;
    if (kind == kSetAddress) {
        deviceAddress_ = static_cast<std::uint8_t>(reg & 0xFF);
        return kTransferAck;
    }
    if (!open_ && !open()) {
        // Whatever kept the card from opening (its text was shown, once)
        // keeps it from every later transfer too: answer no device rather than
        // try, until the driver control clears the flag for its next try.
        shared_.noDevice = true;
        return kNoDevice;
    }
    if (skippedWhileOpen_) {
        // The card is reached again after transfers it never saw: what was
        // set in its chips meanwhile went elsewhere.
        skippedWhileOpen_ = false;
        ++lostTransfers_;
    }
    if (data.empty())
        data.assign(1, 0);
    const auto r = static_cast<std::uint8_t>(reg & 0xFF);
    const auto d = deviceAddress_;
    const auto read = static_cast<std::uint8_t>(d + 1);
    const std::int32_t value = data[0];
    bool done = false;
    switch (kind) {
        case kWriteByte: {
            std::array<std::uint8_t, 4> out{0, d, r, static_cast<std::uint8_t>(value & 0xFF)};
            done = send(out);
            break;
        }
        case kWriteWord: {
            std::array<std::uint8_t, 5> out{0, d, r, static_cast<std::uint8_t>(value & 0xFF),
                                            static_cast<std::uint8_t>((value >> 8) & 0xFF)};
            done = send(out);
            break;
        }
        case kReadByte: {
            std::array<std::uint8_t, 3> out{1, read, r};
            std::array<std::uint8_t, 6> in{};
            // Nothing to read back when the request did not go out.
            done = send(out) && receive(in);
            if (done)
                data[0] = in[1];
            break;
        }
        case kReadWord: {
            std::array<std::uint8_t, 3> out{2, read, r};
            std::array<std::uint8_t, 7> in{};
            done = send(out) && receive(in);
            if (done)
                data[0] = in[1] + 256 * in[2];
            break;
        }
        default:
            break;
    }
    if (detached_)
        dropConnection();
    if (done) {
        lastFailure_.reset();
        return kTransferAck;
    }
    // A write may or may not have reached its register; a failed read may
    // have been the first half of a setting.
    ++lostTransfers_;
    return kTransferFailed;
}

}  // namespace chroma::transport
