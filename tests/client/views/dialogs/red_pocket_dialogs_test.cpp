// The red-pocket dialogs against the reference server: claiming the shake's red pocket with a
// video, and showing a granted red pocket of each kind with its opening and the feed ad.
#include <gtest/gtest.h>

#include "client/views/dialogs/red_pocket_type.h"
#include "client/views/dialogs/show_red_pocket_view.h"
#include "tests/client/views/dialogs/dialog_game.h"
#include "tests/client/views/dialogs/dialog_paths.h"
#include "wire/api_calls.h"
#include "wire/reward_records.h"

namespace {

using dialogs_test::At;
using dialogs_test::DialogGame;
using dialogs_test::kPage1;
using dialogs_test::kPage2;
using dialogs_test::kPocket;
using dialogs_test::kShake;
using dialogs_test::SessionSetup;

// Drives two dialogs as a player would: opens them by name with their parameters, taps, lets time
// pass, then reads labels, visible pages and the feed-ad calls that reached the host. The shake
// tests give the third shake outcome all the weight and make the shake call before opening the
// dialog, because the amount behind the video is paid out by the server. The other tests hand an
// amount and a kind straight to the dialog, with no shake before it.
SessionSetup EveryShakeARedPocket() {
    SessionSetup setup;
    setup.tuneBalance = [](server::Balance& balance) { balance.shake = {0, 0, 1}; };
    return setup;
}

// The object and its component must already be in the scene, since both lookups are dereferenced
// unchecked.
ShowRedPocketView& ShowView(DialogGame& game) {
    return *game.World()
                .Find(DialogGame::InScene("ui_showredpocket"))
                ->GetComponent<ShowRedPocketView>();
}

TEST(ShakeRedPocketView, TheVideoClaimsThePocketAndToastsItsAmount) {
    DialogGame game(EveryShakeARedPocket());
    // The amount comes from the server's answer, so the label, the toast and the final balance are
    // all checked against it.
    const auto shake = engine::FromJson<wire::ShakeResp>(game.Call(wire::api::Shake::id));
    ASSERT_EQ(shake.value.shakeEventType, wire::kShakeRedPocket);
    const float amount = shake.value.eventValue;

    game.Open("ui_shakeredpocket", {amount});
    const std::string shown = engine::Value(amount).ToString();
    EXPECT_EQ(game.Label(At(kShake, "money")), shown + "元");
    EXPECT_EQ(game.Label(At(kShake, "ad_times")), "今日剩余视频次数：30");
    EXPECT_TRUE(game.Shown(At(kShake, "ad")));
    EXPECT_TRUE(game.Shown("ui_shakeredpocket/frame/close"));
    EXPECT_FALSE(game.Shown(At(kShake, "sure")));
    game.Game().Pass(0.5);
    game.Game().Screenshot("ui_shakeredpocket_offer");

    game.Tap(At(kShake, "ad"));
    EXPECT_EQ(game.LastVideoAsk().adType, 1);
    game.AnswerVideo();
    // The claim travels to the server and back, so the wait ends on the button that replaces the
    // offer, not after a fixed time.
    game.Until([&] { return game.Shown(At(kShake, "sure")); });
    EXPECT_EQ(game.Toast(), "恭喜获得" + shown + "元");
    EXPECT_EQ(game.GetPlayer().Rmb(), amount) << "the server's balance";
    // One video is used up: the label read 30 before the claim.
    EXPECT_EQ(game.GetPlayer().ADTimes(), 29);
    EXPECT_FALSE(game.Shown(At(kShake, "ad")));
    EXPECT_FALSE(game.Shown("ui_shakeredpocket/frame/close"));
    game.Game().Pass(0.3);
    game.Game().Screenshot("ui_shakeredpocket_claimed");

    game.Tap(At(kShake, "sure"));
    EXPECT_EQ(game.Current(), "");
    // Comparing the whole list also rules out a second ad or a repeated close.
    EXPECT_EQ(game.FeedAdCalls(), (std::vector<std::string>{"showFeedAd", "closeFeedAd"}));

    // Entering again starts over with the offer.
    game.Open("ui_shakeredpocket", {amount});
    EXPECT_TRUE(game.Shown(At(kShake, "ad")));
    EXPECT_FALSE(game.Shown(At(kShake, "sure")));
}

TEST(ShakeRedPocketView, AVideoThatNeverCompletesLeavesTheOffer) {
    DialogGame game(EveryShakeARedPocket());
    game.Call(wire::api::Shake::id);
    game.Open("ui_shakeredpocket", {0.2f});
    game.Tap(At(kShake, "ad"));
    // The video is left unanswered for two seconds, so the tap alone must neither change the page
    // nor pay anything.
    game.Game().Pass(2);
    EXPECT_TRUE(game.Shown(At(kShake, "ad")));
    EXPECT_EQ(game.GetPlayer().Rmb(), 0.0f);
    game.Tap("ui_shakeredpocket/frame/close");
    EXPECT_EQ(game.Current(), "");
}

TEST(ShowRedPocketView, ATaskPocketOpensOnItsFirstPageAndShowsTheFeedAdOnlyWhenOpened) {
    DialogGame game;
    game.Open("ui_showredpocket", {0.25f, RedPocketType::Task});
    EXPECT_TRUE(game.Shown(kPage1));
    EXPECT_FALSE(game.Shown(kPage2));
    // The line gives the upper limit of the kind, 0.3, and not the granted 0.25.
    EXPECT_EQ(game.Label(At(kPocket, "max")), "最高可得0.3元任务红包");
    EXPECT_EQ(game.Label(At(kPocket, "name")), "tester");
    EXPECT_TRUE(game.FeedAdCalls().empty());
    // The photo may arrive some frames after the dialog opens; waiting for it keeps the screenshot
    // the same from run to run.
    game.Until([&] { return ShowView(game).Photo->GetTextureSprite().has_value(); });
    game.Game().Pass(0.5);
    game.Game().Screenshot("ui_showredpocket_closed");

    game.Tap(At(kPocket, "open_button"));
    EXPECT_TRUE(game.Shown(kPage1)) << "the pocket opens first";
    EXPECT_TRUE(game.FeedAdCalls().empty());
    game.Game().Pass(0.3);
    game.Game().Screenshot("ui_showredpocket_opening");
    // With the 0.3 seconds above this makes 0.8 since the tap, by which time the page must have
    // turned.
    game.Game().Pass(0.5);
    EXPECT_FALSE(game.Shown(kPage1));
    EXPECT_TRUE(game.Shown(kPage2));
    EXPECT_EQ(game.Label(At(kPage2, "/frame/content/money")), "0.25元");
    EXPECT_EQ(game.FeedAdCalls(), (std::vector<std::string>{"showFeedAd"}));
    game.Game().Pass(0.5);
    game.Game().Screenshot("ui_showredpocket_opened");

    game.Tap(At(kPage2, "/frame/content/get"));
    EXPECT_EQ(game.Current(), "");
    EXPECT_FALSE(UIManager::Instance()->ShowingUI());
    EXPECT_EQ(game.FeedAdCalls(), (std::vector<std::string>{"showFeedAd", "closeFeedAd"}));

    // The next pocket is closed again.
    game.Open("ui_showredpocket", {0.1f, RedPocketType::RankUp});
    // The same view is entered again, so entering must undo the opened state that the task pocket
    // left behind.
    EXPECT_TRUE(game.Shown(At(kPocket, "open_button")));
    EXPECT_FALSE(game.Shown("ui_showredpocket/page1/body/pocket/open"));
    EXPECT_EQ(game.Label(At(kPocket, "max")), "最高可得0.5元升级红包");
    EXPECT_EQ(game.World().Log().CountAtLevel(engine::LogLevel::Error), 0)
        << game.Game().ErrorLines();
}

TEST(ShowRedPocketView, AShakePocketShowsItsAmountAtOnce) {
    DialogGame game;
    game.Open("ui_showredpocket", {1.239f, RedPocketType::Shake});
    // This kind skips the closed page, so the feed ad is due on entry and not after a tap.
    EXPECT_FALSE(game.Shown(kPage1));
    EXPECT_TRUE(game.Shown(kPage2));
    // The amount is cut to two places, not rounded: 1.239 shows as 1.23, where rounding would give
    // 1.24.
    EXPECT_EQ(game.Label(At(kPage2, "/frame/content/money")), "1.23元");
    EXPECT_EQ(game.FeedAdCalls(), (std::vector<std::string>{"showFeedAd"}));
}

TEST(ShowRedPocketView, EachKindNamesItsPocketInTheUpToLine) {
    struct Case {
        RedPocketType kind;
        const char* line;
    };
    // Shake is left out because it goes straight to the second page.
    const Case cases[] = {{RedPocketType::RankUp, "最高可得0.5元升级红包"},
                          {RedPocketType::RedRain, "最高可得0.2元红包雨"},
                          {RedPocketType::Task, "最高可得0.3元任务红包"}};
    DialogGame game;
    for (const Case& c : cases) {
        // The amount is the same for each kind, so a difference in the line can come only from the
        // kind.
        game.Open("ui_showredpocket", {0.05f, c.kind});
        EXPECT_EQ(game.Label(At(kPocket, "max")), c.line) << EnumName(c.kind);
        EXPECT_TRUE(game.Shown(kPage1));
        UIManager::Instance()->CloseUI();
        game.Game().Step();
    }
}

}  // namespace
