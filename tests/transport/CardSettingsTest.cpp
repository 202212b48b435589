#include "CardSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "CardIdentity.h"

namespace chroma::transport {
namespace {

TEST(CardSettings, VendorIdentifierIsHexadecimal) {
    EXPECT_EQ(parseVendorId("0x04d8"), 0x04D8);
    EXPECT_EQ(parseVendorId("1209"), 0x1209);
    EXPECT_EQ(parseVendorId("0XFFFF"), 0xFFFF);
    for (const char* bad : {"", "0x", "0", "12345", "g123", "0x12 ", "-1"})
        EXPECT_FALSE(parseVendorId(bad).has_value()) << bad;
}

TEST(CardSettings, EnvironmentOverridesTheDefault) {
    ::unsetenv(kVendorIdVariable);
    EXPECT_EQ(cardVendorId(), link::kDefaultCardVendorId);
    ::setenv(kVendorIdVariable, "0x04d8", 1);
    EXPECT_EQ(cardVendorId(), 0x04D8);
    ::setenv(kVendorIdVariable, "nonsense", 1);
    EXPECT_EQ(cardVendorId(), link::kDefaultCardVendorId);
    ::unsetenv(kVendorIdVariable);
}

}  // namespace
}  // namespace chroma::transport
