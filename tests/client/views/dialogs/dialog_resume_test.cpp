// The dialogs shown again from the stack, after the quit question ("stay") or another dialog
// above them closes: each shows what it showed when hidden, so a claim already made is not
// offered again, and the fail dialog's answer counts wherever the dialog stands.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/views/dialogs/red_pocket_type.h"
#include "tests/client/views/dialogs/dialog_game.h"
#include "tests/client/views/dialogs/dialog_paths.h"
#include "wire/api_calls.h"

namespace {

using dialogs_test::At;
using dialogs_test::DialogGame;
using dialogs_test::kGold;
using dialogs_test::kLevelUp;
using dialogs_test::kNoMoney;
using dialogs_test::kPage1;
using dialogs_test::kPage2;
using dialogs_test::kPocket;
using dialogs_test::kShake;
using dialogs_test::SessionSetup;

constexpr const char* kFailOk = "ui_fail_reward/frame/content/ok";

/// A view opened over the dialog under test, and the way the player closes it again.
struct Route {
    const char* name;
    /// The view's name, current while it covers the dialog.
    const char* above;
    std::function<void(DialogGame&)> cover;
    std::function<void(DialogGame&)> uncover;
};

const Route kQuitQuestion{"quit question, then stay", "ui_gamequit",
                          [](DialogGame& game) {
                              game.World().HostCallback("SDKManager", "GameQuit");
                              game.Game().Step();
                          },
                          [](DialogGame& game) { game.Tap("ui_gamequit/frame/content/stay"); }};

const Route kRedPocketAbove{"a flying red pocket above, then get", "ui_showredpocket",
                            [](DialogGame& game) {
                                game.Open("ui_showredpocket", {0.1f, RedPocketType::RedRain});
                            },
                            [](DialogGame& game) {
                                game.Tap(At(kPocket, "open_button"));
                                game.Until([&] { return game.Shown(kPage2); });
                                game.Tap(At(kPage2, "/frame/content/get"));
                            }};

const Route kGoldAbove{"a gold dialog above, then confirm", "ui_getgold",
                       [](DialogGame& game) {
                           game.Open("ui_getgold", {150.0f, false});
                       },
                       [](DialogGame& game) { game.Tap(At(kGold, "sure")); }};

/// Covers the current dialog with the route's view and closes that view again.
void CoverAndUncover(DialogGame& game, const Route& route) {
    const std::string dialog = game.Current();
    route.cover(game);
    ASSERT_EQ(game.Current(), route.above);
    route.uncover(game);
    ASSERT_EQ(game.Current(), dialog) << "the dialog below comes back";
}

// A dialog above with a feed ad of its own closes that ad after the one below has asked for
// its own again, so only under the quit question is the count of asks alone telling.
bool IsQuitQuestion(const Route& route) {
    return std::string_view(route.above) == "ui_gamequit";
}

std::size_t ShowFeedAds(DialogGame& game) {
    std::size_t count = 0;
    for (const auto& call : game.FeedAdCalls()) {
        count += call == "showFeedAd" ? 1 : 0;
    }
    return count;
}

// Every shake draws gold and every level is free to leave; the first may be made to fail.
SessionSetup GoldShakes(double successChance = 1) {
    SessionSetup setup;
    setup.tuneBalance = [successChance](server::Balance& balance) {
        balance.shake = {0, 1, 0};
        for (auto& level : balance.levels) {
            level.levelup = 0;
        }
        balance.levels.at(0).successChance = successChance;
    };
    return setup;
}

SessionSetup RedPocketShakes() {
    SessionSetup setup;
    setup.tuneBalance = [](server::Balance& balance) { balance.shake = {0, 0, 1}; };
    return setup;
}

TEST(DialogResume, GetGoldKeepsItsDoubledClaimAndTheServersAdCount) {
    for (const Route& route : {kQuitQuestion, kRedPocketAbove}) {
        SCOPED_TRACE(route.name);
        DialogGame game(GoldShakes());
        game.Call(wire::api::Shake::id);
        game.Open("ui_getgold", {150.0f, true});
        game.Tap(At(kGold, "double"));
        game.AnswerVideo();
        game.Until([&] { return game.Shown(At(kGold, "sure")); });
        ASSERT_EQ(game.Label(At(kGold, "ad_times")), "今日剩余视频次数：29");
        const std::size_t feedAds = ShowFeedAds(game);

        CoverAndUncover(game, route);
        EXPECT_TRUE(game.Shown(At(kGold, "sure")));
        EXPECT_FALSE(game.Shown(At(kGold, "normal"))) << "the claim is not offered again";
        EXPECT_FALSE(game.Shown(At(kGold, "double")));
        EXPECT_EQ(game.Label(At(kGold, "amount/value")), "300");
        EXPECT_EQ(game.Label(At(kGold, "ad_times")), "今日剩余视频次数：29");
        if (IsQuitQuestion(route)) {
            EXPECT_EQ(ShowFeedAds(game), feedAds + 1) << "the feed ad is asked for again";
        }

        game.Tap(At(kGold, "sure"));
        EXPECT_EQ(game.Current(), "");
        EXPECT_EQ(game.SentWith(wire::api::ShakeReward::id).size(), 1u);
    }
}

TEST(DialogResume, LevelUpRewardKeepsOnlyItsOkButtonAfterTheClaim) {
    for (const Route& route : {kQuitQuestion, kRedPocketAbove}) {
        SCOPED_TRACE(route.name);
        DialogGame game(GoldShakes());
        Model::Instance()->LevelUp();
        game.Until([&] { return game.GetPlayer().Level() == 2; });
        game.Open("ui_levelup_reward", {200.0f});
        game.Tap(At(kLevelUp, "normal"));
        game.Until([&] { return game.Shown(At(kLevelUp, "ok")); });

        CoverAndUncover(game, route);
        EXPECT_TRUE(game.Shown(At(kLevelUp, "ok")));
        EXPECT_FALSE(game.Shown(At(kLevelUp, "normal"))) << "the claim is not offered again";
        EXPECT_FALSE(game.Shown(At(kLevelUp, "double")));
        EXPECT_EQ(game.Label(At(kLevelUp, "amount/value")), "200");

        game.Tap(At(kLevelUp, "ok"));
        EXPECT_EQ(game.Current(), "");
        EXPECT_EQ(game.SentWith(wire::api::LevelUpReward::id).size(), 1u);
    }
}

TEST(DialogResume, NoMoneyStaysOnItsGrantedPage) {
    for (const Route& route : {kQuitQuestion, kRedPocketAbove}) {
        SCOPED_TRACE(route.name);
        DialogGame game;
        game.Open("ui_no_money", {120.0f});
        game.Tap(At(kNoMoney, "page1/ad"));
        game.AnswerVideo();
        game.Until([&] { return game.Shown(At(kNoMoney, "page2")); });

        CoverAndUncover(game, route);
        EXPECT_TRUE(game.Shown(At(kNoMoney, "page2")));
        EXPECT_FALSE(game.Shown(At(kNoMoney, "page1"))) << "the video is not offered again";
        EXPECT_EQ(game.Label(At(kNoMoney, "page2/amount/value")), "+120");

        game.Tap(At(kNoMoney, "page2/ok"));
        EXPECT_EQ(game.Current(), "");
    }
}

TEST(DialogResume, ShakeRedPocketKeepsOnlyItsConfirmButtonAfterTheClaim) {
    for (const Route& route : {kQuitQuestion, kRedPocketAbove}) {
        SCOPED_TRACE(route.name);
        DialogGame game(RedPocketShakes());
        game.Call(wire::api::Shake::id);
        game.Open("ui_shakeredpocket", {0.2f});
        game.Tap(At(kShake, "ad"));
        game.AnswerVideo();
        game.Until([&] { return game.Shown(At(kShake, "sure")); });

        CoverAndUncover(game, route);
        EXPECT_TRUE(game.Shown(At(kShake, "sure")));
        EXPECT_FALSE(game.Shown(At(kShake, "ad"))) << "the claim is not offered again";
        EXPECT_FALSE(game.Shown("ui_shakeredpocket/frame/close"));
        EXPECT_EQ(game.Label(At(kShake, "ad_times")), "今日剩余视频次数：29");

        game.Tap(At(kShake, "sure"));
        EXPECT_EQ(game.Current(), "");
    }
}

TEST(DialogResume, AnOpenedRedPocketStaysOpenWithItsFeedAd) {
    for (const Route& route : {kQuitQuestion, kGoldAbove}) {
        SCOPED_TRACE(route.name);
        DialogGame game;
        game.Open("ui_showredpocket", {0.25f, RedPocketType::RankUp});
        game.Tap(At(kPocket, "open_button"));
        game.Until([&] { return game.Shown(kPage2); });
        const std::size_t feedAds = ShowFeedAds(game);

        CoverAndUncover(game, route);
        EXPECT_TRUE(game.Shown(kPage2));
        EXPECT_FALSE(game.Shown(kPage1)) << "the pocket is not closed again";
        EXPECT_EQ(game.Label(At(kPage2, "/frame/content/money")), "0.25元");
        if (IsQuitQuestion(route)) {
            EXPECT_EQ(ShowFeedAds(game), feedAds + 1) << "the feed ad is asked for again";
        }

        game.Tap(At(kPage2, "/frame/content/get"));
        EXPECT_EQ(game.Current(), "");
    }
}

// The answer comes while the view above is in front: it is applied at once, the view in front
// stays, and the dialog closes itself once it is shown again. Two taps step the level down once.
TEST(DialogResume, TheFailAnswerBehindAnotherViewCountsAndTheDialogClosesWhenResumed) {
    struct Case {
        const Route& route;
        int taps;
    };
    for (const Case& c : {Case{kQuitQuestion, 1}, Case{kRedPocketAbove, 1}, Case{kQuitQuestion, 2},
                          Case{kRedPocketAbove, 2}}) {
        SCOPED_TRACE(std::string(c.route.name) + ", taps " + std::to_string(c.taps));
        DialogGame game(GoldShakes(/*successChance=*/0));
        Model::Instance()->LevelUp();
        game.Until([&] { return game.GetPlayer().Level() == 2; });
        game.Open("ui_fail_reward", {200.0f});

        // The first tap sends at once, a second finds its claim out; the view above comes
        // before any answer can be read.
        for (int tap = 0; tap < c.taps; ++tap) {
            ASSERT_TRUE(game.World().Click(DialogGame::InScene(kFailOk)));
        }
        c.route.cover(game);
        ASSERT_EQ(game.Current(), c.route.above);
        game.Until([&] {
            return game.GetPlayer().Level() == 1 &&
                   game.SentWith(wire::api::LevelUpReward::id).size() == 1;
        });
        game.Game().Pass(0.5);  // a second call ends too
        while (Network::Instance()->ConsumeError()) {
        }
        EXPECT_EQ(game.Current(), c.route.above) << "the answer closes no view in front";
        EXPECT_EQ(UIManager::Instance()->OpenNames(),
                  (std::vector<std::string>{"ui_fail_reward", c.route.above}));
        EXPECT_EQ(game.GetPlayer().Money(), 200.0f) << "the answer's money";
        EXPECT_EQ(game.GetPlayer().ADTimes(), 30);

        c.route.uncover(game);
        EXPECT_EQ(game.Current(), "") << "the answered dialog closes itself";
        EXPECT_FALSE(UIManager::Instance()->ShowingUI());
        EXPECT_FALSE(game.Shown("ui_fail_reward"));
        EXPECT_EQ(game.GetPlayer().Level(), 1) << "stepped down once";
    }
}

}  // namespace
