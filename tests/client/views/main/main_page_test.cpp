// The main page's display, coins, collecting and levelling up, on a logged-in game against the
// reference server.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "client/model/config.h"
#include "client/services/format_utils.h"
#include "tests/client/views/main/main_game.h"

namespace {

using main_test::MainGame;
using main_test::Setup;

// Gives -1 both for a missing index and for a value of another kind, so a test expecting 120 fails
// with a plain mismatch instead of std::get throwing. The bounds check has to come first, as the
// kind is read through the same index.
float FloatAt(const engine::ValueList& parms, std::size_t index) {
    return index < parms.size() && parms[index].Kind() == engine::ValueKind::Float
               ? std::get<float>(parms[index].Data())
               : -1.0f;
}

// Level 1 costs nothing, so that a new player can level up at once, with this chance.
Setup FreeLevelUp(double successChance) {
    // The first member tunes the balance; the second, the server's options, stays empty. The
    // chance is captured by value because the lambda runs after this function has returned. Index
    // 0 is level 1, so level n sits at index n - 1.
    return {[successChance](server::Balance& balance) {
                balance.levels.at(0).levelup = 0;
                balance.levels.at(0).successChance = successChance;
            },
            {}};
}

// Level 1 produces every 10 seconds, so that a coin's pop ends long before the next cycle.
Setup SlowCycles() {
    // The interval is in milliseconds: 10000 is one cycle every 10 s, so the half-second waits in
    // the coin tests never reach the next one.
    return {[](server::Balance& balance) { balance.levels.at(0).interval = 10000; }, {}};
}

TEST(MainPage, StartsWithTheHudTheBuildingAndNoCoins) {
    MainGame game;
    EXPECT_EQ(game.Label("hud/level"), "Lv.1");
    EXPECT_EQ(game.Label("hud/gold"), "金币 0");
    EXPECT_EQ(game.Label("building/price"), "升级 400");
    EXPECT_EQ(game.Label("building/limit"), "/ 600");
    EXPECT_EQ(game.Label("hud/cash"), "0.00元");
    // Yesterday's income from the login (3.68) writes one digit a label; the others keep the
    // scene's text.
    EXPECT_EQ(game.Label("hud/income/d0"), "3");
    EXPECT_EQ(game.Label("hud/income/d1"), "6");
    EXPECT_EQ(game.Label("hud/income/d2"), "8");
    EXPECT_EQ(game.Label("hud/income/d3"), "-");
    EXPECT_EQ(game.Page().CurrentLevel(), 1);
    ASSERT_NE(game.Page().CurrentBuilding(), nullptr);
    // The page must hang the building under the scene's root node; the climbing test counts that
    // node's children to find leftovers.
    EXPECT_EQ(game.Page().CurrentBuilding()->Owner().Parent(),
              game.World().Find(MainGame::At("building/root")));
    EXPECT_EQ(game.Page().CurrentBuilding()->CurrentState(), BuildingController::State::None)
        << "the first building plays no show clip";
    EXPECT_EQ(game.Page().CoinCount(), 0);
    EXPECT_FALSE(game.Shown("coins/star"));
    EXPECT_FALSE(game.Shown("mask"));
    EXPECT_FALSE(game.Shown("clickgold/bg"));
    EXPECT_TRUE(game.Shown("clickgold"));
    // The avatar arrives from the server's address.
    auto* photo = game.World().Find(MainGame::At("hud/photo"))->GetComponent<engine::Image>();
    // The picture is loaded over the network, so the sprite appears some frames later; waiting for
    // it also puts it in the screenshot.
    game.Until([&] { return photo->GetTextureSprite().has_value(); });
    game.Game().Screenshot("main_page_start");
}

TEST(MainPage, SeveralCyclesInOneFrameGiveOneCoin) {
    MainGame game(SlowCycles());
    // One single frame of 30 s: with a cycle every 10 s, three fall due at once, yet they must
    // give one sound and one coin.
    game.Step(30.0);
    game.Game().Pass(0.5);
    EXPECT_EQ(game.CountSound("money"), 1u);
    EXPECT_EQ(game.Page().CoinCount(), 1);
    EXPECT_TRUE(game.Shown("coins/coin_0"));
    EXPECT_FALSE(game.Shown("coins/coin_1"));
}

TEST(MainPage, FullSlotsPopARandomCoinAndShowTheStar) {
    MainGame game(SlowCycles());
    // Coins count from 1 and slots from 0, so coin 1 pops in pop_0 and then rests in coin_0. The
    // star is checked before each cycle, with 0 to 4 coins lying there, and must appear only with
    // the fifth.
    for (int coin = 1; coin <= 5; ++coin) {
        EXPECT_FALSE(game.Shown("coins/star"));
        game.StepUntilCycle();
        EXPECT_TRUE(game.Shown("coins/pop_" + std::to_string(coin - 1)));
        game.Game().Pass(0.5);
        ASSERT_EQ(game.Page().CoinCount(), coin);
        EXPECT_TRUE(game.Shown("coins/coin_" + std::to_string(coin - 1)));
    }
    EXPECT_TRUE(game.Shown("coins/star"));
    game.Game().Screenshot("main_page_coins_full");
    // The sixth cycle finds no free slot. Which pop plays is random, so the loop below counts the
    // visible ones instead of naming one.
    game.StepUntilCycle();
    int popping = 0;
    for (int i = 0; i < 5; ++i) {
        popping += game.Shown("coins/pop_" + std::to_string(i)) ? 1 : 0;
    }
    EXPECT_EQ(popping, 1) << "a random pop plays although every slot is filled";
    game.Game().Screenshot("main_page_coin_pop");
    game.Game().Pass(0.5);
    EXPECT_EQ(game.Page().CoinCount(), 5);
    EXPECT_TRUE(game.Shown("coins/star"));
    // Five sounds for the coins that filled the slots and one for the pop that added none.
    EXPECT_EQ(game.CountSound("money"), 6u);
}

TEST(MainPage, CollectingPlaysTwoSoundsEmptiesTheSlotsAndDropsCoins) {
    MainGame game(SlowCycles());
    game.StepUntilCycle();
    game.Game().Pass(0.5);
    game.StepUntilCycle();
    game.Game().Pass(0.5);
    ASSERT_EQ(game.Page().CoinCount(), 2);
    // The two cycles have already played "money"; clearing the list lets the exact comparison
    // below see the tap's sounds alone.
    game.Sounds().clear();
    game.Tap("buttons/collect");
    EXPECT_EQ(game.Sounds(), (std::vector<std::string>{"collect", "collect"}));
    EXPECT_EQ(game.Page().CoinCount(), 0);
    EXPECT_FALSE(game.Shown("coins/coin_0"));
    // Two booleans that differ mean exactly one of the two animations is visible, whichever was
    // picked.
    EXPECT_NE(game.Shown("coins/fall_0"), game.Shown("coins/fall_1")) << "one falling animation";
    game.Game().Screenshot("main_page_collect");
    // The coins vanish with the tap, but the gold is credited only once the server has answered,
    // so this waits for it. Two cycles brought 10 each: 20 in all.
    game.Until([&] { return game.GetPlayer().Money() > 0; });
    EXPECT_EQ(game.GetPlayer().Money(), 20);
    EXPECT_EQ(game.GetModel().GetBuilding()->Gold(), 0);
    // The label follows the model on a frame's update, so one more frame runs before it is read.
    game.Step();
    EXPECT_EQ(game.Label("hud/gold"), "金币 20");
}

TEST(MainPage, CollectingAnEmptyStoreDoesNothing) {
    // Slow cycles matter here too: a cycle during the test would put gold in the store and make
    // the tap a real collect.
    MainGame game(SlowCycles());
    ASSERT_EQ(game.GetModel().GetBuilding()->Gold(), 0);
    game.Sounds().clear();
    game.Tap("buttons/collect");
    // Leaves a few frames in which a wrongly sent request, sound or animation would show up.
    game.Game().Pass(0.2);
    EXPECT_TRUE(game.Sounds().empty());
    EXPECT_EQ(Requests(game, "collect"), 0);
    EXPECT_FALSE(game.Shown("coins/fall_0") || game.Shown("coins/fall_1"));
    EXPECT_EQ(game.Page().CoinCount(), 0);
}

TEST(MainPage, ShortGoldOpensTheNoMoneyDialog) {
    MainGame game;
    // The precondition of the test: 400 is the price at level 1, so with less gold the tap must
    // not start a level-up.
    ASSERT_LT(game.GetPlayer().Money(), 400);
    game.Tap("buttons/levelup");
    EXPECT_EQ(game.CurrentView(), "ui_no_money");
    ASSERT_EQ(game.Entries("ui_no_money").size(), 1u);
    // The dialog's first parameter is the reward it offers for the current level, 120 at level 1;
    // the next test compares the same parameter with noMoneyReward for level 2.
    EXPECT_EQ(FloatAt(game.Entries("ui_no_money")[0], 0), 120.0f);
    EXPECT_EQ(game.Page().CurrentBuilding()->CurrentState(), BuildingController::State::None);
    EXPECT_TRUE(game.Page().CanLevelup());
}

TEST(MainPage, TheLastLevelOpensTheNoMoneyDialogWhateverTheGold) {
    // Cutting the table to two levels makes level 2 the last one, reached with a single free
    // level-up.
    MainGame game({[](server::Balance& balance) {
                       balance.levels.resize(2);
                       balance.levels.at(0).levelup = 0;
                   },
                   {}});
    game.Tap("buttons/levelup");
    game.Until([&] { return game.Page().CurrentLevel() == 2 && game.Page().CanLevelup(); });
    game.Until([&] { return game.CurrentView() == "ui_levelup_reward"; });
    game.CloseView();
    // A million gold rules out a shortage, so only the missing next level can open the dialog.
    game.GetPlayer().SetMoney(1e6f);
    game.Tap("buttons/levelup");
    EXPECT_EQ(game.CurrentView(), "ui_no_money");
    ASSERT_EQ(game.Entries("ui_no_money").size(), 1u);
    EXPECT_EQ(FloatAt(game.Entries("ui_no_money")[0], 0),
              Config::Instance()->GetBuildingInfo(2)->noMoneyReward);
    // The one request is the climb to level 2: the tap at the last level is turned down in the
    // client and never reaches the server.
    EXPECT_EQ(Requests(game, "levelup"), 1);
}

TEST(MainPage, ASuccessfulLevelUpShowsTheNewBuildingThenTheReward) {
    MainGame game(FreeLevelUp(1));
    BuildingController* old = game.Page().CurrentBuilding();
    game.Tap("buttons/levelup");
    EXPECT_EQ(old->CurrentState(), BuildingController::State::Hide);
    // The button is locked from the tap until the new building's show clip has ended, which covers
    // the hide clip, the server's answer and the swap.
    EXPECT_FALSE(game.Page().CanLevelup());
    game.Tap("buttons/levelup");  // during the hide clip: ignored
    game.Until([&] { return game.Page().CurrentLevel() == 2; });
    EXPECT_EQ(game.Page().CoinCount(), 0);
    BuildingController* fresh = game.Page().CurrentBuilding();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->CurrentState(), BuildingController::State::Show);
    game.Game().Screenshot("main_page_level_2_showing");

