/*
 * Checks the server's pure game rules and the loading of its balance tables, with no server,
 * session or database running. The rule tests are tables of inputs and expected results, chosen
 * around the edges: whole steps, midnight, limits and malformed text. Time and random draws are
 * passed in as plain numbers, so each result is fixed. The balance tests load the shipped table
 * once and then feed the parser small JSON texts, each spoiled in one place, to see that the error
 * names the spoiled part.
 */
#include "server/rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "server/balance.h"

namespace {

// Times are in milliseconds: Building(5000, 10, 100) earns 10 every five seconds and holds at most
// 100.
server::BalanceLevel Building(float interval, float income, float limit) {
    server::BalanceLevel level;
    level.level = 1;
    level.interval = interval;
    level.income = income;
    level.limit = limit;
    return level;
}

// Twelve levels with a pocket at 3 and 7 only, which leaves room to test before, between and after
// the pockets.
server::Balance PocketLevels() {
    server::Balance balance;
    for (int i = 1; i <= 12; ++i) {
        server::BalanceLevel level = Building(1000, 1, 10);
        level.level = i;
        level.hasRodPocket = i == 3 || i == 7;
        balance.levels.push_back(level);
    }
    return balance;
}

}  // namespace

TEST(ServerRules, ProductionCountsWholeStepsUpToTheLimit) {
    const auto building = Building(5000, 10, 100);
    struct Case {
        double gold, anchor;
        std::int64_t now;
        double expectGold, expectAnchor;
    } cases[] = {
        {0, 0, 12000, 20, 10000},       // two steps, the running one carries over
        {20, 10000, 15000, 30, 15000},  // one more
        {95, 0, 5000, 100, 5000},       // capped at the limit
        {0, 0, 86'400'000, 100, 86'400'000},
        {40, 1000, 1000, 40, 1000},  // no time
        {40, 9000, 1000, 40, 9000},  // the clock went back
    };
    for (const auto& c : cases) {
        // For the first case 12000 / 5000 gives two whole steps, so 20 gold, and the anchor moves
        // to 10000; the remaining 2000 ms count towards the next step. A whole day would earn
        // 172800, is cut to 100, and the anchor still moves on by all steps.
        const auto after = server::AdvanceProduction({c.gold, c.anchor}, building, c.now);
        EXPECT_DOUBLE_EQ(after.gold, c.expectGold) << c.now;
        EXPECT_DOUBLE_EQ(after.anchorMs, c.expectAnchor) << c.now;
    }
}

TEST(ServerRules, ACollectCreditsAtMostTheStore) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double requested, stored;
        // An empty optional means the request is refused, which differs from a credit of 0: asking
        // 5 of an empty store is valid and gives nothing. Zero, negative and non-finite requests
        // are refused, while 1e30 is finite and is cut to the 600 in store.
        std::optional<double> credit;
    } cases[] = {{42.5, 100, 42.5},       {1e30, 600, 600},        {5, 0, 0},
                 {0, 100, std::nullopt},  {-5, 100, std::nullopt}, {nan, 100, std::nullopt},
                 {inf, 100, std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(server::CollectCredit(c.requested, c.stored), c.credit) << c.requested;
    }
}

TEST(ServerRules, DaysBeginAtLocalMidnight) {
    constexpr std::int64_t kHour = 3'600'000;
    constexpr std::int32_t kUtc8 = 480;
    // 2025-12-22 15:59:59.999 UTC is 23:59:59.999 in UTC+8; a millisecond later is the next day.
    const std::int64_t beforeMidnight = 1'766'419'199'999;
    EXPECT_EQ(server::DayOf(beforeMidnight + 1, kUtc8), server::DayOf(beforeMidnight, kUtc8) + 1);
    // In UTC the same moment is 15:59:59.999, and eight hours later it is 23:59:59.999, still the
    // same day.
    EXPECT_EQ(server::DayOf(beforeMidnight, 0), server::DayOf(beforeMidnight + 8 * kHour, 0));
    EXPECT_EQ(server::DayOf(0, 0), 0);
    // Days are rounded down: dividing with truncation would put -1 ms into day 0.
    EXPECT_EQ(server::DayOf(-1, 0), -1);
    // The offset is in minutes: one hour behind UTC the epoch is 23:00 of the day before.
    EXPECT_EQ(server::DayOf(0, -60), -1);
}

TEST(ServerRules, TheLevelUpPocketIsReadyLockedOrGone) {
    const auto balance = PocketLevels();
    struct Case {
        // Opened is the level of the last pocket taken, and limit the level of the next one above
        // it. At level 9 with none opened that is 3, although 7 is reached too, so pockets are
        // taken in order. After 7 there is none, and the limit is 0.
        std::int32_t level, opened, status, limit;
    } cases[] = {
        {1, 0, wire::kPocketLocked, 3}, {3, 0, wire::kPocketReady, 3},
        {9, 0, wire::kPocketReady, 3},  {9, 3, wire::kPocketReady, 7},
        {5, 3, wire::kPocketLocked, 7}, {12, 7, wire::kPocketNoneLeft, 0},
    };
    for (const auto& c : cases) {
        const auto state = server::LevelUpPocketState(balance, c.level, c.opened);
        EXPECT_EQ(state.nextPocketStatus, c.status) << c.level << "/" << c.opened;
        EXPECT_EQ(state.levelLimit, c.limit) << c.level << "/" << c.opened;
    }
}

