/*
 * Checks the GUID text format on fixed bytes and on freshly generated values. Fixed inputs are
 * compared with their full expected text, which shows the bits that get overwritten. Generated
 * ones go through a format check and are collected in a set to detect repeats.
 */
#include "engine/platform/guid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

::testing::AssertionResult IsVersion4Guid(const std::string& text) {
    // Checked first, because the fixed positions read below need the full length.
    if (text.size() != 36) {
        return ::testing::AssertionFailure() << text << " is not 36 characters long";
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // These positions split the text into groups of 8, 4, 4, 4 and 12 digits.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !IsLowerHex(text[i])) {
            return ::testing::AssertionFailure() << text << " is malformed at " << i;
        }
    }
    if (text[14] != '4') {
        return ::testing::AssertionFailure() << text << " is not version 4";
    }
    // The top two bits of this digit must be 10, which leaves 8, 9, a and b.
    if (std::string_view("89ab").find(text[19]) == std::string_view::npos) {
        return ::testing::AssertionFailure() << text << " lacks the 10xx variant";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// Byte 6 keeps its low four bits and byte 8 its low six. In the last case 0xc5 becomes 0x45 and
// 0x49 becomes 0x89. The other bytes appear unchanged and in order.
TEST(Guid, SetsVersionAndVariantBitsWhateverTheBytes) {
    struct Case {
        engine::RandomBytes16 bytes;
        const char* text;
    };
    const Case cases[] = {
        {{}, "00000000-0000-4000-8000-000000000000"},
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
          0xff},
         "ffffffff-ffff-4fff-bfff-ffffffffffff"},
        {{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e,
          0x0f},
         "00010203-0405-4607-8809-0a0b0c0d0e0f"},
        {{0xde, 0xad, 0xbe, 0xef, 0x12, 0x34, 0xc5, 0x67, 0x49, 0xab, 0xcd, 0xef, 0x01, 0x23, 0x45,
          0x67},
         "deadbeef-1234-4567-89ab-cdef01234567"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::GuidFromBytes(c.bytes), c.text);
    }
}

TEST(Guid, NewGuidsAreWellFormedAndDistinct) {
    constexpr int kCount = 5000;
    std::set<std::string> seen;
    for (int i = 0; i < kCount; ++i) {
        const auto guid = engine::NewGuid();
        ASSERT_TRUE(IsVersion4Guid(guid));
        seen.insert(guid);
    }
    // The set drops duplicates, so a full count means no repeats. With 122 random bits in each
    // GUID, a chance repeat among 5000 is negligible.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kCount));
}

TEST(Guid, RandomBytesDifferBetweenCalls) {
    // 128 random bits: two equal draws mean the generator is not random at all.
    EXPECT_NE(engine::NewRandomBytes16(), engine::NewRandomBytes16());
}
