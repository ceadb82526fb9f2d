// The timed bonuses of the main page against the reference server and the scripted host: their
// gates, ads, requests, answers, dialogs and bridge reports, and the per-second labels.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "client/platform/sdk_manager.h"
#include "client/services/localization_manager.h"
#include "tests/client/views/main/main_game.h"

namespace {

using main_test::MainGame;
using main_test::Setup;

// Plays each timed bonus through the main page: tune the server's waits and limits, tap the
// button, answer the ad if one is asked for, and wait for the reply. The end of a claim is seen by
// the mask going away or, for the flying rewards, by their busy flag clearing. The tests then
// compare the player's state, the parameters recorded by the opened view, the reports to the host
// and the number of requests. Steps of a whole second are there to let the per-second labels and
// launches run.
float FloatAt(const engine::ValueList& parms, std::size_t index) {
    return index < parms.size() && parms[index].Kind() == engine::ValueKind::Float
               ? std::get<float>(parms[index].Data())
               : -1.0f;
}

// A missing parameter or one of another kind gives -1, so the comparison in the test fails instead
// of std::get throwing.
std::int64_t EnumAt(const engine::ValueList& parms, std::size_t index) {
    return index < parms.size() && parms[index].Kind() == engine::ValueKind::Enum
               ? std::get<engine::EnumValue>(parms[index].Data()).integer
               : -1;
}

std::string Localized(std::string_view key) {
    return LocalizationManager::Instance()->GetString(key);
}

Setup Tune(std::function<void(server::Balance&)> tune) {
    return {std::move(tune), {}};
}

// The ad type of the latest video the game asked for.
std::int32_t LastAdType(MainGame& game) {
    // The latest call is the one that counts, as a test may ask for several videos. Its first
    // argument is JSON text, parsed with exceptions turned off: bad text gives a value that is not
    // an object, and the result is 0, the same as for no call.
    const auto calls = game.Game().Host().CallsTo("playVideoAd");
    if (calls.empty()) {
        return 0;
    }
    const auto parsed =
        nlohmann::json::parse(std::get<std::string>(calls.back().arguments.at(0)), nullptr, false);
    return parsed.is_object() ? parsed.value("adType", 0) : 0;
}

TEST(MainPageBonuses, CountdownLabelsRoundHalvesToEven) {
    // The label is due after one second has passed, so each wait loses 1 before it is rounded: 3.5
    // leaves 2.5, which goes to the even 2, and 4.5 leaves 3.5, which goes to the even 4. Hours do
    // not wrap at a day: 90001 leaves 90000 seconds, or 25:00:00.
    const struct {
        float wait;  // one second before the refresh
        const char* label;
    } cases[] = {
        {3.5f, "00:00:02"},  {4.5f, "00:00:04"},    {1.4f, "00:00:00"},
        {61.0f, "00:01:00"}, {3662.0f, "01:01:01"}, {90001.0f, "25:00:00"},
    };
    MainGame game;
    for (const auto& c : cases) {
        game.GetPlayer().SetOnLineAwardOver(false);
        game.GetPlayer().SetOnLineAwardCd(c.wait);
        game.Step(1.0);
        EXPECT_EQ(game.Label("buttons/online/countdown"), c.label) << c.wait;
        // The effect marks a ready award and must stay hidden even where 0.4 seconds are left and
        // the label already reads 00:00:00.
        EXPECT_FALSE(game.Shown("buttons/online/effect"));
    }
    // The rain's wait is whole seconds, counted down by the frames.
    game.GetPlayer().SetRedRainCount(2);
    game.GetPlayer().SetRedRainCd(3601);
    game.Step(1.0);
    EXPECT_EQ(game.Label("buttons/rain/countdown"), "01:00:00");
    EXPECT_TRUE(game.Shown("buttons/rain/countdown"));
}

TEST(MainPageBonuses, TheOnlineButtonShowsReadyWaitingAndOver) {
    MainGame game;
    // Looks the image up at each call, so it gives the sprite of that moment.
    auto sprite = [&] {
        return game.World()
            .Find(MainGame::At("buttons/online"))
            ->GetComponent<engine::Image>()
            ->Sprite()
            .path;
    };
    game.Step(1.0);
    EXPECT_EQ(game.Label("buttons/online/countdown"), Localized("can_get"));
    EXPECT_TRUE(game.Shown("buttons/online/effect"));
    EXPECT_EQ(sprite(), "sprites/icon_online_ready.svg");
    // The wait is still over here, so this flag must win over the ready state.
    game.GetPlayer().SetOnLineAwardOver(true);
    game.Step(1.0);
    EXPECT_EQ(game.Label("buttons/online/countdown"), Localized("online_over"));
    EXPECT_FALSE(game.Shown("buttons/online/effect"));
    EXPECT_EQ(sprite(), "sprites/icon_online_waiting.svg");
    game.Tap("buttons/online");
    // The tap is stopped on the client: no request leaves, and no mask goes up that would need an
    // answer to clear it.
    EXPECT_EQ(Requests(game, "getOnlineReward"), 0);
    EXPECT_FALSE(game.Shown("mask"));
}

TEST(MainPageBonuses, TheOnlineAwardGrantsGoldAndRestartsItsWait) {
    MainGame game(Tune([](server::Balance& b) { b.waits.onlineReward = 1500; }));
    game.Tap("buttons/online");
    EXPECT_TRUE(game.Shown("mask"));
    // The mask covers the page from the tap until the answer has been handled, so its end is the
    // signal that the results can be read.
    game.Until([&] { return !game.Shown("mask"); });
    // The tolerance leaves room for the countdown to lose a little time before the check.
    EXPECT_NEAR(game.GetPlayer().OnLineAwardCd(), 1.5f, 0.003) << "1500 ms keeps its half second";
    EXPECT_EQ(game.GetPlayer().Money(), 300) << "30 production steps of 10 gold";
    EXPECT_EQ(game.CurrentView(), "ui_getgold");
    ASSERT_EQ(game.Entries("ui_getgold").size(), 1u);
    const engine::ValueList& parms = game.Entries("ui_getgold")[0];
    EXPECT_EQ(FloatAt(parms, 0), 300.0f);
    ASSERT_EQ(parms.size(), 2u);
    // The second parameter offers the doubled reward; the online award comes without it.
    EXPECT_EQ(parms[1], engine::Value(false));
    const auto reports = game.Game().Host().CallsTo("onlineReward");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].arguments, (engine::HostArguments{300.0f}));
    EXPECT_EQ(game.GetPlayer().OnlineDailyInfo().todayOnlineRewardCount, 1);
    // The wait gates the button.
    game.CloseView();
    // About 1.5 seconds of wait were just granted and hardly any have passed, so the count of
    // requests must stay at 1.
    game.Tap("buttons/online");
    EXPECT_EQ(Requests(game, "getOnlineReward"), 1);
}

