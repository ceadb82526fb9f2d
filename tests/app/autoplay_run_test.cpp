#include "app/autoplay/autoplay_run.h"

#include <gtest/gtest.h>

#include <fstream>

#include "server/game_server.h"
#include "support/held_port.h"
#include "support/scratch_folder.h"

namespace {

app::AutoplayRunSettings Settings(const std::filesystem::path& data, double seconds) {
    app::AutoplayRunSettings settings;
    settings.duration = seconds;
    settings.dataDir = data;
    settings.assetsDir = IDLETOWER_ASSETS_DIR;
    settings.logToStderr = false;
    settings.seed = 3;
    return settings;
}

bool IsPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char signature[8] = {};
    in.read(signature, sizeof signature);
    return in && std::string(signature, 8) == "\x89PNG\r\n\x1a\n";
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

}  // namespace

// Headless play against the built-in server on 127.0.0.1, on simulated time: a first run logs a
// new device in and plays; a second one in the same data folder comes back to the same player
// without the WeChat step.
TEST(AutoplayRun, PlaysTheGameOnTheBuiltInServerAndComesBackToTheSamePlayer) {
    test::ScratchFolder scratch;
    app::AutoplayRunSettings first = Settings(scratch / "data", 90);
    first.screenshots = scratch / "shots";
    const app::AutoplayResult played = app::RunAutoplay(first);
    ASSERT_EQ(played.error, "");
    const app::AutoplaySummary& one = played.summary;
    const std::string summary = app::FormatSummary(one);
    ASSERT_TRUE(one.reachedMain) << summary;

    EXPECT_EQ(one.frames, 90u * 60) << "frames of 1/60 s of game time";
    EXPECT_NEAR(one.gameSeconds, 90, 0.01);
    EXPECT_LT(one.realSeconds, one.gameSeconds) << "faster than real time";
    for (const char* once : {"connect", "wlogin", "login", "config"}) {
        EXPECT_EQ(one.requests.count(once) ? one.requests.at(once) : 0, 1) << once << "\n"
                                                                           << summary;
    }
    EXPECT_GE(one.requests.count("collect") ? one.requests.at("collect") : 0, 1) << summary;
    // Refusals of the game's rules may come; nothing of the client's own making, no timeout.
    for (const auto& [code, count] : one.errors) {
        EXPECT_TRUE(code == std::to_string(server::kRefused) ||
                    code == std::to_string(server::kAdRefused))
            << "error " << code << " x" << count << "\n"
            << summary;
    }
    EXPECT_EQ(one.logErrors, 0) << Lines(one.firstLogErrors);

    EXPECT_GE(one.startLevel, 1);
    EXPECT_EQ(one.level - one.startLevel, one.levelUps - one.levelUpFailures) << summary;
    EXPECT_GT(one.taps, 0);
    EXPECT_TRUE(one.screens.count("start"));

    // One picture of each screen that stayed up, named after it.
    EXPECT_TRUE(IsPng(scratch / "shots/start.png"));
    EXPECT_TRUE(IsPng(scratch / "shots/main.png"));
    EXPECT_LE(one.screenshots.size(), one.screens.size());
    EXPECT_TRUE(one.screenshotErrors.empty()) << Lines(one.screenshotErrors);
    EXPECT_NE(summary.find("reached the main page: yes"), std::string::npos) << summary;

    const app::AutoplayResult again = app::RunAutoplay(Settings(scratch / "data", 10));
    ASSERT_EQ(again.error, "");
    const app::AutoplaySummary& two = again.summary;
    EXPECT_TRUE(two.reachedMain) << app::FormatSummary(two);
    EXPECT_EQ(two.requests.count("wlogin"), 0u) << app::FormatSummary(two);
    EXPECT_EQ(two.startLevel, one.level) << "the server kept the player's progress";
}

// Another program took the port the built-in server listened on last time, so this run's server
// listens elsewhere: the device still logs in as the same player, at the new address, and finds
// its progress.
TEST(AutoplayRun, ComesBackToTheSamePlayerWhenAnotherProgramHoldsTheLastRunsPort) {
    test::ScratchFolder scratch;
    const app::AutoplayResult played = app::RunAutoplay(Settings(scratch / "data", 60));
    ASSERT_EQ(played.error, "");
    const app::AutoplaySummary& one = played.summary;
    ASSERT_TRUE(one.reachedMain) << app::FormatSummary(one);
    const std::string lastPort = test::ReadFile(scratch / "data/server.db.port");
    ASSERT_GT(std::atoi(lastPort.c_str()), 0) << lastPort;
    test::HeldPort held(std::atoi(lastPort.c_str()));
    ASSERT_TRUE(held.Held()) << "port " << lastPort;

    const app::AutoplayResult again = app::RunAutoplay(Settings(scratch / "data", 10));
    ASSERT_EQ(again.error, "");
    const app::AutoplaySummary& two = again.summary;
    const std::string summary = app::FormatSummary(two);
    EXPECT_NE(test::ReadFile(scratch / "data/server.db.port"), lastPort) << "another port";
    EXPECT_TRUE(two.reachedMain) << summary;
    EXPECT_EQ(two.requests.count("wlogin"), 0u) << summary;
    EXPECT_EQ(two.playerId, one.playerId);
    EXPECT_EQ(two.startLevel, one.level) << "the server kept the player's progress";
    for (const auto& [code, count] : two.errors) {
        EXPECT_TRUE(code == std::to_string(server::kRefused) ||
                    code == std::to_string(server::kAdRefused))
            << "error " << code << " x" << count << "\n"
            << summary;
    }
    EXPECT_EQ(two.logErrors, 0) << Lines(two.firstLogErrors);
}

TEST(AutoplayRun, ASpeedCapsGameTimeAtThatManyTimesRealTime) {
    test::ScratchFolder scratch;
    app::AutoplayRunSettings settings = Settings(scratch / "data", 3);
    settings.speed = 10;
    const app::AutoplayResult played = app::RunAutoplay(settings);
    ASSERT_EQ(played.error, "");
    EXPECT_EQ(played.summary.frames, 3u * 60);
    // A lower bound only: the run never goes faster than asked.
    EXPECT_GE(played.summary.realSeconds, 0.3);
}