    // A view opened meanwhile holds the reward back until it closes.
    game.Tap("buttons/invite");
    ASSERT_EQ(game.CurrentView(), "ui_share");
    game.UntilBuildingIdle();
    // The page takes up the end of the clip in its own update, so a few frames pass before the
    // pending reward is read.
    game.Game().Pass(0.2);
    EXPECT_TRUE(game.Page().CanLevelup());
    EXPECT_EQ(game.Page().PendingReward(), MainPage::RewardType::Levelup);
    EXPECT_TRUE(game.Entries("ui_levelup_reward").empty());
    game.CloseView();
    EXPECT_EQ(game.CurrentView(), "ui_levelup_reward");
    ASSERT_EQ(game.Entries("ui_levelup_reward").size(), 1u);
    // The reward belongs to the level that was left, not the one reached: 200 is that of level 1.
    EXPECT_EQ(FloatAt(game.Entries("ui_levelup_reward")[0], 0), 200.0f);
    EXPECT_EQ(game.Page().PendingReward(), MainPage::RewardType::None);
    // Still one request after the two taps, which proves that the one during the hide clip was
    // dropped and not queued.
    EXPECT_EQ(Requests(game, "levelup"), 1);
    EXPECT_EQ(game.Label("hud/level"), "Lv.2");
}