TEST(MainPageBonuses, TheRainWaitsForItsVideoAndCutsItsWaitToWholeSeconds) {
    MainGame game(Tune([](server::Balance& b) { b.waits.redPocketRain = 1999; }));
    game.Step(1.0);
    EXPECT_EQ(game.Label("buttons/rain/countdown"),
              LocalizationManager::Instance()->GetStringFormat("redpocket_countDownTimes", {5}));
    game.Tap("buttons/rain");
    EXPECT_TRUE(game.Shown("mask"));
    EXPECT_EQ(LastAdType(game), static_cast<std::int32_t>(AdType::RedRain));
    // The mask is already up, but the request must wait until the video has been watched.
    EXPECT_EQ(Requests(game, "redpocketrain"), 0);
    game.AnswerVideo();
    game.Until([&] { return !game.Shown("mask"); });
    EXPECT_EQ(Requests(game, "redpocketrain"), 1);
    // One of the five rains shown on the label is spent.
    EXPECT_EQ(game.GetPlayer().RedRainCount(), 4);
    // These bounds catch both mistakes in the conversion: keeping the fraction would leave nearly
    // 2 seconds, and so would rounding up.
    EXPECT_LE(game.GetPlayer().RedRainCd(), 1.0f);
    EXPECT_GT(game.GetPlayer().RedRainCd(), 0.9f) << "1999 ms is one whole second";
    EXPECT_GT(game.GetPlayer().Rmb(), 0);
    EXPECT_EQ(game.CurrentView(), "ui_showredpocket");
    ASSERT_EQ(game.Entries("ui_showredpocket").size(), 1u);
    const engine::ValueList& parms = game.Entries("ui_showredpocket")[0];
    EXPECT_EQ(FloatAt(parms, 0), game.GetPlayer().Rmb()) << "the first rain is all the cash";
    EXPECT_EQ(EnumAt(parms, 1), 1) << "RedRain";
    EXPECT_EQ(game.HostCalls("redRain"), 1u);
}

