// The gold clicks of the main page against the reference server: the streak of taps, the gift,
// the floating text, the cool-down shade and the day's end.

#include <gtest/gtest.h>

#include "client/ui/bar_filler.h"
#include "tests/client/views/main/main_game.h"

namespace {

using main_test::MainGame;
using main_test::Setup;

// Counts requests sent, whatever becomes of them, so a test can tell that a streak has asked
// before any answer is in.
std::int64_t GoldRequests(MainGame& game) {
    return game.Game().Engine().GetCounters().Get("request:getGold");
}

float BarWidth(MainGame& game) {
    return game.World().Find(MainGame::At("clickgold/bar"))->Transform().size.x;
}

engine::Image& Shade(MainGame& game) {
    return *game.World().Find(MainGame::At("clickgold/shadow"))->GetComponent<engine::Image>();
}

engine::GameObject& GoldText(MainGame& game) {
    return *game.World().Find(MainGame::At("clickgold/text"));
}

// Taps in a row add up in the page's click count; eight of them complete a streak from zero.
void TapGold(MainGame& game, int times) {
    for (int i = 0; i < times; ++i) {
        game.Tap("clickgold/button");
    }
}

Setup Gold(std::function<void(server::Balance&)> tune) {
    return {std::move(tune), {}};
}

// Follows one streak across its limit. Up to the seventh tap only the bar and the sounds change;
// the eighth hides the bar, sets the count back to zero and sends the single request.
TEST(MainPageGold, SevenTapsFillTheBarAndTheEighthAsksOnce) {
    MainGame game;
    // Drops whatever was played while the page started, so the list holds the taps' sounds alone.
    game.Sounds().clear();
    TapGold(game, 7);
    EXPECT_EQ(game.Sounds(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_TRUE(game.Shown("clickgold/bar"));
    EXPECT_TRUE(game.Shown("clickgold/bg"));
    // Seven of eight taps fill 175 of the bar's full width of 200.
    EXPECT_FLOAT_EQ(BarWidth(game), 200.0f * 7 / 8);
    EXPECT_EQ(game.Page().ClickCount(), 7);
    EXPECT_EQ(GoldRequests(game), 0);
    game.Game().Screenshot("main_page_gold_streak");

    TapGold(game, 1);
    EXPECT_EQ(game.Sounds().back(), "8");
    EXPECT_FALSE(game.Shown("clickgold/bar"));
    EXPECT_FALSE(game.Shown("clickgold/bg"));
    EXPECT_EQ(game.Page().ClickCount(), 0);
    EXPECT_EQ(GoldRequests(game), 1);
    EXPECT_EQ(game.CountSound("click"), 0u) << "the gold button plays its own sounds only";
}

// Samples the text's flight at three moments. It starts at height 100 and full opacity, is at 140
// and half after 0.5 s, and at 180 and nearly clear after 1.1 s: 80 units and the whole fade
// within one second.
TEST(MainPageGold, TheGiftFloatsUpAndFades) {
    // 12000 production steps of level 1 (10 gold each).
    MainGame game(Gold([](server::Balance& b) { b.goldSteps.getGold = 12000; }));
    const float before = game.GetPlayer().Money();
    TapGold(game, 8);
    game.Until([&] { return game.GetPlayer().Money() >= before + 120000; });
    EXPECT_EQ(game.GetPlayer().Money(), before + 120000);
    const auto* label = GoldText(game).GetComponent<engine::Text>();
    // 万 stands for ten thousand, so 120000 gold is written as 12.0 of them.
    EXPECT_EQ(label->Value(), "+12.0万");
    EXPECT_NEAR(GoldText(game).Transform().localPosition.y, 100, 3);
    EXPECT_NEAR(label->GetColor().a, 1, 0.05);
    game.Game().Pass(0.5);
    EXPECT_NEAR(GoldText(game).Transform().localPosition.y, 140, 3);
    EXPECT_NEAR(label->GetColor().a, 0.5, 0.05);
    game.Game().Pass(0.6);
    const float top = GoldText(game).Transform().localPosition.y;
    // At the same speed 1.1 s would have led to 188, so 180 also shows that the movement stops
    // after its one second.
    EXPECT_NEAR(top, 180, 3);
    EXPECT_LT(label->GetColor().a, 0.05);
    game.Game().Pass(0.5);
    EXPECT_EQ(GoldText(game).Transform().localPosition.y, top) << "the text keeps its last place";
    EXPECT_FALSE(game.Shown("clickgold/shadow")) << "no cool-down was asked for";
}

// One gift is enough to start the cool-down, which lasts 30 s. The shade drains in step with the
// time left, and a tap on it opens the cool-down view instead of counting.
TEST(MainPageGold, TheCoolDownShadeDrainsAndBlocksTaps) {
    MainGame game(Gold([](server::Balance& b) {
        b.daily.getGoldPerCD = 1;
        b.misc.getGoldCD = 30;
    }));
    TapGold(game, 8);
    game.Until([&] { return game.Shown("clickgold/shadow"); });
    EXPECT_NEAR(Shade(game).FillAmount(), 1, 0.01);
    game.Game().Screenshot("main_page_gold_cooldown");
    game.Game().Pass(1);  // the last tap's particles are over

    // Cleared so that the check below sees only the blocked tap, which has to stay silent.
    game.Sounds().clear();
    game.Tap("clickgold/button");
    EXPECT_EQ(game.CurrentView(), "ui_cdview");
    EXPECT_EQ(game.Page().ClickCount(), 0) << "a tap under the shade does not count";
    EXPECT_TRUE(game.Sounds().empty());
    const auto* particles = game.World()
                                .Find(MainGame::At("clickgold/particles"))
                                ->GetComponent<engine::ParticleSystem>();
    EXPECT_FALSE(particles->IsPlaying());
    game.CloseView();

    // One second passed above and 14 more make 15 of 30, so half the shade is left. The tolerance
    // of 0.02 allows 0.6 s for the frames spent on the tap and on closing the view.
    game.Game().Pass(14);
    EXPECT_NEAR(Shade(game).FillAmount(), 0.5, 0.02);
    game.Game().Pass(15.1);
    EXPECT_FALSE(game.Shown("clickgold/shadow"));
    // The fill is put back to full when the shade goes, ready for the next cool-down.
    EXPECT_EQ(Shade(game).FillAmount(), 1);
    game.Tap("clickgold/button");
    EXPECT_EQ(game.Page().ClickCount(), 1);
    EXPECT_TRUE(particles->IsPlaying());
}

// The single gift uses up the day's allowance and would also begin a cool-down; the day's end has
// to win.
TEST(MainPageGold, TheDaysEndHidesTheAreaAndStartsNoShade) {
    MainGame game(Gold([](server::Balance& b) {
        b.daily.getGold = 1;
        b.daily.getGoldPerCD = 1;
    }));
    TapGold(game, 8);
    game.Until([&] { return !game.Shown("clickgold"); });
    game.Step();
    // Reads the shade's own active flag, because the area around it is already hidden and would
    // hide a shade that had been started by mistake.
    EXPECT_FALSE(game.World().Find(MainGame::At("clickgold/shadow"))->ActiveSelf());
}

TEST(MainPageGold, AZeroCoolDownNeverBlocks) {
    MainGame game(Gold([](server::Balance& b) {
        b.daily.getGoldPerCD = 1;
        b.misc.getGoldCD = 0;
    }));
    TapGold(game, 8);
    // The request is counted when it is sent; the gold shows that the answer has been applied,
    // which is when a shade would have appeared.
    game.Until([&] { return GoldRequests(game) == 1 && game.GetPlayer().Money() > 0; });
    EXPECT_FALSE(game.Shown("clickgold/shadow"));
    game.Tap("clickgold/button");
    EXPECT_EQ(game.Page().ClickCount(), 1);
    EXPECT_TRUE(game.Entries("ui_cdview").empty());
}

// Here the area has to be hidden from the start, without a streak or an answer to trigger it.
TEST(MainPageGold, AnAllowanceUsedUpAtLoginHidesTheArea) {
    MainGame game(Gold([](server::Balance& b) { b.daily.getGold = 0; }));
    EXPECT_FALSE(game.Shown("clickgold"));
}

}  // namespace
