/*
 * Checks how numbers become text, in a general form with seven significant digits for float and
 * fifteen for double, and in custom formats built from marks such as 0, # and the comma. Custom
 * formats on floating-point values start from that same seven- or fifteen-digit decimal and round
 * it again, with halves going away from zero. The tables keep each value in its own type, since
 * the type decides how many digits count.
 */
#include "engine/text/number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>

namespace engine {
namespace {

// A template, so that float cases stay float: 0.1f held as a double would print as
// 0.100000001490116 instead of 0.1.
template <class T>
struct GeneralCase {
    T value;
    const char* expected;
};

template <class T>
struct CustomCase {
    T value;
    const char* format;
    const char* expected;
};

// Exponents take over below 0.0001 and from 1E+07, where a whole number would need an eighth
// digit; 9999999 still prints plainly. 12345678 is cut to seven digits, its last 8 rounds the 7
// up, and the result is 1.234568E+07.
TEST(FormatGeneralTest, FloatShowsSevenSignificantDigits) {
    const GeneralCase<float> cases[] = {
        {250.0f, "250"},
        {12.5f, "12.5"},
        {-12.5f, "-12.5"},
        {99999.99f, "99999.99"},
        {100000.0f, "100000"},
        {0.1f, "0.1"},
        {0.3f, "0.3"},
        {1.0f / 3.0f, "0.3333333"},
        {0.0001f, "0.0001"},
        {0.000123f, "0.000123"},
        {1e-5f, "1E-05"},
        {0.00001234f, "1.234E-05"},
        {1234567.0f, "1234567"},
        {9999999.0f, "9999999"},
        {1e7f, "1E+07"},
        {1.5e7f, "1.5E+07"},
        {12345678.0f, "1.234568E+07"},
        {16777216.0f, "1.677722E+07"},
        {FLT_MAX, "3.402823E+38"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
        // Exact halves at the seventh digit go away from zero, not to even.
        {1234566.5f, "1234567"},
        {1234567.5f, "1234568"},
        {-1234566.5f, "-1234567"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGeneral(c.value), c.expected) << "value " << c.value;
    }
}

// 0.1 + 0.2 lies slightly above 0.3, and fifteen digits hide the excess. The exponent form starts
// at 1E+15, the first whole number with sixteen digits.
TEST(FormatGeneralTest, DoubleShowsFifteenSignificantDigits) {
    const GeneralCase<double> cases[] = {
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {static_cast<double>(0.1f), "0.100000001490116"},
        {-1.5, "-1.5"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {0.0001, "0.0001"},
        {1e-5, "1E-05"},
        {123456789012344.5, "123456789012345"},
        {DBL_MAX, "1.79769313486232E+308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {-0.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGeneral(c.value), c.expected) << "value " << c.value;
    }
}

// A comma between digit marks groups by thousands, while one after the last mark divides by a
// thousand: 1234567 with "0," is 1234.567 and rounds to 1235. Digits beyond the marks go in at the
// first mark, so 12345 with "0-0" gives 1234-5. A percent sign multiplies by 100, and a minus sign
// is kept even when the format has no digit marks.
TEST(FormatNumberTest, CustomFormatsOnIntegers) {
    const CustomCase<std::int64_t> cases[] = {
        {5, "00", "05"},
        {-5, "00", "-05"},
        {123, "00", "123"},
        {0, "00", "00"},
        {0, "#", ""},
        {5, "0.00", "5.00"},
        {1234567, "#,##0", "1,234,567"},
        {-1234567, "#,##0", "-1,234,567"},
        {999, "#,##0", "999"},
        {5, "0,000", "0,005"},
        {1234567, "0,", "1235"},
        {1234567, "0,,", "1"},
        {12345, "0-0", "1234-5"},
        {5, "0 kg", "5 kg"},
        {5, "'#'0", "#5"},
        {5, "\\#0", "#5"},
        {42, "abc", "abc"},
        {-42, "abc", "-abc"},
        {25, "0%", "2500%"},
        {std::numeric_limits<std::int64_t>::min(), "0", "-9223372036854775808"},
        // Sections and standard specifiers are not implemented (see the header).
        {-5, "0;(0)", "-5"},
        {5, "D2", "5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, c.format), c.expected)
            << c.value << " with \"" << c.format << '"';
    }
}

// Rounding happens twice: 16777216 first becomes 1.677722E+07, so the format 0 prints 16777220.
// The sign is settled after rounding, which is why -0.04 gives 0.0 while -0.05 gives -0.1. NaN and
// the infinities ignore the format.
TEST(FormatNumberTest, CustomFormatsOnFloatsRoundTheSevenDigitDecimal) {
    const CustomCase<float> cases[] = {
        {12.3f, "0.0", "12.3"},
        {0.05f, "0.0", "0.1"},
        {0.04f, "0.0", "0.0"},
        {-0.04f, "0.0", "0.0"},
        {-0.05f, "0.0", "-0.1"},
        // 2.675f and 1.005f lie just below the half; their seven-digit decimals do not.
        {2.675f, "0.00", "2.68"},
        {1.005f, "0.00", "1.01"},
        {99999.99f, "0.0", "100000.0"},
        {0.5f, "0", "1"},
        {2.5f, "0", "3"},
        {-2.5f, "0", "-3"},
        {1234.5f, "#,##0.00", "1,234.50"},
        {1.5f, "0.##", "1.5"},
        {2.0f, "0.##", "2"},
        {0.5f, ".00", ".50"},
        {1.5f, ".00", "1.50"},
        {0.25f, "0%", "25%"},
        {16777216.0f, "0", "16777220"},
        {1.5f, "G", "1.5"},
        {std::numeric_limits<float>::quiet_NaN(), "0.0", "NaN"},
        {-std::numeric_limits<float>::infinity(), "0.0", "-Infinity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, c.format), c.expected)
            << c.value << " with \"" << c.format << '"';
    }
}

// Places past the fifteen kept digits are filled with zeros, so 0.1 + 0.2 at seventeen decimals
// ends in 0 and not in the 4 of its binary value.
TEST(FormatNumberTest, CustomFormatsOnDoublesRoundTheFifteenDigitDecimal) {
    const CustomCase<double> cases[] = {
        {2.675, "0.00", "2.68"},
        {0.1 + 0.2, "0.00000000000000000", "0.30000000000000000"},
        {1e20, "0", "100000000000000000000"},
        {-0.001, "0.00", "0.00"},
        {-1234.5678, "#,##0.0", "-1,234.6"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, c.format), c.expected)
            << c.value << " with \"" << c.format << '"';
    }
}

}  // namespace
}  // namespace engine