TEST(MainPageBonuses, AFailedRainVideoReleasesTheScreen) {
    MainGame game;
    game.Tap("buttons/rain");
    ASSERT_TRUE(game.Shown("mask"));
    // The failed answer must drop the mask by itself, as no request follows whose reply could do
    // it.
    game.AnswerVideo("Fail");
    EXPECT_FALSE(game.Shown("mask"));
    EXPECT_EQ(Requests(game, "redpocketrain"), 0);
    // The player may ask again.
    game.Tap("buttons/rain");
    EXPECT_TRUE(game.Shown("mask"));
    // The count covers both taps, so the second one really reached the host.
    EXPECT_EQ(game.HostCalls("playVideoAd"), 2u);
}

// Another video asked for while the rain's plays (a dialog's doubled reward) takes its place:
// the rain's video will never come back to it, so its mask must not stay up.
TEST(MainPageBonuses, ARainVideoReplacedByAnotherReleasesTheScreen) {
    MainGame game;
    game.Tap("buttons/rain");
    ASSERT_TRUE(game.Shown("mask"));
    std::vector<std::string> doubled;
    // Asks the manager directly, as a dialog would, with a callback of its own. The callback holds
    // the vector by reference, so the vector must outlive the video.
    SDKManager::Instance()->PlayVideoAd(AdType::LevelUp,
                                        [&](const std::string& adId) { doubled.push_back(adId); });
    // The mask must fall as soon as the video is replaced, before any answer or frame.
    EXPECT_FALSE(game.Shown("mask"));
    // The host gives one answer, and it belongs to the latest request; the rain's callback must
    // not run on it.
    game.AnswerVideo();
    game.Step(0.1f);
    EXPECT_EQ(doubled.size(), 1u) << "the video was the dialog's";
    EXPECT_EQ(Requests(game, "redpocketrain"), 0);
    game.Tap("buttons/rain");
    EXPECT_TRUE(game.Shown("mask")) << "the rain can be asked again";
}

