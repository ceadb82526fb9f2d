// Exploration on the built-in server: a few seeds of a few simulated minutes each, played like an
// impatient player on a bad network (app/explore/explorer.h), with every check holding after
// every step and the autoplayer's watchdog never needed. A breach names the seed, the step, the
// screen and the last calls; its picture is kept in the temporary folder's
// "idletower-explore" (the message says where).
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "app/autoplay/autoplay_run.h"
#include "support/scratch_folder.h"

namespace {

constexpr std::size_t kTraceKept = 100000;

class ExploreEndToEnd : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ExploreEndToEnd, EveryCheckHoldsWithNoWatchdogStep) {
    test::ScratchFolder scratch;
    app::AutoplayRunSettings settings;
    settings.duration = 4 * 60;
    settings.dataDir = scratch / "data";
    settings.assetsDir = IDLETOWER_ASSETS_DIR;
    settings.logToStderr = false;
    settings.seed = GetParam();
    settings.explore = true;
    settings.breachFolder = std::filesystem::temp_directory_path() / "idletower-explore" /
                            ("seed-" + std::to_string(GetParam()));
    std::error_code ignored;
    std::filesystem::remove_all(settings.breachFolder, ignored);  // pictures of an earlier run
    std::deque<std::string> trace;
    settings.trace = [&trace](const std::string& line) {
        trace.push_back(line);
        if (trace.size() > kTraceKept) {
            trace.pop_front();
        }
    };
    const app::AutoplayResult result = app::RunAutoplay(settings);
    ASSERT_TRUE(result.error.empty()) << result.error;
    const app::AutoplaySummary& summary = result.summary;
    std::string lastSteps;
    for (const std::string& line : trace) {
        lastSteps += "  " + line + "\n";
    }
    SCOPED_TRACE(app::FormatSummary(summary) + "last steps:\n" + lastSteps);

    EXPECT_TRUE(summary.reachedMain);
    ASSERT_TRUE(summary.explore);
    const app::ExploreReport& report = *summary.explore;
    EXPECT_GT(report.probes, 0);
    EXPECT_FALSE(report.faults.empty());
    EXPECT_EQ(report.interventions, 0);
    // Played through the simulated network's mild conditions.
    ASSERT_TRUE(summary.network);
    EXPECT_GT(summary.network->counters.delays, 0);
    for (const std::string& breach : report.breaches) {
        ADD_FAILURE() << breach;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ExploreEndToEnd, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
