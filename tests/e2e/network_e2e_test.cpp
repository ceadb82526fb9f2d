// A few minutes of play through a phone's network of 200 ± 100 ms each way: the game slows its
// time while calls are out so that none runs into its time limit, every call ends exactly once,
// and the autoplayer's watchdog is never needed.
#include <gtest/gtest.h>

#include <string>

#include "app/autoplay/autoplay_run.h"
#include "support/scratch_folder.h"

TEST(NetworkEndToEnd, PlayThroughLatencyEndsEveryCallOnceWithNoWatchdogStep) {
    test::ScratchFolder scratch;
    app::AutoplayRunSettings settings;
    settings.duration = 3 * 60;
    settings.dataDir = scratch / "data";
    settings.assetsDir = IDLETOWER_ASSETS_DIR;
    settings.logToStderr = false;
    settings.seed = 5;
    app::NetworkPlan network;
    network.conditions.latencyMs = 200;
    network.conditions.jitterMs = 100;
    settings.network = network;
    const app::AutoplayResult result = app::RunAutoplay(settings);
    ASSERT_TRUE(result.error.empty()) << result.error;
    const app::AutoplaySummary& summary = result.summary;
    SCOPED_TRACE(app::FormatSummary(summary));

    ASSERT_TRUE(summary.reachedMain);
    EXPECT_EQ(summary.watchdogTaps, 0);
    EXPECT_EQ(summary.watchdogCloses, 0);
    // Failures of the client's own making (time limits, transport) carry code 1000.
    EXPECT_EQ(summary.errors.count("1000"), 0u);
    const auto count = [&](const std::string& name) {
        const auto found = summary.counters.find(name);
        return found == summary.counters.end() ? std::int64_t{0} : found->second;
    };
    std::int64_t made = 0;
    std::int64_t answered = 0;
    for (const auto& [name, calls] : summary.counters) {
        if (name.rfind("request:", 0) != 0) {
            continue;
        }
        const std::string id = name.substr(8);
        EXPECT_EQ(count("answered:" + id) + count("failed:" + id) + count("cancelled:" + id) +
                      count("abandoned:" + id),
                  calls)
            << id;
        made += calls;
        answered += count("answered:" + id);
    }
    EXPECT_GT(count("request:collect"), 0);

    ASSERT_TRUE(summary.network);
    const app::ProxyCounters& proxy = summary.network->counters;
    EXPECT_EQ(summary.network->conditions, "latency=200,jitter=100");
    EXPECT_LT(summary.network->speedWhileWaiting, 20);
    // Every call went through the proxy, and every answered one waited both ways.
    EXPECT_GE(proxy.Total().seen, made);
    EXPECT_GE(proxy.delays, 2 * answered);
    EXPECT_GE(proxy.shortestDelayMs, 100);
    EXPECT_LE(proxy.longestDelayMs, 300);
    EXPECT_EQ(proxy.Total().cutBefore + proxy.Total().cutAfter + proxy.Total().cutMiddle, 0);
}