TEST(MainPageBonuses, RainGates) {
    // No rains left, or a count below zero, blocks the tap, and so does any wait above zero, even
    // 0.01. A wait below zero counts as over.
    const struct {
        std::int32_t count;
        float wait;
        bool asks;
    } cases[] = {{0, 0, false},     {-1, 0, false}, {2, 5, false},
                 {2, 0.01f, false}, {1, 0, true},   {1, -3, true}};
    MainGame game;
    for (const auto& c : cases) {
        // Forgets the host calls of the case before, so that the count below is for this tap
        // alone.
        game.Game().Host().Clear();
        game.GetPlayer().SetRedRainCount(c.count);
        // The rain wait is stored in whole seconds; a fraction comes from the countdown.
        game.GetPlayer().SetRedRainCd(c.wait);
        // Setting 0.01 directly would lose the fraction, so the wait is set to 1 and run down by
        // 0.99 seconds.
        if (c.wait > 0 && c.wait < 1) {
            game.GetPlayer().SetRedRainCd(1);
            game.Step(1 - c.wait);
        }
        game.Tap("buttons/rain");
        EXPECT_EQ(game.HostCalls("playVideoAd"), c.asks ? 1u : 0u) << c.count << " " << c.wait;
        EXPECT_EQ(game.Shown("mask"), c.asks) << c.count << " " << c.wait;
        // The video is never answered in this test, so the mask is taken down by hand; otherwise
        // the next case would start with it up.
        game.Page().SetMaskStates(false);
    }
    game.GetPlayer().SetRedRainCount(0);
    game.Step(1.0);
    EXPECT_EQ(game.Label("buttons/rain/countdown"), Localized("redpocket_noTimes"));
}

TEST(MainPageBonuses, TheLevelUpRedPocketByItsState) {
    MainGame game;  // level 5 is the first with a red pocket
    EXPECT_TRUE(game.Shown("buttons/pocket/lock"));
    EXPECT_EQ(game.Label("buttons/pocket/lock"), "Lv.5");
    game.Tap("buttons/pocket");
    EXPECT_EQ(game.Toast(), Localized("level_limit"));
    // The locked tap ends in the toast, with neither a request nor a mask.
    EXPECT_EQ(Requests(game, "getLvUpRedPocket"), 0);
    EXPECT_FALSE(game.Shown("mask"));
    game.Game().Screenshot("main_page_toast");

    // Only the client's copy of the state is changed; the button follows it on the next frame.
    game.GetPlayer().SetLvUpRedPocketStatus({wire::kPocketReady, 0});
    game.Step();
    EXPECT_FALSE(game.Shown("buttons/pocket/lock"));
    game.GetPlayer().SetLvUpRedPocketStatus({wire::kPocketNoneLeft, 0});
    game.Step();
    EXPECT_FALSE(game.Shown("buttons/pocket"));
    // Hiding is one way: a ready state after none were left does not bring the button back.
    game.GetPlayer().SetLvUpRedPocketStatus({wire::kPocketReady, 0});
    game.Step();
    EXPECT_FALSE(game.Shown("buttons/pocket")) << "nothing shows the button again";
}

TEST(MainPageBonuses, AnOpenLevelUpRedPocketIsClaimed) {
    // Gives the first level a pocket, so that a new player can claim without levelling up.
    MainGame game(Tune([](server::Balance& b) { b.levels.at(0).hasRodPocket = true; }));
    EXPECT_FALSE(game.Shown("buttons/pocket/lock"));
    game.Tap("buttons/pocket");
    EXPECT_TRUE(game.Shown("mask"));
    game.Until([&] { return !game.Shown("mask"); });
    EXPECT_GT(game.GetPlayer().Rmb(), 0);
    // The answer carries the state of the next pocket, which puts the lock back on the button.
    EXPECT_EQ(game.GetPlayer().LvUpRedPocketStatus().nextPocketStatus, wire::kPocketLocked);
    ASSERT_EQ(game.Entries("ui_showredpocket").size(), 1u);
    EXPECT_EQ(FloatAt(game.Entries("ui_showredpocket")[0], 0), game.GetPlayer().Rmb());
    EXPECT_EQ(EnumAt(game.Entries("ui_showredpocket")[0], 1), 0) << "RankUp";
    game.Step();
    EXPECT_TRUE(game.Shown("buttons/pocket/lock"));
}

