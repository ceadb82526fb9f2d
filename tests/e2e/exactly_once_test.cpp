// Play through a phone's network that loses what matters: every answer of a call that changes
// value is cut after the server ran it, so the client never reads one. The game must still end
// where the server stands (level, gold and cash equal to the stored row), and the server must have
// run each action once: every request id the client sent is one run, however often it came back.
// Then the other half of the promise: at 400 ± 300 ms no claim goes out twice, so none is refused
// as already made, and a minute offline at the start ends in a login soon after the network is
// back, without a tap.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "app/autoplay/autoplay_run.h"
#include "app/explore/stored_row.h"
#include "client/model/model.h"
#include "engine/core/world.h"
#include "support/scratch_folder.h"
#include "wire/api_calls.h"

namespace {

struct Numbers {
    std::int32_t level = 0;
    float gold = 0;
    float cash = 0;
};

app::AutoplayRunSettings Settings(const test::ScratchFolder& scratch, double seconds,
                                  const app::NetworkPlan& network) {
    app::AutoplayRunSettings settings;
    settings.duration = seconds;
    settings.dataDir = scratch / "data";
    settings.assetsDir = IDLETOWER_ASSETS_DIR;
    settings.logToStderr = false;
    settings.seed = 7;
    settings.network = network;
    return settings;
}

/// The player as the client shows it, read after every frame.
std::function<void(engine::World&)> WatchPlayer(std::optional<Numbers>& shown) {
    return [&shown](engine::World&) {
        const auto& model = Model::Instance();
        if (const Player* player = model ? model->GetPlayer() : nullptr) {
            shown = Numbers{player->Level(), player->Money(), player->Rmb()};
        }
    };
}

std::int64_t Count(const app::AutoplaySummary& summary, const std::string& name) {
    const auto found = summary.counters.find(name);
    return found == summary.counters.end() ? 0 : found->second;
}

}  // namespace

TEST(ExactlyOnce, EveryValueAnswerCutAfterTheServerRanItEndsWhereTheServerStands) {
    test::ScratchFolder scratch;
    // Every game call that changes value; a first WeChat login whose answer is lost is tapped
    // again with a new code, so it is left out (the run would never get in).
    app::CallMatch cut{app::CallMatch::Kind::Listed, {}};
    wire::api::ForEachApiCall([&]<class ApiCall>(ApiCall call) {
        if constexpr (wire::api::kChangesValue<ApiCall> &&
                      !std::is_same_v<ApiCall, wire::api::WLogin>) {
            cut.ids.emplace(call.id);
        }
    });
    app::NetworkPlan network;
    network.conditions.cuts.push_back({app::CutPoint::After, cut, 1.0});
    app::AutoplayRunSettings settings = Settings(scratch, 10 * 60, network);
    std::optional<Numbers> shown;
    settings.afterFrame = WatchPlayer(shown);
    const app::AutoplayResult result = app::RunAutoplay(settings);
    ASSERT_TRUE(result.error.empty()) << result.error;
    const app::AutoplaySummary& summary = result.summary;
    SCOPED_TRACE(app::FormatSummary(summary));
    ASSERT_TRUE(summary.reachedMain);
    ASSERT_TRUE(summary.network);
    EXPECT_EQ(summary.watchdogTaps, 0);
    EXPECT_EQ(summary.watchdogCloses, 0);

    // The client found out where the server stood after each lost answer, and ended there.
    std::string error;
    const auto row = app::ReadStoredRow(settings.dataDir / "server.db", summary.playerId,
                                        app::DailyFlyLimits{}, error);
    ASSERT_TRUE(row) << error;
    ASSERT_TRUE(shown);
    EXPECT_GT(row->numbers.level, 1) << "the server levelled the player up";
    EXPECT_EQ(shown->level, row->numbers.level);
    EXPECT_EQ(shown->gold, static_cast<float>(row->numbers.gold));
    EXPECT_NEAR(shown->cash, row->numbers.cash, 0.005);

    // Each action ran once: one run per request id, repeats answered from the kept answers.
    const app::ProxyCounters& proxy = summary.network->counters;
    std::int64_t cuts = 0;
    for (const std::string& id : cut.ids) {
        const auto seen = proxy.calls.find(id);
        if (seen == proxy.calls.end()) {
            continue;
        }
        EXPECT_EQ(seen->second.cutAfter, seen->second.forwarded) << id;
        EXPECT_EQ(summary.books.at(id).runs, static_cast<std::uint64_t>(seen->second.requestIds))
            << id;
        EXPECT_EQ(Count(summary, "answered:" + id), 0) << id;
        cuts += seen->second.cutAfter;
    }
    EXPECT_GT(cuts, 20) << "the run met many lost answers";
    EXPECT_GT(summary.books.at("collect").runs, 0u);
    EXPECT_GT(summary.books.at("levelup").runs, 0u);
}

TEST(ExactlyOnce, AtFourHundredMillisecondsOfJitteryLatencyNoClaimIsRefusedAsARepeat) {
    test::ScratchFolder scratch;
    app::NetworkPlan network;
    network.conditions.latencyMs = 400;
    network.conditions.jitterMs = 300;
    const app::AutoplayResult result = app::RunAutoplay(Settings(scratch, 3 * 60, network));
    ASSERT_TRUE(result.error.empty()) << result.error;
    const app::AutoplaySummary& summary = result.summary;
    SCOPED_TRACE(app::FormatSummary(summary));
    ASSERT_TRUE(summary.reachedMain);
    EXPECT_EQ(summary.watchdogTaps, 0);
    EXPECT_EQ(summary.watchdogCloses, 0);
    EXPECT_GT(Count(summary, "answered:levelupreward") + Count(summary, "answered:shakeReward") +
                  Count(summary, "answered:getGold"),
              0)
        << "the run claimed rewards";
    // 9: a claim made already (an ad id rewarded, a reward taken). A refusal by the rules (5)
    // can be fair and no repeat: gold that grew while the no-money dialog's video played.
    EXPECT_EQ(summary.errors.count("9"), 0u);
    EXPECT_EQ(summary.errors.count("1000"), 0u);
}

TEST(ExactlyOnce, AMinuteOfflineAtTheStartEndsInALoginSoonAfterTheNetworkReturns) {
    test::ScratchFolder scratch;
    app::NetworkPlan network;
    network.outages.push_back({0, 60});
    app::AutoplayRunSettings settings = Settings(scratch, 90, network);
    std::optional<double> loggedInAt;
    settings.afterFrame = [&loggedInAt](engine::World& world) {
        const auto& model = Model::Instance();
        if (!loggedInAt && model && model->GetPlayer()) {
            loggedInAt = world.GetTime().GameTime();
        }
    };
    const app::AutoplayResult result = app::RunAutoplay(settings);
    ASSERT_TRUE(result.error.empty()) << result.error;
    SCOPED_TRACE(app::FormatSummary(result.summary));
    ASSERT_TRUE(loggedInAt) << "the game never logged in";
    EXPECT_GE(*loggedInAt, 60);
    // The start page tries again every 3 to 3.5 s while nothing can be reached.
    EXPECT_LT(*loggedInAt, 60 + 6);
    EXPECT_EQ(result.summary.watchdogTaps, 0);
}
