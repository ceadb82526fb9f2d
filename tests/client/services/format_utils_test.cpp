/*
 * Checks the label text for money, percentages and RMB amounts, and the conversion of milliseconds
 * to seconds. Each table puts its inputs near the edge of a rule, where cutting and rounding give
 * different text. The formatters treat negatives differently: Percent cuts downwards, while Rmb
 * cuts towards zero.
 */
#include "client/services/format_utils.h"

#include <gtest/gtest.h>

#include <limits>

#include "client/services/time_utils.h"

namespace {

struct AmountCase {
    float value;
    const char* expected;
};

// No padding zeros appear here: 250 stays "250". The float nearest 99999.99 is 99999.9921875, yet
// the label shows just the two decimals.
TEST(FormatUtilsTest, MoneyIsWrittenOutBelowOneHundredThousand) {
    const AmountCase cases[] = {
        {0.0f, "0"},         {250.0f, "250"},     {12.5f, "12.5"},       {-5.0f, "-5"},
        {10000.0f, "10000"}, {99999.0f, "99999"}, {99999.9f, "99999.9"}, {99999.99f, "99999.99"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatUtils::Money(c.value), c.expected) << "money " << c.value;
    }
}

// 万 stands for ten thousand: 199999 / 10000 is 19.9999, which is cut to 19.9 where rounding would
// give 20.0.
TEST(FormatUtilsTest, MoneyCutsTensOfThousandsFromOneHundredThousand) {
    const AmountCase cases[] = {
        {100000.0f, "10.0万"},   {123456.0f, "12.3万"}, {199999.0f, "19.9万"},
        {1234567.0f, "123.4万"}, {1e9f, "100000.0万"},  {1e12f, "100000000.0万"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatUtils::Money(c.value), c.expected) << "money " << c.value;
    }
}

// -0.05 lies between -0.1 and 0.0 and takes the lower one, so cutting towards zero would fail
// here.
TEST(FormatUtilsTest, PercentCutsToOneDecimalTowardsMinusInfinity) {
    const AmountCase cases[] = {
        {45.67f, "45.6"}, {99.99f, "99.9"},  {100.0f, "100.0"}, {0.0f, "0.0"},
        {-0.05f, "-0.1"}, {33.333f, "33.3"}, {12.3f, "12.3"},   {0.07f, "0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatUtils::Percent(c.value), c.expected) << "percent " << c.value;
    }
}

// -12.345 gives -12.34, where cutting downwards would give -12.35. The float nearest 0.29 lies
// slightly below it, yet must not drop to 0.28. Negative zero loses its sign, but -0.004 keeps it
// as "-0.00".
TEST(FormatUtilsTest, RmbCutsTheMagnitudeToTwoDecimals) {
    const AmountCase cases[] = {
        {1.239f, "1.23"},     {1.999f, "1.99"}, {0.1f, "0.10"},           {0.0f, "0.00"},
        {-0.0f, "0.00"},      {-0.5f, "-0.50"}, {-0.004f, "-0.00"},       {12.345f, "12.34"},
        {-12.345f, "-12.34"}, {0.29f, "0.29"},  {100000.0f, "100000.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatUtils::Rmb(c.value), c.expected) << "rmb " << c.value;
    }
}

TEST(TimeUtilsTest, TranslatesMillisecondsToSeconds) {
    EXPECT_EQ(TimeUtils::Translate(1500.0), 1.5f);
    EXPECT_EQ(TimeUtils::Translate(0.0), 0.0f);
    EXPECT_EQ(TimeUtils::Translate(1.0), 0.001f);
    EXPECT_EQ(TimeUtils::Translate(86400000.0), 86400.0f);
    // 1e20 is beyond the range of a 64-bit integer, so the conversion has to stay in floating
    // point.
    EXPECT_EQ(TimeUtils::Translate(1e20), 1e17f);
}

}  // namespace

// No label shows "inf", "-Infinity" or "NaN": an amount that is not a number at all is "--",
// and the largest amounts an answer may carry still read as amounts.
TEST(FormatUtilsTest, NonFiniteAmountsShowAsNoAmountAndTheBoundsStillRead) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float value : {kInf, -kInf, nan}) {
        EXPECT_EQ(FormatUtils::Money(value), "--") << value;
        EXPECT_EQ(FormatUtils::Rmb(value), "--") << value;
        EXPECT_EQ(FormatUtils::Percent(value), "--") << value;
    }
    // The float nearest 1e12 is 999999995904, slightly less than the round number, and the label
    // must still read as a whole amount.
    EXPECT_EQ(FormatUtils::Money(1e12f), "100000000.0万");
    EXPECT_EQ(FormatUtils::Rmb(1e8f), "100000000.00");
    EXPECT_EQ(FormatUtils::Rmb(-1e8f), "-100000000.00");
}