TEST(MainPageBonuses, ShakeOutcomesOpenTheirViews) {
    // Each row gives one outcome all the weight, which makes the draw certain, and names the view
    // and how many parameters it gets: none for the ad, amount and double choice for gold, the
    // amount alone for the pocket.
    const struct {
        double interstitialAd, gold, redPocket;
        std::int32_t type;
        const char* view;
        std::size_t parms;
    } cases[] = {
        {1, 0, 0, 1, "ui_tablead", 0},
        {0, 1, 0, 2, "ui_getgold", 2},
        {0, 0, 1, 3, "ui_shakeredpocket", 1},
    };
    for (const auto& c : cases) {
        // A new game for each row, because the limit of one shake a day is used up by the first
        // tap. Capturing the row by reference is fine, as it outlives the game.
        MainGame game(Tune([&c](server::Balance& b) {
            b.shake = {c.interstitialAd, c.gold, c.redPocket};
            b.daily.shake = 1;
        }));
        game.Tap("buttons/shake");
        EXPECT_EQ(game.Game().Host().Vibrations().size(), 2u) << c.view;
        EXPECT_TRUE(game.Shown("mask")) << c.view;
        game.Until([&] { return !game.Shown("mask"); });
        EXPECT_EQ(game.CurrentView(), c.view);
        ASSERT_EQ(game.Entries(c.view).size(), 1u) << c.view;
        const engine::ValueList& parms = game.Entries(c.view)[0];
        EXPECT_EQ(parms.size(), c.parms) << c.view;
        if (c.type == 2) {
            EXPECT_EQ(FloatAt(parms, 0), 150.0f) << "15 production steps of 10 gold";
            EXPECT_EQ(parms.at(1), engine::Value(true)) << "with the double choice";
        }
        const auto reports = game.Game().Host().CallsTo("shake");
        ASSERT_EQ(reports.size(), 1u) << c.view;
        // The report carries the number of the outcome, not the name of the view or the amount.
        EXPECT_EQ(reports[0].arguments, (engine::HostArguments{c.type})) << c.view;
        EXPECT_TRUE(game.GetPlayer().TodayShakeIsOver()) << c.view;

        game.CloseView();
        // Clears the vibrations of the first shake, so the list shows whether the refused one
        // shook the device.
        game.Game().Host().Clear();
        game.Tap("buttons/shake");
        EXPECT_EQ(game.Toast(), Localized("shake_over")) << c.view;
        EXPECT_TRUE(game.Game().Host().Vibrations().empty()) << c.view;
        // Still the single request of the first tap: the used-up day is checked before anything is
        // sent.
        EXPECT_EQ(Requests(game, "shake"), 1) << c.view;
    }
}

TEST(MainPageBonuses, TheMoneyBoxFliesIsClaimedAndAsksForAnAdWhenTold) {
    MainGame game(Tune([](server::Balance& b) { b.waits.flyMoneyBox = 0; }));
    game.Step(1.0);
    ASSERT_TRUE(game.Shown("flymoney")) << "the box flies once its wait is over";
    game.Game().Pass(0.3);
    game.Game().Screenshot("main_page_fly_box");
    game.Tap("flymoney");
    // The box disappears on the tap itself, before the server has answered.
    EXPECT_FALSE(game.Shown("flymoney"));
    const auto reports = game.Game().Host().CallsTo("flyReward");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].arguments, (engine::HostArguments{std::string("gold")}));
    EXPECT_EQ(game.HostCalls("playFullScreen"), 0u) << "the first box needs no ad";
    // This flag is up from the tap until the claim is finished, even when no ad is played, so the
    // test waits on it; the mask is not used here.
    EXPECT_TRUE(game.Page().FlyMoneyIsADing());
    game.Until([&] { return !game.Page().FlyMoneyIsADing(); });
    EXPECT_EQ(game.GetPlayer().Money(), 200) << "20 production steps of 10 gold";
    ASSERT_EQ(game.Entries("ui_getgold").size(), 1u);
    EXPECT_EQ(FloatAt(game.Entries("ui_getgold")[0], 0), 200.0f);
    EXPECT_EQ(game.Entries("ui_getgold")[0].at(1), engine::Value(false));
    // The first answer says that the next box needs an ad, which the second half of the test
    // relies on.
    EXPECT_TRUE(game.GetPlayer().FlyMoneyHasAD());
    EXPECT_FALSE(game.Shown("mask"));
    game.CloseView();

    // A little over one second, so that at least one per-second check falls inside it and launches
    // the next box.
    game.Game().Pass(1.1);
    ASSERT_TRUE(game.Shown("flymoney"));
    game.Tap("flymoney");
    EXPECT_EQ(game.HostCalls("playFullScreen"), 1u);
    // Leaves the ad unanswered for half a second, time enough for a request sent too early to show
    // in the count.
    game.Game().Pass(0.5);
    EXPECT_EQ(Requests(game, "getFlyMoneyBoxReward"), 1) << "the claim waits for the ad";
    game.AnswerFullScreen("true");
    game.Until([&] { return !game.Page().FlyMoneyIsADing(); });
    EXPECT_EQ(Requests(game, "getFlyMoneyBoxReward"), 2);
}

