// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The card's HID reports encoded byte for byte as the card's report layout
// gives them: the report ID 1 in byte 0, the command in byte 1, every byte
// not listed 0; and what a reply carries.
#include "HidCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace chroma::transport {
namespace {

// A whole report: the listed bytes from byte 0 on, the rest 0.
hid::Report report(std::initializer_list<std::uint8_t> from0) {
    hid::Report r{};
    std::copy(from0.begin(), from0.end(), r.begin());
    return r;
}

TEST(HidCommands, EachMicrocontrollerCommandIsItsReport) {
    hid::Report r;
    r.fill(0xEE);  // whatever the buffer held before
    hid::encodeClockQuery(r);
    EXPECT_EQ(r, report({1, 5, 1}));
    hid::encodeClockDivider(r, 20);
    EXPECT_EQ(r, report({1, 5, 0, 20}));
    hid::encodePortRead(r);
    EXPECT_EQ(r, report({1, 3, 1, 0}));
    const struct {
        int port;
        std::uint8_t command;
    } ports[] = {{0, 1}, {1, 2}, {2, 3}};
    for (const auto& p : ports) {
        ASSERT_TRUE(hid::encodePortWrite(r, p.port, 0x80));
        EXPECT_EQ(r, report({1, p.command, 0, 0x80})) << p.port;
    }
    // No fourth port: nothing is encoded.
    const hid::Report before = r;
    EXPECT_FALSE(hid::encodePortWrite(r, 3, 1));
    EXPECT_FALSE(hid::encodePortWrite(r, -1, 1));
    EXPECT_EQ(r, before);
}

TEST(HidCommands, AnI2cWriteCarriesWhatFitsAfterItsAddress) {
    hid::Report r;
    const std::uint8_t address[] = {0x01, 0x20};  // two address bytes, high first
    const std::uint8_t data[] = {0xAA, 0xBB, 0xCC};
    EXPECT_EQ(hid::encodeI2cWrite(r, 0xA4, address, data), 3u);
    EXPECT_EQ(r, report({1, 6, 0xA4, 3, 2, 0x01, 0x20, 0xAA, 0xBB, 0xCC}));

    // 64 - 5 - m bytes at most: 58 with one address byte.
    std::vector<std::uint8_t> many(70, 0x11);
    const std::uint8_t reg[] = {0x09};
    EXPECT_EQ(hid::encodeI2cWrite(r, 0x88, reg, many), 58u);
    EXPECT_EQ(r[3], 58);
    EXPECT_EQ(r[63], 0x11);
}

TEST(HidCommands, AnI2cReadAsksAtMostWhatAReplyHolds) {
    hid::Report r;
    const std::uint8_t reg[] = {0x09};
    EXPECT_EQ(hid::encodeI2cRead(r, 0x88, reg, 2), 2u);
    EXPECT_EQ(r, report({1, 6, 0x89, 2, 1, 0x09}));
    // A reply holds 62 bytes after its ID and status.
    const std::uint8_t address[] = {0x00, 0x00};
    EXPECT_EQ(hid::encodeI2cRead(r, 0xA4, address, 100), 62u);
    EXPECT_EQ(r, report({1, 6, 0xA5, 62, 2}));

    const hid::Report reply = report({1, 0, 0x34, 0x12, 0x99});
    EXPECT_EQ(hid::replyStatus(reply), 0);
    const auto bytes = hid::i2cReadData(reply, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
              (std::vector<std::uint8_t>{0x34, 0x12}));
    EXPECT_EQ(hid::replyStatus(report({1, 1})), 1);
    // The port read's reply: port p's byte at p + 1.
    const hid::Report ports = report({1, 0, 0x0F, 0xF0});
    EXPECT_EQ(hid::portByte(ports, 1), 0x0F);
    EXPECT_EQ(hid::portByte(ports, 2), 0xF0);
}

}  // namespace
}  // namespace chroma::transport