// The server owes one level-up's reward at a time: a second level-up before the first one's
// dialog opened would leave the first dialog taking the second reward and the second dialog
// offering one the server refuses.
TEST(MainPage, ALevelUpWaitsUntilTheRewardOfTheLastOneIsOffered) {
    const struct {
        const char* name;
        bool viewOpen;  // a view holds the reward back, else the tap lands as the clip ends
    } cases[] = {{"while a view holds the reward back", true},
                 {"in the frame the show clip ends", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every level is free and certain, since the test climbs twice, from 1 to 2 and from 2 to
        // 3.
        MainGame game({[](server::Balance& balance) {
                           for (auto& level : balance.levels) {
                               level.levelup = 0;
                               level.successChance = 1;
                           }
                       },
                       {}});
        game.Tap("buttons/levelup");
        game.Until([&] { return game.Page().CurrentLevel() == 2; });
        if (c.viewOpen) {
            game.Tap("buttons/invite");
            ASSERT_EQ(game.CurrentView(), "ui_share");
        }
        // Stops in the very frame the reward becomes pending. The assertion after it confirms that
        // the dialog has not opened yet, so the tap lands in the gap between the two.
        game.Until([&] { return game.Page().PendingReward() == MainPage::RewardType::Levelup; });
        ASSERT_TRUE(game.Entries("ui_levelup_reward").empty());
        game.Tap("buttons/levelup");
        // A second is ample for a wrongly started level-up to send its request. With no view open,
        // the reward dialog opens during this time.
        game.Game().Pass(1);
        EXPECT_EQ(Requests(game, "levelup"), 1)
            << "a level-up started before the reward was offered";
        EXPECT_EQ(game.Page().CurrentLevel(), 2);
        if (c.viewOpen) {
            game.CloseView();
        }
        EXPECT_EQ(game.CurrentView(), "ui_levelup_reward");
        EXPECT_EQ(game.Entries("ui_levelup_reward").size(), 1u);

        // Once offered, the next level-up goes ahead.
        game.CloseView();
        game.Tap("buttons/levelup");
        game.Until([&] { return game.Page().CurrentLevel() == 3; });
        // The first level-up and this one; the tap made in the gap added nothing.
        EXPECT_EQ(Requests(game, "levelup"), 2);
    }
}

TEST(MainPage, ALevelUpCallThatFailsBringsTheBuildingBackAndTheButtonWorksAgain) {
    // The server breaks down on the first "levelup" only (a transport failure for the client).
    auto broken = std::make_shared<std::atomic<bool>>(true);
    main_test::Setup setup = FreeLevelUp(1);
    setup.tuneServer = [broken](server::ServerOptions& options) {
        // exchange reads and clears the flag in one step, so exactly one "levelup" throws and the
        // later ones run normally. The flag is shared because the lambda is copied into the
        // options, and atomic because the server may call it from another thread.
        options.onCall = [broken](std::string_view id, std::string_view) {
            if (id == "levelup" && broken->exchange(false)) {
                throw std::runtime_error("the server broke down");
            }
        };
    };
    MainGame game(setup);
    BuildingController* old = game.Page().CurrentBuilding();
    game.Tap("buttons/levelup");
    EXPECT_FALSE(game.Page().CanLevelup());
    // Waits for the failure to be counted first: the building returns only after it, so waiting
    // for an idle building alone could end too early.
    game.Until([&] { return game.Game().Engine().GetCounters().Get("error:1000") == 1; });
    game.UntilBuildingIdle();
    game.Game().Pass(0.2);
    EXPECT_EQ(game.Page().CurrentBuilding(), old) << "the same building, shown again";
    EXPECT_EQ(old->CurrentState(), BuildingController::State::None) << "its show clip is over";
    EXPECT_TRUE(game.Page().CanLevelup());

    game.Tap("buttons/levelup");
    game.Until([&] { return game.Page().CurrentLevel() == 2; });
    // Both attempts count, the one that broke down and the one that succeeded, as requests are
    // counted when made.
    EXPECT_EQ(Requests(game, "levelup"), 2);
}

TEST(MainPage, AFailedLevelUpBreaksTheBuildingAndStepsBackWithoutAReward) {
    // With a chance of 0 the page still moves to level 2 and shows its building; the break plays
    // there before the step back to level 1.
    MainGame game(FreeLevelUp(0));
    game.Tap("buttons/levelup");
    game.Until([&] { return game.Page().CurrentLevel() == 2; });
    game.Until([&] {
        return game.Page().CurrentBuilding()->CurrentState() == BuildingController::State::Break;
    });
    game.Game().Screenshot("main_page_break");
    EXPECT_FALSE(game.Page().CanLevelup());
    // The failure dialog too waits for an open view to close.
    game.Tap("buttons/invite");
    game.UntilBuildingIdle();
    game.Game().Pass(0.2);
    EXPECT_EQ(game.Page().PendingReward(), MainPage::RewardType::Break);
    EXPECT_TRUE(game.Entries("ui_fail_reward").empty());
    game.CloseView();
    EXPECT_EQ(game.CurrentView(), "ui_fail_reward");
    ASSERT_EQ(game.Entries("ui_fail_reward").size(), 1u);
    EXPECT_EQ(FloatAt(game.Entries("ui_fail_reward")[0], 0), 200.0f);
    EXPECT_TRUE(game.Entries("ui_levelup_reward").empty());
    // Showing the dialog does not unlock the button: that takes the step back to level 1 and the
    // end of its building's show clip.
    EXPECT_FALSE(game.Page().CanLevelup());

    // The failure dialog's answer steps the model back; the lower building comes back.
    game.CloseView();
    // The test calls LevelDown itself in place of the dialog's answer; the page notices the lower
    // level on the next frame.
    game.GetModel().LevelDown();
    game.Step();
    EXPECT_EQ(game.Page().CurrentLevel(), 1);
    EXPECT_EQ(game.Page().CurrentBuilding()->CurrentState(), BuildingController::State::Show);
    game.UntilBuildingIdle();
    game.Game().Pass(0.5);
    EXPECT_TRUE(game.Page().CanLevelup());
    EXPECT_EQ(game.Page().PendingReward(), MainPage::RewardType::None);
    // Stepping back must not offer the failure reward again, so the count stays at the one from
    // before.
    EXPECT_EQ(game.Entries("ui_fail_reward").size(), 1u);
    EXPECT_TRUE(game.Entries("ui_levelup_reward").empty());
}

TEST(MainPage, ClimbingLevelsKeepsOneBuildingOfTheShownLevel) {
    MainGame game({[](server::Balance& balance) {
                       for (auto& level : balance.levels) {
                           level.levelup = 0;
                           level.successChance = 1;
                       }
                   },
                   {}});
    constexpr int kTop = 16;
    for (int level = 2; level <= kTop; ++level) {
        game.Tap("buttons/levelup");
        // Waits for the dialog, not just the level, because the button stays locked until the
        // reward is offered.
        game.Until([&] { return game.CurrentView() == "ui_levelup_reward"; });
        ASSERT_EQ(game.Page().CurrentLevel(), level);
        game.CloseView();
    }
    // Gives the last replaced building time to leave the tree before the children are counted.
    game.Game().Pass(1);
    EXPECT_EQ(game.World().Find(MainGame::At("building/root"))->ChildCount(), 1u);
    EXPECT_EQ(game.Label("hud/level"), "Lv." + std::to_string(kTop));
    // Going from level 1 to 16 takes 15 level-ups with one dialog each, and the last one offers
    // the reward of level 15.
    EXPECT_EQ(game.Entries("ui_levelup_reward").size(), static_cast<std::size_t>(kTop - 1));
    EXPECT_EQ(FloatAt(game.Entries("ui_levelup_reward").back(), 0),
              Config::Instance()->GetBuildingInfo(kTop - 1)->reward);
    game.Game().Screenshot("main_page_level_16");
}

TEST(MainPage, TheServersReloadTimeEndsThePageAndLogsInAgain) {
    MainGame game({[](server::Balance& balance) { balance.reloadTime = 3000; }, {}});
    bool left = false;
    // The scene is checked after every frame because the client logs in again by itself and may
    // leave "start" soon. The 600 frames, 10 s at 1/60 s each, only bound the wait.
    for (int frame = 0; frame < 600 && !left; ++frame) {
        game.Step();
        left = game.Game().Scene() == "start";
    }
    EXPECT_TRUE(left) << "back to the start screen once the reload time ran out";
    game.Until([&] { return game.Game().Scene() == "main"; });
}

// A reload time of 0 or less from the server names no time: it is held to a floor instead of
// sending the client back to connect, log in and fetch the configuration every frame.
TEST(MainPage, AReloadTimeOfZeroOrLessDoesNotMakeTheClientLogInOverAndOver) {
    for (const double reloadTime : {0.0, -5000.0}) {
        SCOPED_TRACE(reloadTime);
        MainGame game(
            {[reloadTime](server::Balance& balance) { balance.reloadTime = reloadTime; }, {}});
        const engine::Counters& counters = game.Game().Engine().GetCounters();
        // Taken after the first login, so the comparison at the end counts only connects made
        // during play.
        const std::int64_t connectsAtStart = counters.Get("request:connect");
        // 30 s of play, in frames of 1/60 s, with real time for the server to answer.
        for (int frame = 0; frame < 30 * 60; ++frame) {
            game.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        EXPECT_EQ(counters.Get("request:connect"), connectsAtStart)
            << "no reload within the first 30 s";
        EXPECT_EQ(game.Game().Scene(), "main");
        // Exactly one warning: the bad value is reported when it arrives and not again on each
        // frame.
        EXPECT_EQ(game.World().Log().CountContaining(engine::LogLevel::Warning, "nextReloadTime"),
                  1);
    }
}

TEST(MainPage, NavigationButtonsOpenTheirViews) {
    const struct {
        const char* button;
        const char* view;
        std::size_t parms;
    } cases[] = {
        {"buttons/detail", "ui_redpocketdetail", 0}, {"buttons/rank", "ui_rankView", 0},
        {"buttons/info", "ui_building_info", 0},     {"buttons/strategy", "ui_rule", 1},
        {"buttons/user", "ui_usercenter", 0},        {"buttons/invite", "ui_share", 0},
    };
    MainGame game;
    for (const auto& c : cases) {
        // Cleared for each button, so that the single "click" expected below is its own.
        game.Sounds().clear();
        game.Tap(c.button);
        EXPECT_EQ(game.CurrentView(), c.view) << c.button;
        ASSERT_EQ(game.Entries(c.view).size(), 1u) << c.button;
        EXPECT_EQ(game.Entries(c.view)[0].size(), c.parms) << c.button;
        EXPECT_EQ(game.CountSound("click"), 1u) << c.button;
        game.CloseView();
    }
    // The recorded entry outlives its view, so the parameter can be read after the loop. Its kind
    // is asserted first because std::get throws on a mismatch.
    const engine::Value& page = game.Entries("ui_rule")[0][0];
    ASSERT_EQ(page.Kind(), engine::ValueKind::Enum);
    EXPECT_EQ(std::get<engine::EnumValue>(page.Data()).integer, 1) << "the guide page";
}

}  // namespace