TEST(MainPageBonuses, AnOverBoxToastsAndIsNotLaunchedAgain) {
    MainGame game(Tune([](server::Balance& b) {
        b.waits.flyMoneyBox = 0;
        // With one box a day, the first claim also marks the day's boxes as over.
        b.daily.flyMoneyBox = 1;
    }));
    game.Step(1.0);
    game.Tap("flymoney");
    game.Until([&] { return !game.Page().FlyMoneyIsADing(); });
    EXPECT_TRUE(game.GetPlayer().FlyMoneyOver());
    // Three seconds cover several launch checks, and none of them may send a box.
    game.Game().Pass(3);
    EXPECT_FALSE(game.Shown("flymoney"));

    // A box still flying when the day's boxes ran out.
    game.GetPlayer().SetFlyMoneyOver(false);
    game.Game().Pass(1.1);
    ASSERT_TRUE(game.Shown("flymoney"));
    game.GetPlayer().SetFlyMoneyOver(true);
    game.Game().Host().Clear();
    game.Tap("flymoney");
    EXPECT_EQ(game.Toast(), Localized("flymoney_over"));
    EXPECT_EQ(game.HostCalls("flyReward"), 1u) << "reported before any check";
    // The one request is from the first box; the late tap reports and toasts but claims nothing.
    EXPECT_EQ(Requests(game, "getFlyMoneyBoxReward"), 1);
}

TEST(MainPageBonuses, TheFlyingRedPocketNeedsAVideo) {
    MainGame game(Tune([](server::Balance& b) { b.daily.flyRedPocket = 1; }));
    game.Step(1.0);
    ASSERT_TRUE(game.Shown("flyrmb"));
    game.Tap("flyrmb");
    const auto reports = game.Game().Host().CallsTo("flyReward");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].arguments, (engine::HostArguments{std::string("Rmb")}));
    // The video is asked for at the first tap, where the money box may skip its ad.
    EXPECT_EQ(LastAdType(game), static_cast<std::int32_t>(AdType::Fly));
    // Unlike the rain, this video puts up no mask; the busy flag marks the claim instead.
    EXPECT_FALSE(game.Shown("mask"));
    game.AnswerVideo();
    game.Until([&] { return !game.Page().FlyRmbIsADing(); });
    ASSERT_EQ(game.Entries("ui_showredpocket").size(), 1u);
    // The player had no cash before, so the amount shown must equal the whole balance.
    EXPECT_EQ(FloatAt(game.Entries("ui_showredpocket")[0], 0), game.GetPlayer().Rmb());
    EXPECT_EQ(EnumAt(game.Entries("ui_showredpocket")[0], 1), 1) << "shown as rain";
    EXPECT_TRUE(game.GetPlayer().FlyRmbOver()) << "the day's only one";
    // With the daily limit of 1 used up, the per-second checks must not launch another.
    game.Game().Pass(3);
    EXPECT_FALSE(game.Shown("flyrmb"));
}

}  // namespace
