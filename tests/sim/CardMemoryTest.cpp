// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The card's calibration memory as the host reaches it through HID reports:
// page writes and reads with one- and two-byte addressing, the placement of
// the images of each version, and the card memory at another address.
#include <gtest/gtest.h>

#include <numeric>

#include "HidCard.h"

namespace chroma::sim {
namespace {

using test::HidCard;

SimCardConfig config(int version, bool oneByte = false, std::uint8_t address = 0xA4) {
    SimCardConfig c = HidCard::quietConfig();
    c.imageVersion = version;
    c.eepromOneByteAddress = oneByte;
    c.eepromAddress = address;
    return c;
}

// Reads size bytes from address 0 in 16-byte chunks the way the host's page
// read does: the next chunk at the next address, or, with the old stepping,
// advanced by the running total of bytes read.
std::vector<std::uint8_t> pageRead(HidCard& c, std::uint8_t device, int addressBytes,
                                   std::size_t size, bool legacyStep) {
    std::vector<std::uint8_t> data;
    unsigned address = 0;
    while (data.size() < size) {
        const std::size_t len = std::min<std::size_t>(16, size - data.size());
        const auto chunk = c.i2cRead(device, address, addressBytes, len);
        if (chunk.size() != len)
            return {};
        data.insert(data.end(), chunk.begin(), chunk.end());
        address += legacyStep ? static_cast<unsigned>(data.size()) : static_cast<unsigned>(len);
    }
    return data;
}

TEST(CardMemoryTest, PageWriteAndReadWithEitherAddressing) {
    for (const bool oneByte : {false, true}) {
        SCOPED_TRACE(oneByte ? "one address byte" : "two address bytes");
        HidCard c(config(0, oneByte));
        const int m = oneByte ? 1 : 2;
        std::vector<std::uint8_t> data(16);
        std::iota(data.begin(), data.end(), std::uint8_t{0x40});
        EXPECT_EQ(c.i2cWrite(0xA4, 0x0070, m, data), 0);
        EXPECT_EQ(c.i2cRead(0xA4, 0x0070, m, 16), data);
        EXPECT_EQ(c.i2cRead(0xA4, 0x0060, m, 16), std::vector<std::uint8_t>(16, 0xFF))
            << "a blank memory reads 0xFF";

        // The other addressing is not acknowledged.
        const int other = oneByte ? 2 : 1;
        EXPECT_EQ(c.i2cWrite(0xA4, 0x0070, other, {1}), 1);
        EXPECT_TRUE(c.i2cRead(0xA4, 0x0070, other, 1).empty());
        EXPECT_EQ(c.card->eeprom().memory()[0x70], 0x40);
    }
}

TEST(CardMemoryTest, SizeAndAddressWrapOfEachAddressing) {
    HidCard two(config(0, false));
    EXPECT_EQ(two.card->eeprom().memory().size(), 8192u);
    EXPECT_EQ(two.i2cWrite(0xA4, 0x1FF0, 2, {0xAB}), 0);
    EXPECT_EQ(two.card->eeprom().memory()[0x1FF0], 0xAB);
    EXPECT_EQ(two.i2cWrite(0xA4, 0x3FF1, 2, {0xCD}), 0) << "13 address bits";
    EXPECT_EQ(two.card->eeprom().memory()[0x1FF1], 0xCD);

    HidCard one(config(0, true));
    EXPECT_EQ(one.card->eeprom().memory().size(), 256u);
}

TEST(CardMemoryTest, WritesRollOverInsideTheirPageAndReadsRunOn) {
    HidCard c(config(0));
    std::vector<std::uint8_t> data(6);
    std::iota(data.begin(), data.end(), std::uint8_t{1});
    EXPECT_EQ(c.i2cWrite(0xA4, 0x002C, 2, data), 0);
    const auto memory = c.card->eeprom().memory();
    EXPECT_EQ((std::vector<std::uint8_t>(memory.begin() + 0x2C, memory.begin() + 0x30)),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(memory[0x20], 5) << "past the page end the write starts over at the page start";
    EXPECT_EQ(memory[0x21], 6);
    EXPECT_EQ(memory[0x30], 0xFF);

    // Reads are not held to a page.
    EXPECT_EQ(c.i2cRead(0xA4, 0x001E, 2, 4), (std::vector<std::uint8_t>{0xFF, 0xFF, 5, 6}));
}

TEST(CardMemoryTest, VersionFiveImageLiesFromAddressZero) {
    HidCard c(config(5));
    const auto image = pageRead(c, 0xA4, 2, 168, false);
    ASSERT_EQ(image.size(), 168u);
    EXPECT_EQ(image[0], 0x00);
    EXPECT_EQ(image[1], 0x05);
    EXPECT_EQ(image, encodeImage(c.card->sensorCalibration(), 5));
    EXPECT_EQ(c.i2cRead(0xA4, 168, 2, 1), std::vector<std::uint8_t>{0xFF});
}

TEST(CardMemoryTest, OlderImagesLieWhereTheOldPageSteppingPutsThem) {
    struct Case {
        int version;
        std::size_t size;
        unsigned lastPageAddress;
    };
    for (const Case& v : {Case{2, 58, 96}, Case{3, 138, 576}, Case{4, 162, 880}}) {
        SCOPED_TRACE(v.version);
        HidCard c(config(v.version));
        const auto expected = encodeImage(c.card->sensorCalibration(), v.version);
        EXPECT_EQ(pageRead(c, 0xA4, 2, v.size, true), expected);
        EXPECT_NE(pageRead(c, 0xA4, 2, v.size, false), expected)
            << "read straight through, the image is not there";

        // The image's last page starts at 8 k (k + 1).
        const std::size_t lastPage = (v.size - 1) / 16;
        EXPECT_EQ(c.i2cRead(0xA4, v.lastPageAddress, 2, v.size - 16 * lastPage),
                  std::vector<std::uint8_t>(expected.begin() + 16 * lastPage, expected.end()));
    }
}

TEST(CardMemoryTest, OneByteAddressingHoldsAVersionFiveImage) {
    HidCard c(config(5, true));
    EXPECT_EQ(pageRead(c, 0xA4, 1, 168, false), encodeImage(c.card->sensorCalibration(), 5));
}

TEST(CardMemoryTest, MemoryAtTheOtherAddress) {
    HidCard c(config(5, false, 0xA2));
    EXPECT_TRUE(c.i2cRead(0xA4, 0, 2, 2).empty()) << "nothing answers at 0xA4";
    EXPECT_EQ(c.i2cRead(0xA2, 0, 2, 2), (std::vector<std::uint8_t>{0x00, 0x05}));
}

TEST(CardMemoryTest, BlankMemory) {
    HidCard c(config(0));
    EXPECT_EQ(pageRead(c, 0xA4, 2, 32, false), std::vector<std::uint8_t>(32, 0xFF));

    SimCardConfig zeroed = config(0);
    zeroed.blankByte = 0x00;
    HidCard z(zeroed);
    EXPECT_EQ(pageRead(z, 0xA4, 2, 32, false), std::vector<std::uint8_t>(32, 0x00));
}

}  // namespace
}  // namespace chroma::sim
