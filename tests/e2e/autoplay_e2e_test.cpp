// Two hours of play on the built-in server, as the game plays itself: every call of the API is
// made, levels are gained, failed level-ups and failed ads are met and played through, nothing of
// the client's own making goes wrong, and what the client shows at the end is what the server
// stored.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/autoplay/autoplay_run.h"
#include "server/player_store.h"
#include "support/scratch_folder.h"
#include "wire/api_calls.h"

TEST(AutoplayEndToEnd, TwoHoursOfPlayUseTheWholeApiAndEndWhereTheServerStands) {
    test::ScratchFolder scratch;
    app::AutoplayRunSettings settings;
    settings.duration = 2 * 3600;
    settings.dataDir = scratch / "data";
    settings.assetsDir = IDLETOWER_ASSETS_DIR;
    settings.logToStderr = false;
    settings.seed = 11;
    settings.failedAds = 0.2;
    const app::AutoplayResult result = app::RunAutoplay(settings);
    ASSERT_TRUE(result.error.empty()) << result.error;
    const app::AutoplaySummary& summary = result.summary;
    SCOPED_TRACE(app::FormatSummary(summary));

    ASSERT_TRUE(summary.reachedMain);
    EXPECT_EQ(summary.logErrors, 0);
    // Failures of the client's own making (time limits, transport) carry code 1000.
    EXPECT_EQ(summary.errors.count("1000"), 0u);
    wire::api::ForEachApiCall([&](auto call) {
        const auto found = summary.requests.find(std::string(call.id));
        EXPECT_TRUE(found != summary.requests.end() && found->second > 0)
            << call.id << " never called";
    });
    EXPECT_GT(summary.level, summary.startLevel);
    EXPECT_GE(summary.levelUpFailures, 1);
    EXPECT_GE(summary.failedAds, 1);

    server::PlayerStore store(settings.dataDir / "server.db");
    const auto stored = store.FindPlayer(summary.playerId);
    ASSERT_TRUE(stored) << summary.playerId;
    EXPECT_EQ(summary.level, stored->level);
    EXPECT_FLOAT_EQ(summary.gold, static_cast<float>(stored->money));
    EXPECT_NEAR(summary.cash, stored->rmb, 0.005);
}
