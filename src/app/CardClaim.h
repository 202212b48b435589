// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// One card, one copy of the program. Two copies that both open the card
// would interleave their reports and read each other's replies, so a copy
// takes a lock file named by the card's identity before it opens the card,
// and a card held by another copy is told once, with that copy's process,
// and left alone (the copy goes on as with no card, and takes the card when
// it is free again and asked for once more).
//
// The card's identity is what the USB library opens it by: the HID form's
// device path (its place on the bus), the bulk form's vendor and product
// identifiers (the bulk link opens the first such card). The lock files are
// QLockFiles in the user's runtime folder; a copy that ended without
// unlocking (killed, crashed) leaves a lock whose process is gone, which the
// next copy takes over.
//
// The simulated card is not claimed: each copy started with --simulate makes
// its own card inside its own process, so two such copies never share one.

#include <QLockFile>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "HidLink.h"
#include "UsbLink.h"

namespace chroma {

class MessageBoxes;

class CardLocks {
  public:
    // folder: where the lock files go; empty: the user's runtime folder (or
    // the temporary folder when there is none).
    explicit CardLocks(MessageBoxes& messages, QString folder = {});
    ~CardLocks();
    CardLocks(const CardLocks&) = delete;
    CardLocks& operator=(const CardLocks&) = delete;

    // Takes the card for this copy (true also when this copy holds it
    // already); false when another copy holds it, which is told the first
    // time for each card. shown names the card in the message.
    bool take(const std::string& identity, const std::string& shown);
    void release(const std::string& identity);

    // The lock file of a card.
    QString lockFile(const std::string& identity) const;

  private:
    MessageBoxes& messages_;
    QString folder_;
    std::map<std::string, std::unique_ptr<QLockFile>> held_;
    std::set<std::string> told_;
};

// The HID link with each device claimed before it is opened.
class ClaimedHidLink final : public link::HidLink {
  public:
    ClaimedHidLink(link::HidLink& link, CardLocks& locks) : link_(link), locks_(locks) {}
    ~ClaimedHidLink() override;

    std::vector<std::string> enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        return link_.enumerate(vendorId, productId);
    }
    bool open(const std::string& path) override;
    bool isOpen() const override { return link_.isOpen(); }
    int write(std::span<const std::uint8_t> report) override { return link_.write(report); }
    int read(std::span<std::uint8_t> buffer, int timeoutMs) override {
        return link_.read(buffer, timeoutMs);
    }
    void close() override;

  private:
    link::HidLink& link_;
    CardLocks& locks_;
    std::string held_;  // the identity of the open device, or empty
};

// The bulk link with the card claimed before it is opened.
class ClaimedUsbLink final : public link::UsbLink {
  public:
    ClaimedUsbLink(link::UsbLink& link, CardLocks& locks) : link_(link), locks_(locks) {}
    ~ClaimedUsbLink() override;

    bool find(std::uint16_t vendorId, std::uint16_t productId) override {
        return link_.find(vendorId, productId);
    }
    link::UsbStatus open(std::uint16_t vendorId, std::uint16_t productId) override;
    bool isOpen() const override { return link_.isOpen(); }
    link::UsbStatus bulkTransfer(std::uint8_t endpoint, std::span<std::uint8_t> data,
                                 int& transferred, unsigned timeoutMs) override {
        return link_.bulkTransfer(endpoint, data, transferred, timeoutMs);
    }
    link::UsbStatus reset() override { return link_.reset(); }
    void close() override;

  private:
    link::UsbLink& link_;
    CardLocks& locks_;
    std::string held_;
};

}  // namespace chroma
