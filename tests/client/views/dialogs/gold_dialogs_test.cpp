// The gold dialogs against the reference server: what each shows, what it asks the server,
// and what the answer changes in the dialog and the player.
#include <gtest/gtest.h>

#include "tests/client/views/dialogs/dialog_game.h"
#include "tests/client/views/dialogs/dialog_paths.h"
#include "wire/api_calls.h"
#include "wire/reward_records.h"

namespace {

using dialogs_test::At;
using dialogs_test::DialogGame;
using dialogs_test::kGold;
using dialogs_test::kLevelUp;
using dialogs_test::kNoMoney;
using dialogs_test::SessionSetup;

// Each test starts its own DialogGame, opens a dialog by name with an amount, taps controls by
// path and then reads the labels, the player and the requests sent. A claim is answered some
// frames after the tap, so results are read only once Until has seen the dialog change. A doubled
// claim needs AnswerVideo between the tap and that wait, and a refused one goes through
// AwaitRefusal. Tuned fixes the server's draws and prices, which lets the tests expect exact
// amounts.
constexpr const char* kFail = "ui_fail_reward/frame/content/";

// Waits for the dialog's request to be refused, then lets the dialog take the failure in.
void AwaitRefusal(DialogGame& game) {
    // Kept across polls because ConsumeError removes the error it returns. Once one is held the
    // queue is left alone, so a later error stays there.
    std::optional<NetError> refusal;
    game.Until([&] {
        if (!refusal) {
            refusal = Network::Instance()->ConsumeError();
        }
        return refusal.has_value();
    });
    game.Game().Pass(0.2);
}

// Every shake draws gold, every level is free to leave, and the first one may be made to fail.
SessionSetup Tuned(double successChance = 1) {
    SessionSetup setup;
    // The chance is captured by value because the function is stored in the setup and runs after
    // Tuned has returned.
    setup.tuneBalance = [successChance](server::Balance& balance) {
        balance.shake = {0, 1, 0};
        for (auto& level : balance.levels) {
            // With no price to pay, a player without gold can level up at once, and a later
            // balance shows the rewards alone.
            level.levelup = 0;
        }
        // Only the first level's chance is set: 1 makes the step from level 1 to 2 certain, 0
        // makes it fail, which the fail dialog's tests need.
        balance.levels.at(0).successChance = successChance;
    };
    return setup;
}

// The second parameter picks the mode. With false there is nothing left to choose and only "sure"
// shows; with true, as in the tests below, "normal" and "double" show instead. The feed ad is
// asked for once on opening and closed with the dialog.
TEST(GetGoldView, AGrantedAmountShowsOnlyTheConfirmButton) {
    DialogGame game;
    game.Open("ui_getgold", {150.0f, false});
    EXPECT_EQ(game.Label(At(kGold, "amount/value")), "150");
    EXPECT_EQ(game.Label(At(kGold, "ad_times")), "今日剩余视频次数：30");
    EXPECT_TRUE(game.Shown(At(kGold, "sure")));
    EXPECT_FALSE(game.Shown(At(kGold, "normal")));
    EXPECT_FALSE(game.Shown(At(kGold, "double")));
    game.Game().Pass(0.5);
    game.Game().Screenshot("ui_getgold_granted");

    game.Tap(At(kGold, "sure"));
    EXPECT_EQ(game.Current(), "");
    EXPECT_EQ(game.FeedAdCalls(), (std::vector<std::string>{"showFeedAd", "closeFeedAd"}));
    EXPECT_EQ(game.World().Log().CountAtLevel(engine::LogLevel::Error), 0)
        << game.Game().ErrorLines();
}

TEST(GetGoldView, TheDoubledAnswerShowsTwiceTheOfferWhateverTheBalance) {
    DialogGame game(Tuned());
    game.Call(wire::api::GetGold::id);  // some gold first, so the balance differs from the reward
    // The shake has to reach the server before the dialog claims, because the claim is paid from
    // that draw. Without one the server refuses, as ARefusedClaimLeavesTheChoiceAndAWayOut shows.
    const auto shake = engine::FromJson<wire::ShakeResp>(game.Call(wire::api::Shake::id));
    ASSERT_EQ(shake.value.shakeEventType, wire::kShakeGold);
    ASSERT_EQ(shake.value.eventValue, 150.0f);

    game.Open("ui_getgold", {150.0f, true});
    EXPECT_EQ(game.Label(At(kGold, "amount/value")), "150");
    EXPECT_TRUE(game.Shown(At(kGold, "normal")));
    EXPECT_TRUE(game.Shown(At(kGold, "double")));
    EXPECT_FALSE(game.Shown(At(kGold, "sure")));
    game.Game().Pass(0.5);
    game.Game().Screenshot("ui_getgold_choose");

    game.Tap(At(kGold, "double"));
    ASSERT_EQ(game.VideoAsks(), 1u);
    game.AnswerVideo();
    game.Until([&] { return game.Shown(At(kGold, "sure")); });

    // Comparing the whole list also proves that the claim went out once. It carries the id of the
    // video just asked for, and with that id the server pays 2 x 150 = 300.
    EXPECT_EQ(game.SentWith(wire::api::ShakeReward::id),
              (std::vector<std::string>{R"({"adId":")" + game.LastVideoAsk().adId + R"("})"}));
    // The label must come from the reward and not from the balance: it reads 300 while the player
    // holds 20 + 300 = 320. Without the earlier GetGold call both would be 300 and a mix-up would
    // pass unseen.
    EXPECT_EQ(game.Label(At(kGold, "amount/value")), "300");
    EXPECT_EQ(game.GetPlayer().Money(), 320.0f) << "the server's balance: 20 clicked, 300 won";
    EXPECT_EQ(game.GetPlayer().ADTimes(), 29);
    EXPECT_EQ(game.Label(At(kGold, "ad_times")), "今日剩余视频次数：29");
    EXPECT_FALSE(game.Shown(At(kGold, "normal")));
    EXPECT_FALSE(game.Shown(At(kGold, "double")));
    EXPECT_GT(game.GetPlayer().ADCDTimes(), 29.0f) << "the completed video restarts the wait";
    game.Game().Pass(0.5);
    game.Game().Screenshot("ui_getgold_doubled");
}

// The plain claim is the same request as the doubled one with an empty ad id. It pays 150 once, so
// the balance goes from 0 to 150.
TEST(GetGoldView, ThePlainChoiceTakesTheOfferWithoutAVideo) {
    DialogGame game(Tuned());
    game.Call(wire::api::Shake::id);
    game.Open("ui_getgold", {150.0f, true});
    game.Tap(At(kGold, "normal"));
    game.Until([&] { return game.Shown(At(kGold, "sure")); });
    EXPECT_EQ(game.SentWith(wire::api::ShakeReward::id),
              (std::vector<std::string>{R"({"adId":""})"}));
    EXPECT_EQ(game.VideoAsks(), 0u);
    EXPECT_EQ(game.Label(At(kGold, "amount/value")), "150");
    EXPECT_EQ(game.GetPlayer().Money(), 150.0f);
    EXPECT_EQ(game.GetPlayer().ADTimes(), 30) << "the empty ad id spends no ad";
}

// A refused claim that was not made (no shake drawn, so nothing is owed): the choice stays for
// another try, and the frame's close button is a way out.
TEST(RewardDialogs, ARefusedClaimLeavesTheChoiceAndAWayOut) {
    // Each case names the view, its opening parameters, the root its buttons lie under and the
    // confirm button that must stay hidden.
    const struct {
        const char* view;
        engine::ValueList parms;
        const char* content;
        const char* confirm;
    } cases[] = {{"ui_getgold", {150.0f, true}, kGold, "sure"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        DialogGame game;
        game.Open(c.view, c.parms);
        game.Tap(At(c.content, "normal"));
        // The checks below only mean something after the refusal: before it the choice could still
        // be showing, and the money still be 0, just because no answer had come.
        AwaitRefusal(game);
        EXPECT_TRUE(game.Shown(At(c.content, "normal")));
        EXPECT_TRUE(game.Shown(At(c.content, "double")));
        EXPECT_FALSE(game.Shown(At(c.content, c.confirm)));
        // The close button lies beside the content and not inside it, so its path is built from
        // the view's name.
        const std::string close = std::string(c.view) + "/frame/close";
        EXPECT_TRUE(game.Shown(close));
        EXPECT_EQ(game.GetPlayer().Money(), 0.0f);
        game.Tap(close);
        EXPECT_EQ(game.Current(), "");
    }
}

// A claim the server says was made already (no level-up reward is owed: it was taken, its
// answer lost) closes its dialog; the state the server holds shows through the resync.
TEST(RewardDialogs, AClaimMadeAlreadyClosesItsDialog) {
    DialogGame game;
    game.Open("ui_levelup_reward", {200.0f});
    game.Tap(At(kLevelUp, "normal"));
    AwaitRefusal(game);
    // No tap closes the dialog here. It closes itself, possibly later than the time AwaitRefusal
    // lets pass, so the test waits for it.
    game.Until([&] { return game.Current().empty(); });
    EXPECT_EQ(game.GetPlayer().Money(), 0.0f);
    EXPECT_FALSE(UIManager::Instance()->ShowingUI());
}

// Two rewards are taken in one session, first plain and then doubled, so the second opening also
// shows that the dialog keeps nothing of the first claim.
TEST(LevelUpRewardView, PlainSpendsNoAdAndDoubleShowsTheServersAmount) {
    DialogGame game(Tuned());
    Model::Instance()->LevelUp();
    // Level 2 shows that the level-up has been answered and a reward is owed. Opening the dialog
    // earlier could get the claim refused.
    game.Until([&] { return game.GetPlayer().Level() == 2; });
    // Read before the claim, so the later check measures the 200 of the reward and nothing else.
    const float balance = game.GetPlayer().Money();

    game.Open("ui_levelup_reward", {200.0f});
    EXPECT_EQ(game.Label(At(kLevelUp, "amount/value")), "200");
    EXPECT_EQ(game.Label(At(kLevelUp, "ad_times")), "今日剩余视频次数：30");
    EXPECT_FALSE(game.Shown(At(kLevelUp, "ok")));
    game.Game().Pass(0.5);
    game.Game().Screenshot("ui_levelup_reward_choose");

    // The plain reward: "levelupreward" with the empty ad id, which the server pays undoubled
    // and without spending an ad.
    game.Tap(At(kLevelUp, "normal"));
    game.Until([&] { return game.Shown(At(kLevelUp, "ok")); });
    EXPECT_EQ(game.SentWith(wire::api::LevelUpReward::id),
              (std::vector<std::string>{R"({"adId":""})"}));
    EXPECT_EQ(game.VideoAsks(), 0u);
    EXPECT_EQ(game.Label(At(kLevelUp, "amount/value")), "200");
    EXPECT_EQ(game.GetPlayer().Money(), balance + 200.0f);
    EXPECT_EQ(game.GetPlayer().ADTimes(), 30);
    EXPECT_FALSE(game.Shown(At(kLevelUp, "normal")));
    EXPECT_FALSE(game.Shown(At(kLevelUp, "double")));
    game.Game().Pass(0.5);
    game.Game().Screenshot("ui_levelup_reward_taken");
    game.Tap(At(kLevelUp, "ok"));
    EXPECT_EQ(game.Current(), "");

    // The next level-up, doubled: the label shows the server's amount.
    Model::Instance()->LevelUp();
    game.Until([&] { return game.GetPlayer().Level() == 3; });
    game.Open("ui_levelup_reward", {280.0f});
    EXPECT_TRUE(game.Shown(At(kLevelUp, "normal"))) << "each entry starts by choosing";
    game.Tap(At(kLevelUp, "double"));
    game.AnswerVideo();
    game.Until([&] { return game.Shown(At(kLevelUp, "ok")); });
    // The list still holds the plain claim from the first half, so only its last entry belongs to
    // this one. The 280 offered becomes 560, and the two claims together spend one ad, 30 to 29.
    EXPECT_EQ(game.SentWith(wire::api::LevelUpReward::id).back(),
              R"({"adId":")" + game.LastVideoAsk().adId + R"("})");
    EXPECT_EQ(game.Label(At(kLevelUp, "amount/value")), "560");
    EXPECT_EQ(game.GetPlayer().ADTimes(), 29);
    EXPECT_EQ(game.World().Log().CountAtLevel(engine::LogLevel::Error), 0)
        << game.Game().ErrorLines();
}

// The fail dialog claims through the same call as the level-up reward, but its body is an empty
// object without an ad id. The answer pays 200, spends no ad and takes the level from 2 back to 1.
TEST(FailRewardView, TheAnswerClosesTheDialogAndStepsTheLevelDown) {
    DialogGame game(Tuned(/*successChance=*/0));
    Model::Instance()->LevelUp();
    // A failed attempt shows the next level until its building has broken.
    game.Until([&] { return game.GetPlayer().Level() == 2; });

    game.Open("ui_fail_reward", {200.0f});
    EXPECT_EQ(game.Label(At(kFail, "amount/value")), "200");
    EXPECT_TRUE(game.FeedAdCalls().empty()) << "no feed ad on the fail dialog";
    game.Game().Pass(0.5);
    game.Game().Screenshot("ui_fail_reward");

    game.Tap(At(kFail, "ok"));
    EXPECT_EQ(game.GetPlayer().Level(), 2) << "nothing changes before the answer";
    // The dialog closes on the answer and not on the tap, so an empty current view also means that
    // the level and the money can be read.
    game.Until([&] { return game.Current().empty(); });
    EXPECT_EQ(game.SentWith(wire::api::LevelUpReward::id), (std::vector<std::string>{"{}"}));
    EXPECT_EQ(game.GetPlayer().Level(), 1);
    EXPECT_EQ(game.GetPlayer().Money(), 200.0f) << "the answer's money";
    EXPECT_EQ(game.GetPlayer().ADTimes(), 30);
    EXPECT_FALSE(UIManager::Instance()->ShowingUI());
    EXPECT_EQ(game.VideoAsks(), 0u);
    EXPECT_EQ(game.World().Log().CountAtLevel(engine::LogLevel::Error), 0)
        << game.Game().ErrorLines();
}

// The consolation was taken already (its answer lost): the dialog closes, and the level is the
// server's through the resync, not stepped down once more.
TEST(FailRewardView, AConsolationTakenAlreadyClosesItWithTheServersLevel) {
    DialogGame game(Tuned(/*successChance=*/0));
    Model::Instance()->LevelUp();
    game.Until([&] { return game.GetPlayer().Level() == 2; });
    // Claiming past the dialog stands for the claim whose answer was lost: the server has paid, so
    // the dialog's own request for the same attempt is refused.
    const auto taken = engine::FromJson<wire::FailRewardView::LevelUpRewardResp>(
        game.Call(wire::api::LevelUpReward::id, "{}"));
    ASSERT_TRUE(taken);

    game.Open("ui_fail_reward", {200.0f});
    game.Tap(At(kFail, "ok"));
    AwaitRefusal(game);
    // Closing and the resync of the level need not fall in the same frame, so both are awaited
    // together.
    game.Until([&] { return game.Current().empty() && game.GetPlayer().Level() == 1; });
    // The extra second gives a second, wrong step down time to show before the level is checked
    // again.
    game.Game().Pass(1);
    EXPECT_EQ(game.GetPlayer().Level(), 1);
    EXPECT_EQ(game.GetPlayer().Money(), taken.value.money) << "the server's gold";
}

// The offer page and the granted page exclude each other. The video earns the offer itself and
// doubles nothing: 120 is shown on both pages, the balance goes from 0 to 120 and the ads left
// from 30 to 29.
TEST(NoMoneyView, TheVideoTurnsToTheGrantedPage) {
    DialogGame game;
    game.Open("ui_no_money", {120.0f});
    EXPECT_TRUE(game.Shown(At(kNoMoney, "page1")));
    EXPECT_FALSE(game.Shown(At(kNoMoney, "page2")));
    EXPECT_EQ(game.Label(At(kNoMoney, "page1/amount/value")), "+120");
    EXPECT_EQ(game.Label(At(kNoMoney, "page1/ad_times")), "今日剩余视频次数：30");
    game.Game().Pass(0.5);
    game.Game().Screenshot("ui_no_money_offer");

    game.Tap(At(kNoMoney, "page1/ad"));
    EXPECT_EQ(game.LastVideoAsk().adType, 3);
    game.AnswerVideo();
    game.Until([&] { return game.Shown(At(kNoMoney, "page2")); });
    EXPECT_FALSE(game.Shown(At(kNoMoney, "page1")));
    EXPECT_EQ(game.Label(At(kNoMoney, "page2/amount/value")), "+120");
    EXPECT_EQ(game.GetPlayer().Money(), 120.0f);
    EXPECT_EQ(game.GetPlayer().ADTimes(), 29);
    game.Game().Pass(0.5);
    game.Game().Screenshot("ui_no_money_granted");

    game.Tap(At(kNoMoney, "page2/ok"));
    EXPECT_EQ(game.Current(), "");
    // One pair of calls covers both pages: turning to the granted page neither closes the feed ad
    // nor asks for another.
    EXPECT_EQ(game.FeedAdCalls(), (std::vector<std::string>{"showFeedAd", "closeFeedAd"}));
}

// Giving up asks for no video, yet the feed ad requested on opening must still be closed with the
// dialog.
TEST(NoMoneyView, TheCloseButtonGivesUpWithoutAsking) {
    DialogGame game;
    game.Open("ui_no_money", {120.0f});
    game.Tap("ui_no_money/frame/close");
    EXPECT_EQ(game.Current(), "");
    EXPECT_EQ(game.VideoAsks(), 0u);
    EXPECT_EQ(game.FeedAdCalls(), (std::vector<std::string>{"showFeedAd", "closeFeedAd"}));
}

}  // namespace
