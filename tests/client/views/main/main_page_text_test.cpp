/*
 * Checks the helpers that turn seconds and income into label text against tables of inputs and
 * expected results, without a game or server; a failing row prints its input.
 */
#include "client/views/main/main_page_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/views/main/main_page.h"

namespace {

TEST(MainPageText, CountDownTextFillsThreeTwoDigitFields) {
    const struct {
        std::int32_t second;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},       {59, "00:00:59"},   {60, "00:01:00"},    {3599, "00:59:59"},
        {3600, "01:00:00"},    {3661, "01:01:01"}, {90000, "25:00:00"},  // the hours run past a day
        {360000, "100:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountDownText(c.second), c.text) << c.second;
        // The page's own function must agree with the helper on each row.
        EXPECT_EQ(MainPage::GetCountDownTime(c.second), c.text) << c.second;
    }
}

// Values beyond the 32-bit range, infinity included, stop at its ends and NaN gives 0; a plain
// cast would be undefined for them.
TEST(MainPageText, RoundSecondsTakesHalvesToTheEvenNeighbour) {
    const struct {
        float seconds;
        std::int32_t whole;
    } cases[] = {
        {2.5f, 2},
        {3.5f, 4},
        {0.5f, 0},
        {1.5f, 2},
        {2.4999f, 2},
        {2.5001f, 3},
        {0.0f, 0},
        {-0.5f, 0},
        {-1.5f, -2},
        {59.5f, 60},
        {-0.4f, 0},
        {1e12f, 2147483647},
        {-1e12f, -2147483647 - 1},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundSeconds(c.seconds), c.whole) << c.seconds;
    }
}

// Trailing zeros go but a leading one stays: 3.0 gives "3" and 0.25 gives "025".
TEST(MainPageText, IncomeDigitsDropTheDecimalPoint) {
    const struct {
        float income;
        const char* digits;
    } cases[] = {
        {12.5f, "125"}, {0.0f, "0"}, {3.0f, "3"}, {0.25f, "025"}, {1234.56f, "123456"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IncomeDigits(c.income), c.digits) << c.income;
    }
}

}  // namespace
