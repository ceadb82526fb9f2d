// The hints of the main page, recomputed each frame from the player and the building.

#include <gtest/gtest.h>

#include "tests/client/views/main/main_game.h"

namespace {

using main_test::MainGame;

// What the table below takes as ready: the pocket at status 0, the rain with a count left and no
// wait, the online award when not over and its wait at zero or below (-2 counts too), the shake as
// long as it is not over.
struct Bonuses {
    std::int32_t pocket;  // nextPocketStatus
    std::int32_t rains;
    float rainWait;
    bool onlineOver;
    float onlineWait;
    bool shakeOver;
};

void Apply(Player& player, const Bonuses& b) {
    player.SetLvUpRedPocketStatus({b.pocket, 10});
    player.SetRedRainCount(b.rains);
    player.SetRedRainCd(b.rainWait);
    player.SetOnLineAwardOver(b.onlineOver);
    player.SetOnLineAwardCd(b.onlineWait);
    player.SetTodayShakeIsOver(b.shakeOver);
}

// The order is pocket, rain, online, shake; the first one ready gets the hint and the others stay
// hidden. In "rain waiting, online ready" two rains are left but 5 s remain, so the hint moves on
// to the online award.
TEST(MainPageGuide, AtMostOneBonusHintByPriority) {
    const struct {
        const char* what;
        Bonuses bonuses;
        const char* shown;  // empty: none
    } cases[] = {
        {"everything ready", {0, 5, 0, false, 0, false}, "hints/pocket"},
        {"rain and online ready", {1, 5, 0, false, 0, false}, "hints/rain"},
        {"rain waiting, online ready", {1, 2, 5, false, 0, false}, "hints/online"},
        {"no rain left, online ready", {2, 0, 0, false, -2, false}, "hints/online"},
        {"online waiting", {1, 2, 5, false, 30, false}, "hints/shake"},
        {"online over", {2, 0, 0, true, 0, false}, "hints/shake"},
        {"shake used too", {2, 0, 0, true, 0, true}, ""},
        {"only the pocket", {0, 0, 0, true, 0, true}, "hints/pocket"},
    };
    const char* hints[] = {"hints/pocket", "hints/rain", "hints/online", "hints/shake"};
    // One game serves all rows, because Apply overwrites every value the hints depend on and the
    // next frame recomputes them.
    MainGame game;
    for (const auto& c : cases) {
        Apply(game.GetPlayer(), c.bonuses);
        game.Step();
        for (const char* hint : hints) {
            // Each hint is checked against the expected one, so a second hint showing also fails;
            // the empty name matches none.
            EXPECT_EQ(game.Shown(hint), std::string(hint) == c.shown) << c.what << ": " << hint;
        }
    }
}

TEST(MainPageGuide, TheWithdrawHintFollowsTheCheapestOpenOption) {
    // The limit is 0.3 and inclusive: 0.3 shows the hint, 0.29 does not.
    const struct {
        float cash;
        bool shown;
    } cases[] = {{0.3f, true}, {0.29f, false}, {0, false}, {50, true}};
    MainGame game;
    for (const auto& c : cases) {
        game.GetPlayer().SetRmb(c.cash);
        game.Step();
        EXPECT_EQ(game.Shown("hints/withdraw"), c.shown) << c.cash;
    }
}

// Walks one game through the states in turn: no gold, enough gold for a level-up, a full store,
// the store collected, and a level-up under way.
TEST(MainPageGuide, AFullStoreComesBeforeTheLevelUpHint) {
    MainGame game;
    EXPECT_FALSE(game.Shown("hints/collect"));
    EXPECT_FALSE(game.Shown("hints/levelup"));
    game.GetPlayer().SetMoney(1000);
    game.Step();
    EXPECT_FALSE(game.Shown("hints/collect"));
    EXPECT_TRUE(game.Shown("hints/levelup"));

    game.Game().Pass(61);  // the store fills up
    ASSERT_EQ(game.GetModel().GetBuilding()->Gold(), game.GetModel().GetBuilding()->Limit());
    EXPECT_TRUE(game.Shown("hints/collect"));
    // The player's gold still covers the level-up; the hint gives way only because the store is
    // full.
    EXPECT_FALSE(game.Shown("hints/levelup"));
    game.Game().Screenshot("main_page_hint_collect");

    game.Tap("buttons/collect");
    // Waits for the collecting to empty the store below 600; the frame after it recomputes the
    // hints from the new amount.
    game.Until([&] { return game.GetModel().GetBuilding()->Gold() < 600; });
    game.Step();
    EXPECT_FALSE(game.Shown("hints/collect"));
    EXPECT_TRUE(game.Shown("hints/levelup"));

    // While a level-up runs, neither building hint shows.
    game.Tap("buttons/levelup");
    EXPECT_FALSE(game.Page().CanLevelup());
    EXPECT_FALSE(game.Shown("hints/collect"));
    EXPECT_FALSE(game.Shown("hints/levelup"));
}

}  // namespace
