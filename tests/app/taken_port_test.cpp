// The real `idletower` comes back to a player of an earlier run whose built-in server port is now
// held by another program: its server listens elsewhere, and the stored account logs in there,
// as the same player and without a WeChat login, instead of calling the old port for ever.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/game_process.h"
#include "support/held_port.h"
#include "support/scratch_folder.h"

TEST(TakenPort, TheGameLogsInAtItsBuiltInServersNewPortAsTheSamePlayer) {
    test::ScratchFolder scratch;
    const auto dataDir = scratch / "data";
    {
        test::GameProcess made({"--headless", "--autoplay", "1m", "--data-dir", dataDir.string()},
                               scratch / "autoplay.txt");
        ASSERT_TRUE(made.Started());
        ASSERT_EQ(made.WaitForExit(std::chrono::seconds(120)), 0) << made.Errors();
    }
    const std::string player = test::StoredText(dataDir, "playerId");
    ASSERT_FALSE(player.empty());
    const std::string lastPort = test::ReadFile(dataDir / "server.db.port");
    test::HeldPort held(std::atoi(lastPort.c_str()));
    ASSERT_TRUE(held.Held()) << "port " << lastPort;

    test::GameProcess game({"--window", "--host", "auto", "--data-dir", dataDir.string()},
                           scratch / "errors.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForLine("on the main scene", std::chrono::seconds(60))) << game.Errors();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(std::chrono::seconds(5)), 0) << game.Errors();
    const std::string newPort = test::ReadFile(dataDir / "server.db.port");
    EXPECT_NE(newPort, lastPort) << "another port";
    EXPECT_NE(game.Errors().find("logging in at http://127.0.0.1:" +
                                 std::to_string(std::atoi(newPort.c_str())) + "/"),
              std::string::npos)
        << game.Errors();
    EXPECT_EQ(test::StoredText(dataDir, "playerId"), player) << "the same player";
}
