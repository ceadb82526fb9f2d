// The system ends the game: SIGTERM (a logout, a shutdown) and SIGINT (Ctrl-C) sent to the real
// `idletower` in a window (SDL's offscreen video driver, so no display is needed) end it on the
// start scene and on the main scene, promptly, with exit status 0 and its store intact. Before,
// SDL turned both into the window's quit event, which is the back key: nothing happened on the
// start scene, and the main scene asked the quit question of nobody.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/game_process.h"
#include "support/scratch_folder.h"

namespace {

using test::GameProcess;

std::string StoredPlayer(const std::filesystem::path& dataDir) {
    return test::StoredText(dataDir, "playerId");
}

struct SignalCase {
    const char* name;
    int signal;
};

void PrintTo(const SignalCase& signalCase, std::ostream* out) {
    *out << signalCase.name;
}

class SystemEndsTheGame : public ::testing::TestWithParam<SignalCase> {};

}  // namespace

TEST_P(SystemEndsTheGame, OnTheStartAndTheMainSceneWithItsStoreIntact) {
    test::ScratchFolder scratch("termination");
    const auto dataDir = scratch / "data";
    // A player made by a short autoplay: the next start logs in by itself and reaches the main
    // scene without a tap.
    {
        GameProcess made({"--headless", "--autoplay", "1m", "--data-dir", dataDir.string()},
                         scratch / "autoplay.txt");
        ASSERT_TRUE(made.Started());
        ASSERT_EQ(made.WaitForExit(std::chrono::seconds(120)), 0) << made.Errors();
    }
    const std::string player = StoredPlayer(dataDir);
    ASSERT_FALSE(player.empty());

    struct Scene {
        const char* line;
        std::vector<std::string> flags;
    } scenes[] = {
        // A device that has not logged in waits on the start scene for the player's taps.
        {"on the start scene", {"--window", "--data-dir", (scratch / "fresh").string()}},
        {"on the main scene", {"--window", "--host", "auto", "--data-dir", dataDir.string()}},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.line);
        GameProcess game(scene.flags, scratch / "errors.txt");
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(game.WaitForLine(scene.line, std::chrono::seconds(60))) << game.Errors();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));

        game.Signal(GetParam().signal);
        // Prompt, well inside what a desktop session waits before it kills.
        EXPECT_EQ(game.WaitForExit(std::chrono::seconds(5)), 0) << game.Errors();
        EXPECT_NE(game.Errors().find("asked by the system to end"), std::string::npos)
            << game.Errors();
    }
    EXPECT_EQ(StoredPlayer(dataDir), player) << "the store lost its player";
    for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
            << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SystemEndsTheGame,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Int", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });
