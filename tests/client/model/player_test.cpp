/*
 * Pins how a Player runs its waits down by frame time and how it decides which withdraw options
 * are open and affordable. The countdown tests work on a bare Player through its setters and
 * Update(). The withdraw tests first put a Config into a world and fill it through HandleAnswer,
 * since the player is handed nothing but the used ids and has to find the options itself. The last
 * test leaves the Config out, and the list must then stay empty.
 */
#include "client/model/player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "client/model/config.h"
#include "client/net/server_call.h"
#include "client/services/time_utils.h"
#include "engine/json/json_writer.h"
#include "support/world_fixture.h"
#include "wire/api_calls.h"

using ::testing::ElementsAreArray;

namespace {

using WithDrawItem = Config::WithDrawItem;

// Keeps the order and any duplicates of the list, so a comparison of ids also checks the order of
// the options.
std::vector<std::int32_t> Ids(const std::vector<WithDrawItem>& items) {
    std::vector<std::int32_t> ids;
    for (const auto& item : items) {
        ids.push_back(item.id);
    }
    return ids;
}

}  // namespace

TEST(PlayerCountdown, TheFiveWaitsRunDownWithoutAFloorAndNothingElseMoves) {
    Player player(250, 4);
    EXPECT_EQ(player.ADCDTimes(), 0) << "the first ad is allowed at once";
    player.SetRedRainCd(3);
    player.SetOnLineAwardCd(1);
    player.SetADCDConfig(4);
    // Loads the wait from the value set by SetADCDConfig, so the two calls must keep this order: 4
    // here, then 4 - 2.5 = 1.5 after the update.
    player.ResetADCDTimes();
    player.SetFlyMoneyTime(10);
    player.SetFlyRmbTime(0);
    player.SetADTimes(6);

    // All these values are exact in binary floating point, so EXPECT_EQ on floats holds without a
    // tolerance.
    player.Update(2.5f);
    EXPECT_EQ(player.RedRainCd(), 0.5f);
    EXPECT_EQ(player.OnLineAwardCd(), -1.5f);
    EXPECT_EQ(player.ADCDTimes(), 1.5f);
    EXPECT_EQ(player.FlyMoneyTime(), 7.5f);
    EXPECT_EQ(player.FlyRmbTime(), -2.5f);
    EXPECT_EQ(player.ADTimes(), 6);
    EXPECT_EQ(player.Money(), 250);
    EXPECT_EQ(player.Level(), 4);

    player.SetOnLineAwardCd(TimeUtils::Translate(60000));
    EXPECT_EQ(player.OnLineAwardCd(), 60) << "the next answer overwrites the overrun";
}

struct WaitCase {
    double milliseconds;
    float rain;
    float onlineAward;
};

class PlayerWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(PlayerWaits, TheRainWaitIsWholeSecondsAndTheOnlineAwardKeepsItsFraction) {
    Player player(0, 1);
    const float seconds = TimeUtils::Translate(GetParam().milliseconds);
    player.SetRedRainCd(seconds);
    player.SetOnLineAwardCd(seconds);
    EXPECT_EQ(player.RedRainCd(), GetParam().rain);
    EXPECT_EQ(player.OnLineAwardCd(), GetParam().onlineAward);
}

// The rain column is cut toward zero, not rounded or floored: 999 ms gives 0 and -1500 ms gives
// -1, while the award keeps 0.999 and -1.5.
INSTANTIATE_TEST_SUITE_P(Player, PlayerWaits,
                         ::testing::Values(WaitCase{2500, 2, 2.5f}, WaitCase{3000, 3, 3},
                                           WaitCase{999, 0, 0.999f}, WaitCase{-1500, -1, -1.5f}));

struct WithDrawCase {
    const char* name;
    std::vector<std::int32_t> used;
    float rmb;
    std::vector<std::int32_t> open;
    bool canWithDraw;

    // GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
    // raw bytes.
    friend void PrintTo(const WithDrawCase& c, std::ostream* out) { *out << c.name; }
};

class PlayerWithDraw : public ::testing::TestWithParam<WithDrawCase> {};

// The configured options: ids 1, 2, 3 costing 1, 0.3 and 5.
TEST_P(PlayerWithDraw, OpenOptionsKeepTheConfigurationsOrder) {
    test::WorldFixture world;
    Config* config = nullptr;
    {
        engine::World::CreationBatch batch(*world);
        config = &world->CreateObject("config").AddComponent<Config>();
    }
    Config::ConfigResp answer;
    // The second number is the price the balance is held against: for id 3 a balance of 4.99 is
    // refused although it exceeds the 4.5 beside it.
    answer.withdraw = {{1, 1, 0.9f}, {2, 0.3f, 0.3f}, {3, 5, 4.5f}};
    HandleAnswer(wire::api::Config{}, *config, &Config::OnConfig, engine::ToJson(answer));

    const WithDrawCase& c = GetParam();
    Player player(0, 1);
    player.SetRmb(c.rmb);
    player.UpdateWithDrawList(c.used);
    EXPECT_THAT(Ids(player.GetWithDrawList()), ElementsAreArray(c.open));
    EXPECT_EQ(player.CanWithDraw(), c.canWithDraw);
}

// A balance equal to the cheapest open price is enough (0.3 for id 2), and used ids may come in
// any order, as in {2, 1}.
INSTANTIATE_TEST_SUITE_P(
    Player, PlayerWithDraw,
    ::testing::Values(WithDrawCase{"NoneUsed", {}, 0, {1, 2, 3}, false},
                      WithDrawCase{"FirstUsed", {1}, 0.3f, {2, 3}, true},
                      WithDrawCase{"JustShortOfTheCheapest", {1}, 0.29f, {2, 3}, false},
                      WithDrawCase{"OnlyTheDearestLeft", {2, 1}, 4.99f, {3}, false},
                      WithDrawCase{"AllUsed", {1, 2, 3}, 100, {}, false},
                      WithDrawCase{"UnknownIdsChangeNothing", {7}, 1, {1, 2, 3}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerWithDrawList, WithoutAConfigNoOptionIsOpen) {
    Player player(0, 1);
    player.SetRmb(100);
    player.UpdateWithDrawList({});
    EXPECT_TRUE(player.GetWithDrawList().empty());
    EXPECT_FALSE(player.CanWithDraw());
}
