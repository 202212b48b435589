// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "usJungoUsb.h"

#include <QCoreApplication>
#include <QThread>

#include "TransportLog.h"

namespace chroma::transport {

namespace {
constexpr std::uint32_t kInitOptions = 1;

// What a status of a bulk transfer on an open session means for the transfer.
Fault transferFault(WdStatus status) {
    switch (status) {
        case WdStatus::Success:
            return Fault::None;
        case WdStatus::DeviceNotFound:  // it was there when the session opened
            return Fault::Gone;
        case WdStatus::TimeoutExpired:
            return Fault::Timeout;
        case WdStatus::Stall:
            return Fault::Refused;
        case WdStatus::Overflow:  // more came than the message holds
            return Fault::Garbled;
        case WdStatus::InvalidParameter:
        case WdStatus::InvalidHandle:
            return Fault::BadArgument;
        case WdStatus::Busy:
        case WdStatus::AccessDenied:
        case WdStatus::IoError:
        case WdStatus::OperationFailed:
            break;
    }
    return Fault::LinkFailed;
}
}  // namespace

usJungoUsb::usJungoUsb(SharedTransportState& shared, link::UsbLink& link, MessageBoxes& messages,
                       std::uint16_t vendorId)
    : RegisterTransport(&lcBulk),
      shared_(shared),
      messages_(messages),
      wd_(link),
      vendorId_(vendorId) {}

usJungoUsb::~usJungoUsb() {
    close();
}

WdStatus usJungoUsb::checkStatus(WdStatus status) {
    if (status == WdStatus::Success)
        return status;
    const std::string text = wdStatusText(status);
    // The card has gone, or does not answer: later transfers go without it
    // until the driver control tries it again. That the card is not there is
    // told once, whichever transport told it.
    const bool absent = status == WdStatus::DeviceNotFound || status == WdStatus::TimeoutExpired;
    const bool told = absent ? shared_.absenceTold : lastFailure_ == status;
    // Shown to the user once until the transfer it failed on works again;
    // every one goes to the log.
    qCWarning(lcBulk, "bulk: status 0x%X %s%s", static_cast<unsigned>(status), text.c_str(),
              told ? " (told already)" : "");
    if (!told) {
        messages_.show(text, MessageButtons::Ok);
        failedOn_ = current_;
    }
    lastFailure_ = status;
    if (absent) {
        shared_.noDevice = true;
        shared_.absenceTold = true;
    }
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
        lastFailure_.reset();  // a new session: its failures are news
        failedOn_.reset();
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

Fault usJungoUsb::send(std::span<std::uint8_t> output) {
    std::uint32_t moved = 0;
    const WdStatus status = checkStatus(
        wd_.transfer(device_, link::kBulkOutEndpoint, output, moved, link::kBulkTimeoutMs));
    qCDebug(lcBulk, "bulk out: %s -> %s, %u of %zu bytes moved", qUtf8Printable(hexBytes(output)),
            wdStatusText(status).c_str(), static_cast<unsigned>(moved), output.size());
    settle();
    return transferFault(status);
}

Fault usJungoUsb::receive(std::span<std::uint8_t> input) {
    std::uint32_t moved = 0;
    const WdStatus status = checkStatus(
        wd_.transfer(device_, link::kBulkInEndpoint, input, moved, link::kBulkTimeoutMs));
    qCDebug(lcBulk, "bulk in: %s -> %s, %u of %zu bytes",
            qUtf8Printable(hexBytes(input.first(std::min<std::size_t>(moved, input.size())))),
            wdStatusText(status).c_str(), static_cast<unsigned>(moved), input.size());
    settle();
    // An answer that is short or that the transfer failed on holds no value.
    // Byte 0 is not looked at: the card gives no meaning to it.
    if (status == WdStatus::Success && moved != input.size())
        return Fault::Garbled;
    return transferFault(status);
}

Fault usJungoUsb::reach(std::int32_t kind) {
    const bool registerKind = kind >= kWriteByte && kind <= kReadWord;
    if (shared_.noDevice) {
        // A card that timed out keeps its session, and may well be there: a
        // register transfer it never saw (taken by the emulator instead) may
        // have been part of a setting.
        if (open_ && registerKind)
            skippedWhileOpen_ = true;
        return Fault::NoDevice;
    }
    if (!registerKind)
        return Fault::None;
    if (!open_ && !open()) {
        // Whatever kept the card from opening (its text was shown, once)
        // keeps it from every later transfer too: answer no device rather than
        // try, until the driver control clears the flag for its next try.
        shared_.noDevice = true;
        return Fault::NoDevice;
    }
    if (skippedWhileOpen_) {
        // The card is reached again after transfers it never saw: what was
        // set in its chips meanwhile went elsewhere.
        skippedWhileOpen_ = false;
        ++lostTransfers_;
    }
    return Fault::None;
}

Fault usJungoUsb::tellAddress(std::int32_t& /*value*/) {
    return Fault::NotSupported;
}

Fault usJungoUsb::finish(Fault fault) {
    if (detached_)
        dropConnection();
    if (fault == Fault::None) {
        shared_.absenceTold = false;
        // A card that answers is there again. But a card that refuses one
        // message may well take others (a probe's read between two refused
        // writes): a refusal told is forgotten when the message it was told
        // on goes through.
        const bool absence =
            lastFailure_ == WdStatus::DeviceNotFound || lastFailure_ == WdStatus::TimeoutExpired;
        if (absence || !failedOn_ || *failedOn_ == current_) {
            lastFailure_.reset();
            failedOn_.reset();
        }
        return fault;
    }
    // A write may or may not have reached its register; a failed read may
    // have been the first half of a setting.
    ++lostTransfers_;
    return fault;
}

Fault usJungoUsb::writeRegister(Width width, std::uint8_t reg, std::uint16_t value) {
    const std::uint8_t d = deviceAddress();
    std::array<std::uint8_t, 5> out{0, d, reg, static_cast<std::uint8_t>(value & 0xFF),
                                    static_cast<std::uint8_t>((value >> 8) & 0xFF)};
    current_ = Message{out[0], d, reg};
    const Fault fault = finish(send(std::span(out).first(width == Width::Byte ? 4 : 5)));
    current_.reset();
    return fault;
}

Fault usJungoUsb::readRegister(Width width, std::uint8_t reg, std::int32_t& value) {
    // Byte 0 asks for that many bytes back; the input is that many plus 5.
    const std::uint8_t count = width == Width::Byte ? 1 : 2;
    std::array<std::uint8_t, 3> out{count, static_cast<std::uint8_t>(deviceAddress() + 1), reg};
    std::array<std::uint8_t, 7> in{};
    current_ = Message{count, deviceAddress(), reg};
    // Nothing to read back when the request did not go out.
    Fault fault = send(out);
    if (fault == Fault::None)
        fault = receive(std::span(in).first(count + 5u));
    if (fault == Fault::None)
        value = width == Width::Byte ? in[1] : in[1] + 256 * in[2];
    fault = finish(fault);
    current_.reset();
    return fault;
}

}  // namespace chroma::transport
