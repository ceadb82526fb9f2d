// The game playing itself against a server whose socket misbehaves, and against one that only
// listens: over every API id the autoplay reaches, a fault of every kind (held past the time
// limit, reset, HTTP 500, truncated, garbage, the wrong key, oversized, refusals with each
// action) ends its call exactly once and the game goes on; and with the log at its most verbose,
// no token, session key, bootstrap key, real name or ID-card number reaches the log or any file
// the client writes. The server runs in this process on a clock paced at the autoplay's speed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay/autoplay_run.h"
#include "app/autoplay/autoplayer.h"
#include "client/net/network.h"
#include "server/balance.h"
#include "server/game_server.h"
#include "server/server_clock.h"
#include "support/fault_server.h"
#include "support/scratch_folder.h"

namespace {

constexpr double kSpeed = 40;

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The reference server on 127.0.0.1 behind a fault server, its clock running kSpeed times
// real time from now.
struct PacedServer {
    PacedServer()
        : game([] {
              server::ServerOptions options;
              options.balance =
                  server::LoadBalance(std::string(IDLETOWER_ASSETS_DIR) + "/server/balance.json")
                      .value;
              options.clock = std::make_shared<server::PacedServerClock>(kSpeed);
              options.seed = 5;
              return options;
          }()),
          wire(game) {
        game.SetPublicUrl(wire.Url(""));
    }

    server::GameServer game;
    test::FaultServer wire;
};

app::AutoplayRunSettings Settings(const test::ScratchFolder& scratch, const PacedServer& server,
                                  double seconds) {
    app::AutoplayRunSettings settings;
    settings.duration = seconds;
    settings.server = server.wire.Url("/");
    settings.speed = kSpeed;
    settings.dataDir = scratch / "device";
    settings.assetsDir = IDLETOWER_ASSETS_DIR;
    settings.logToStderr = false;
    settings.seed = 3;
    settings.failedAds = 0.2;
    return settings;
}

}  // namespace

TEST(AutoplayFaults, EveryKindOfFailureOnEveryCallEndsItOnceAndPlayGoesOn) {
    test::ScratchFolder scratch;
    PacedServer server;
    using test::Fault;
    // Held a second of real time: well past the call's time limit of game time.
    test::FaultPlan held{Fault::Hold};
    held.holdMs = 1000;
    server.wire.PlanRotation(7, {held,
                                 {Fault::Reset},
                                 {Fault::Http500},
                                 {Fault::Truncated},
                                 {Fault::Garbage},
                                 {Fault::WrongKey},
                                 {Fault::Oversized},
                                 {Fault::Refusal, 4001, 1, "服务器繁忙"},
                                 {Fault::Refusal, 4002, 2, "请重新登录"},
                                 {Fault::Refusal, 4003, 0, "不显示"}});
    const app::AutoplayResult result = app::RunAutoplay(Settings(scratch, server, 20 * 60));
    ASSERT_TRUE(result.error.empty()) << result.error;
    const app::AutoplaySummary& summary = result.summary;
    SCOPED_TRACE(app::FormatSummary(summary));

    ASSERT_TRUE(summary.reachedMain);
    EXPECT_GT(summary.level, summary.startLevel) << "play went on through the failures";
    const auto injected = server.wire.Injected();
    EXPECT_GE(injected.size(), 10u) << "faults met many kinds of call";
    // Each call made ended exactly one way (the run waits for the calls still out), or was
    // given up with the service when a refusal sent the game back to its start.
    const auto count = [&](const std::string& name) {
        const auto found = summary.counters.find(name);
        return found == summary.counters.end() ? std::int64_t{0} : found->second;
    };
    std::int64_t unanswered = 0;
    for (const auto& [name, made] : summary.counters) {
        if (name.rfind("request:", 0) != 0) {
            continue;
        }
        const std::string id = name.substr(8);
        const std::int64_t notAnswered =
            count("failed:" + id) + count("cancelled:" + id) + count("abandoned:" + id);
        EXPECT_EQ(count("answered:" + id) + notAnswered, made) << id;
        unanswered += notAnswered;
    }
    // A connection that dies before any byte of an answer (a reset, a hold ended by a reset)
    // is one libcurl retries once on a new connection, which the fault server counts as a
    // second call; every other fault must have failed its call. The server's own refusals of
    // game rules come on top.
    auto kinds = server.wire.InjectedKinds();
    std::int64_t faults = 0;
    for (const auto& [kind, times] : kinds) {
        faults += kind == Fault::Reset || kind == Fault::Hold ? 0 : times;
    }
    EXPECT_GE(kinds.size(), 8u) << "every kind of fault was met";
    EXPECT_GE(unanswered, faults) << "no injected fault was taken for an answer";
    EXPECT_EQ(summary.logErrors, 0) << "failures are warnings, not errors of the game";
}

TEST(AutoplayFaults, NoSecretReachesTheLogOrTheDevicesFilesInAWholeRun) {
    test::ScratchFolder scratch;
    PacedServer server;
    app::AutoplayRunSettings settings = Settings(scratch, server, 20 * 60);
    settings.developmentRun = true;  // the log at its most verbose
    settings.logToStderr = true;
    testing::internal::CaptureStderr();
    const app::AutoplayResult result = app::RunAutoplay(settings);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(result.error.empty()) << result.error;
    ASSERT_TRUE(result.summary.reachedMain);
    ASSERT_GT(result.summary.requests.count("submitRealName"), 0u)
        << "the run typed a real name and an ID-card number";
    EXPECT_NE(log.find("[info]"), std::string::npos) << "the log was verbose";

    std::vector<std::string> secrets = {std::string(Network::DefaultBootstrapKey()), "王小明",
                                        app::ValidIdCardNumber()};
    for (const std::string& token : server.wire.Tokens()) {
        secrets.push_back(token);
    }
    const auto keys = server.wire.SessionKeys(Network::DefaultBootstrapKey());
    ASSERT_FALSE(keys.empty()) << "a handshake went out";
    secrets.insert(secrets.end(), keys.begin(), keys.end());
    ASSERT_GE(secrets.size(), 5u);

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(settings.dataDir)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    EXPECT_FALSE(files.empty());
    for (const std::string& secret : secrets) {
        EXPECT_EQ(log.find(secret), std::string::npos) << "a secret is in the log";
        for (const auto& file : files) {
            EXPECT_EQ(Bytes(file).find(secret), std::string::npos)
                << "a secret is in " << file.filename();
        }
    }
}
