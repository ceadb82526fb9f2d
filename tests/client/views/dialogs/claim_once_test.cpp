// A claim is made once per tap of the player, however fast the taps come: against the reference
// server, a second tap while the claim is out sends nothing.
#include <gtest/gtest.h>

#include "tests/client/views/dialogs/dialog_game.h"
#include "wire/api_calls.h"

namespace {

using dialogs_test::DialogGame;
using dialogs_test::SessionSetup;

TEST(ClaimOnce, ADoubleTapWhileTheClaimIsOutSendsOneCall) {
    struct Case {
        const char* view;
        engine::ValueList parms;
        const char* button;
        std::string_view id;
        bool failedLevelUp;
    };
    const Case cases[] = {
        {"ui_getgold",
         {150.0f, true},
         "ui_getgold/frame/content/normal",
         wire::api::ShakeReward::id,
         false},
        {"ui_levelup_reward",
         {200.0f},
         "ui_levelup_reward/frame/content/normal",
         wire::api::LevelUpReward::id,
         false},
        {"ui_fail_reward",
         {200.0f},
         "ui_fail_reward/frame/content/ok",
         wire::api::LevelUpReward::id,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        SessionSetup setup;
        setup.tuneBalance = [](server::Balance& balance) {
            for (auto& level : balance.levels) {
                level.levelup = 0;
            }
            balance.levels.at(0).successChance = 0;
        };
        DialogGame game(setup);
        if (c.failedLevelUp) {
            Model::Instance()->LevelUp();
            game.Until([&] { return game.GetPlayer().Level() == 2; });
        }
        game.Open(c.view, c.parms);
        // Both taps in one frame: no answer can have come between them.
        ASSERT_TRUE(game.World().Click(DialogGame::InScene(c.button)));
        ASSERT_TRUE(game.World().Click(DialogGame::InScene(c.button)));
        game.Until([&] { return !game.SentWith(c.id).empty(); });
        game.Game().Pass(0.5);
        while (Network::Instance()->ConsumeError()) {
        }
        EXPECT_EQ(game.SentWith(c.id).size(), 1u);
    }
}

}  // namespace

// The player asks for the doubled reward, then takes the plain one while the video plays: the
// video's late end sends no second claim, which the server would refuse as made already.
TEST(ClaimOnce, AVideoEndingAfterThePlainClaimWasAnsweredSendsNothing) {
    SessionSetup setup;
    setup.tuneBalance = [](server::Balance& balance) {
        for (auto& level : balance.levels) {
            level.levelup = 0;
        }
    };
    DialogGame game(setup);
    Model::Instance()->LevelUp();
    game.Until([&] { return game.GetPlayer().Level() == 2; });
    game.Open("ui_levelup_reward", {200.0f});
    game.Tap("ui_levelup_reward/frame/content/double");
    ASSERT_EQ(game.VideoAsks(), 1u);
    game.Tap("ui_levelup_reward/frame/content/normal");
    game.Until([&] { return game.Shown("ui_levelup_reward/frame/content/ok"); });
    game.AnswerVideo();
    game.Game().Pass(1);
    EXPECT_EQ(game.SentWith(wire::api::LevelUpReward::id).size(), 1u);
    EXPECT_FALSE(Network::Instance()->ConsumeError()) << "nothing was refused";
    EXPECT_EQ(game.Current(), "ui_levelup_reward");
}