TEST(ServerRules, RollsAndCashDrawsStayInTheirBounds) {
    EXPECT_FALSE(server::RollSucceeds(0, 0));
    EXPECT_TRUE(server::RollSucceeds(1, 0.999999));
    EXPECT_TRUE(server::RollSucceeds(0.5, 0.49));
    // The draw must be strictly below the chance. So a chance of 0 fails even on a draw of 0, and
    // a chance of 1 succeeds on every draw below 1.
    EXPECT_FALSE(server::RollSucceeds(0.5, 0.5));
    const server::CashRange range{0.1f, 0.5f};
    EXPECT_FLOAT_EQ(server::DrawCash(range, 0), 0.1f);
    EXPECT_FLOAT_EQ(server::DrawCash(range, 0.9999999), 0.5f);
    // The draw runs linearly through the range: 0.1 + 0.5 * 0.4 = 0.3.
    EXPECT_FLOAT_EQ(server::DrawCash(range, 0.5), 0.3f);
    EXPECT_FLOAT_EQ(server::DrawCash({0.3f, 0.3f}, 0.7), 0.3f);
}

TEST(ServerRules, IdCardNumbersFollowTheClientsCheck) {
    struct Case {
        const char* number;
        // The 15-digit form has a two-digit year and no check character: 110105, 49-12-31, 002.
        // Lengths other than 15 and 18 fail, and X is accepted in either case.
        bool valid;
    } cases[] = {
        {"11010519491231002X", true},  {"11010519491231002x", true},
        {"110105194912310021", false},  // wrong check character
        {"110105194902290029", false},  // 1949 is no leap year
        {"110105200002290021", true},   // 2000 is
        {"11010516991231002X", false},  // year before 1700
        {"110105491231002", true},      // the older 15 digits
        {"110105491331002", false},     // month 13
        {"1101051949123100", false},   {"", false},
        {"11010519491231002Y", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(server::IsValidIdCard(c.number), c.valid) << c.number;
    }
}

TEST(ServerRules, RealNamesAreChineseCharacters) {
    struct Case {
        const char* name;
        // The dot may join two parts but not lead or stand twice in a row, and one character alone
        // is too short. The last entry is a three-byte character cut after two bytes, which must
        // be refused and not read past its end.
        bool valid;
    } cases[] = {{"张三", true},       {"欧阳娜娜", true}, {"阿依·买买提", true}, {"张", false},
                 {"Zhang San", false}, {"张3", false},     {"·张三", false},      {"张··三", false},
                 {"", false},          {"\xE5\xBC", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(server::IsChineseName(c.name), c.valid) << c.name;
    }
}

TEST(ServerBalance, TheShippedTablesHoldTogether) {
    const auto balance =
        server::LoadBalance(std::string(IDLETOWER_ASSETS_DIR) + "/server/balance.json");
    // The checks below read the value, so a table that failed to load stops the test here with its
    // error.
    ASSERT_TRUE(balance) << balance.error;
    EXPECT_GE(balance.value.MaxLevel(), 30);
    EXPECT_GT(balance.value.misc.getGoldCD, 0);
    EXPECT_FALSE(balance.value.withdraw.empty());
    // Tables that do not say keep the ranking of 50 with computer players and five receivers.
    EXPECT_EQ(balance.value.ranking.size, 50);
    EXPECT_TRUE(balance.value.ranking.computerPlayers);
    EXPECT_EQ(balance.value.bonusReceivers, 5);
}

TEST(ServerBalance, BrokenTablesAreRefusedWithTheirFault) {
    // A valid level and, below it, a valid remainder: each case adds one fault to these, so a
    // refusal can be traced to that fault.
    const std::string level = R"({"level":1,"interval":1000,"income":1,"limit":10})";
    const std::string rest =
        R"("signInRewards":[1],"daily":{"getGoldPerCD":1},"shake":{"gold":1},"reloadTime":1,"sessionIdle":1)";
    struct Case {
        std::string text;
        // A piece of text the error has to contain, so that a refusal for some other reason does
        // not pass.
        const char* fault;
    } cases[] = {
        {"{" + rest + "}", "levels"},
        {R"({"levels":[{"level":2,"interval":1000}],)" + rest + "}", "numbered"},
        {R"({"levels":[{"level":1,"interval":0}],)" + rest + "}", "interval"},
        {R"({"levels":[{"level":1,"interval":5,"successChance":1.5}],)" + rest + "}",
         "successChance"},
        {R"({"levels":[)" + level + R"(],"redPockets":{"rain":{"min":2,"max":1}},)" + rest + "}",
         "rain"},
        {R"({"levels":[)" + level + R"(],"waits":{"redPocketRain":-1},)" + rest + "}", "waits"},
        {R"({"levels":[)" + level + R"(],"waits":{"flyMoneyBox":9223372036854775807},)" + rest +
             "}",
         "waits"},
        {R"({"levels":[)" + level + R"(],"misc":{"getGoldCD":3e38},)" + rest + "}", "getGoldCD"},
        {R"({"levels":[)" + level + R"(],"ranking":{"size":-1},)" + rest + "}", "ranking.size"},
        {R"({"levels":[)" + level + R"(],"ranking":{"size":10001},)" + rest + "}", "ranking.size"},
        {R"({"levels":[)" + level + R"(],"bonusReceivers":-5,)" + rest + "}", "bonusReceivers"},
        {R"({"levels":"many"})", "levels"},
        {"not json", "Balance"},
    };
    for (const auto& c : cases) {
        const auto balance = server::ParseBalance(c.text);
        EXPECT_FALSE(balance) << c.text;
        EXPECT_NE(balance.error.find(c.fault), std::string::npos) << balance.error;
    }
    // The counterpart: the shared pieces without any fault are accepted, so the refusals above
    // come from what each case put in.
    EXPECT_TRUE(server::ParseBalance(R"({"levels":[)" + level + "]," + rest + "}"));
}
