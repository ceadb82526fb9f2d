// The ad gate in front of every reward video of the dialogs, and what an ad the host does not
// complete leaves behind: the same rules for the gold, level-up, no-money and shake dialogs.
#include "client/views/dialogs/ad_gate.h"

#include <gtest/gtest.h>

#include "client/platform/sdk_manager.h"
#include "tests/client/views/dialogs/dialog_game.h"

namespace {

using dialogs_test::DialogGame;

// One dialog as both table-driven tests below see it: how to open it, which button asks for the
// video, and what is visible while the choice is still open.
struct AdDialog {
    const char* view;
    engine::ValueList parms;
    /// The button that asks for the video.
    const char* adButton;
    // Not unique per dialog: the gold and the shake dialogs both ask with Shake, so the type alone
    // does not tell which dialog asked.
    AdType adType;
    /// Shown only while the player still chooses, and hidden only then.
    std::vector<std::string> choosing;
    std::vector<std::string> notChoosing;
};

// A dialog added here is run through both the gate and the failed-video test.
std::vector<AdDialog> AdDialogs() {
    return {
        {"ui_getgold",
         {150.0f, true},
         "ui_getgold/frame/content/double",
         AdType::Shake,
         {"ui_getgold/frame/content/normal", "ui_getgold/frame/content/double"},
         {"ui_getgold/frame/content/sure"}},
        {"ui_levelup_reward",
         {200.0f},
         "ui_levelup_reward/frame/content/double",
         AdType::LevelUp,
         {"ui_levelup_reward/frame/content/normal", "ui_levelup_reward/frame/content/double"},
         {"ui_levelup_reward/frame/content/ok"}},
        {"ui_no_money",
         {120.0f},
         "ui_no_money/frame/content/page1/ad",
         AdType::Gold,
         {"ui_no_money/frame/content/page1"},
         {"ui_no_money/frame/content/page2"}},
        {"ui_shakeredpocket",
         {0.35f},
         "ui_shakeredpocket/frame/content/ad",
         AdType::Shake,
         {"ui_shakeredpocket/frame/content/ad", "ui_shakeredpocket/frame/close"},
         {"ui_shakeredpocket/frame/content/sure"}},
    };
}

// Uses EXPECT so that one run reports each wrong path. Checking the hidden parts too catches a
// dialog that shows both states at once.
void ExpectChoosing(DialogGame& game, const AdDialog& dialog) {
    for (const auto& path : dialog.choosing) {
        EXPECT_TRUE(game.Shown(path)) << path;
    }
    for (const auto& path : dialog.notChoosing) {
        EXPECT_FALSE(game.Shown(path)) << path;
    }
}

TEST(DialogAdGate, CountFirstThenTheCoolDownRoundedUp) {
    struct Case {
        std::int32_t adTimes;
        float coolDown;
        /// Empty: the video is asked for.
        std::string toast;
    };
    // The first row has no videos left and a 40 second cool-down, and must report the count, which
    // proves that it is checked first. 0.4 and 4.2 seconds read as 1 and 5. The video asked for in
    // the third row is never answered, yet the fourth must still get its cool-down toast.
    const Case cases[] = {
        {0, 40.0f, "今日视频次数已用完，明天再来吧"},
        {3, 0.4f, "视频准备中，请1秒后再试"},
        {3, 0.0f, ""},
        {3, 4.2f, "视频准备中，请5秒后再试"},
    };
    DialogGame game;
    for (const AdDialog& dialog : AdDialogs()) {
        game.Open(dialog.view, dialog.parms);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(dialog.view) + ", " + std::to_string(c.adTimes) + " ads, " +
                         std::to_string(c.coolDown) + " s");
            // A toast left from the previous row would be read as this row's, or keep the new one
            // from showing.
            game.WaitToastOut();
            Player& player = game.GetPlayer();
            player.SetADTimes(c.adTimes);
            player.SetADCDConfig(c.coolDown);
            // Comes after the new length is set, so that the cool-down starts from this row's
            // value.
            player.ResetADCDTimes();
            // Asks add up over the whole session, so each row compares against its own starting
            // count.
            const std::size_t asksBefore = game.VideoAsks();

            // The tap is handled before the frame counts the cool-down down.
            game.Tap(dialog.adButton);

            EXPECT_EQ(game.Toast(), c.toast);
            if (c.adTimes == 0 && dialog.view == std::string_view("ui_getgold")) {
                game.Game().Pass(0.3);
                game.Game().Screenshot("ui_getgold_no_ads_left");
            }
            if (c.toast.empty()) {
                ASSERT_EQ(game.VideoAsks(), asksBefore + 1);
                EXPECT_EQ(game.LastVideoAsk().adType, static_cast<std::int32_t>(dialog.adType));
                EXPECT_EQ(game.LastVideoAsk().adId.size(), 36u);
            } else {
                EXPECT_EQ(game.VideoAsks(), asksBefore);
            }
            EXPECT_EQ(game.GetPlayer().ADTimes(), c.adTimes) << "only answers change the count";
            ExpectChoosing(game, dialog);
        }
        UIManager::Instance()->CloseUI();
        game.Game().Step();
    }
}

TEST(DialogAdGate, AFailedVideoLeavesEachDialogChoosingAndSendsNothing) {
    DialogGame game;
    for (const AdDialog& dialog : AdDialogs()) {
        SCOPED_TRACE(dialog.view);
        const float gold = game.GetPlayer().Money();
        const float rmb = game.GetPlayer().Rmb();
        game.Open(dialog.view, dialog.parms);
        game.Tap(dialog.adButton);
        ASSERT_EQ(game.LastVideoAsk().adType, static_cast<std::int32_t>(dialog.adType));

        game.AnswerVideo("Fail");
        // Leaves time for a claim wrongly sent after the failure to be answered and change the
        // player.
        game.Game().Pass(0.5);

        ExpectChoosing(game, dialog);
        EXPECT_EQ(game.Current(), dialog.view);
        // Exact equality is right here, because an untouched value involves no arithmetic.
        EXPECT_EQ(game.GetPlayer().Money(), gold);
        EXPECT_EQ(game.GetPlayer().Rmb(), rmb);
        // All the dialogs share one session, so a video used up by an earlier one would show here
        // too.
        EXPECT_EQ(game.GetPlayer().ADTimes(), 30) << "nothing was claimed";
        // The next dialog depends on this: a running cool-down would make its ad button show a
        // toast instead of asking for a video.
        EXPECT_LE(game.GetPlayer().ADCDTimes(), 0.0f) << "a failed video starts no cool-down";
        UIManager::Instance()->CloseUI();
        game.Game().Step();
    }
    EXPECT_EQ(game.World().Log().CountAtLevel(engine::LogLevel::Error), 0)
        << game.Game().ErrorLines();
}

// A whole number stays as it is, so 13.0 gives 13 and not 14, while any remainder counts as a full
// second: 0.001 gives 1, so a running cool-down is never announced as 0 seconds.
TEST(DialogAdGate, CoolDownSecondsRoundUpToTheNextWholeSecond) {
    EXPECT_EQ(CoolDownSeconds(12.2f), 13.0);
    EXPECT_EQ(CoolDownSeconds(13.0f), 13.0);
    EXPECT_EQ(CoolDownSeconds(0.001f), 1.0);
}

}  // namespace
