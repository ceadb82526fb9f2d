// A crash of the real server process under a playing client: `idletower-server` is killed with
// SIGKILL and started again on the same port and database, and the client goes on by itself,
// on the same session, with the progress the server had answered before the crash.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/model/building.h"
#include "client/model/model.h"
#include "client/model/player.h"
#include "server/player_store.h"
#include "support/game_session.h"
#include "support/scratch_folder.h"
#include "support/server_process.h"
#include "support/step_until.h"

namespace {

std::vector<std::string> Flags(const test::ScratchFolder& scratch, int port) {
    return {"--port",    std::to_string(port),
            "--db",      (scratch / "server.db").string(),
            "--balance", std::string(IDLETOWER_ASSETS_DIR) + "/server/balance.json",
            "--seed",    "5"};
}

}  // namespace

TEST(ServerRestart, AClientPlayingThroughAKillOfTheServerGoesOnWhereItWas) {
    // Apart from the game's own folder of this test.
    test::ScratchFolder scratch("server");
    auto process =
        std::make_unique<test::ServerProcess>(IDLETOWER_SERVER_EXECUTABLE, Flags(scratch, 0));
    ASSERT_TRUE(process->ok()) << process->Failure();
    const int port = process->Port();

    test::GameSession game;
    game.SetWorldOption("login-url", process->Url("/"));
    game.LogIn();
    const auto& counters = game.Engine().GetCounters();
    // A second handshake is a return to the start screen: a new model with nothing to collect,
    // and a new session that would hide a lost one.
    const auto handshakes = counters.Get("request:connect");
    const auto wentBack = [&] { return counters.Get("request:connect") != handshakes; };
    const auto stillTheSameGame = [&] {
        EXPECT_FALSE(wentBack()) << "the game went back to the start screen; errors:\n"
                                 << game.ErrorLines();
        return !wentBack();
    };
    const auto storedGold = [] {
        const auto& model = Model::Instance();
        const Building* building = model ? model->GetBuilding() : nullptr;
        return building ? building->Gold() : 0.0f;
    };
    // One collect of what the building made, answered or failed. The server's building runs on
    // the machine's clock, so the game's time keeps with it: a game far ahead of it would ask
    // for gold the server has not made yet, and meet its hourly return to the start screen.
    const auto collectOnce = [&] {
        if (!game.StepInRealTimeUntil([&] { return wentBack() || storedGold() > 0; }) ||
            !stillTheSameGame()) {
            return false;
        }
        const auto ended = counters.Get("answered:collect") + counters.Get("failed:collect");
        if (Model::Instance()->Collect() == 0) {
            ADD_FAILURE() << "the building holds gold but no collect was sent";
            return false;
        }
        return game.StepInRealTimeUntil([&] {
            return wentBack() ||
                   counters.Get("answered:collect") + counters.Get("failed:collect") > ended;
        }) && stillTheSameGame();
    };
    // The server's building runs on real time: collects until it has credited something, with
    // a bound that only a hang reaches.
    const auto collectUntil = [&](const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + test::kHangCeiling;
        while (!done() && std::chrono::steady_clock::now() < limit) {
            if (!collectOnce()) {
                return false;
            }
        }
        return done();
    };
    ASSERT_TRUE(collectUntil([] { return Model::Instance()->GetPlayer()->Money() > 0; }))
        << "the server credited no collect; errors:\n"
        << game.ErrorLines();
    const auto* player = Model::Instance()->GetPlayer();
    ASSERT_NE(player, nullptr);
    const float moneyBeforeKill = player->Money();
    EXPECT_GT(moneyBeforeKill, 0);
    const std::string playerId = player->PlayerId();

    // A crash right after the answers: nothing the server answered may be lost.
    const int status = process->Stop(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // While it is down the client's calls fail as its own, and it keeps playing.
    const auto down = counters.Get("error:1000");
    ASSERT_TRUE(collectOnce());
    EXPECT_GT(counters.Get("error:1000"), down);
    process =
        std::make_unique<test::ServerProcess>(IDLETOWER_SERVER_EXECUTABLE, Flags(scratch, port));
    ASSERT_TRUE(process->ok()) << process->Failure();

    const auto refused = counters.Get("error:3");
    const auto answered = counters.Get("answered:collect");
    ASSERT_TRUE(collectUntil([&] { return counters.Get("answered:collect") > answered; }))
        << "the client's next call is answered; errors:\n"
        << game.ErrorLines();
    ASSERT_TRUE(collectUntil([&] {
        return Model::Instance()->GetPlayer()->Money() > moneyBeforeKill;
    })) << "the client goes on collecting";
    EXPECT_EQ(counters.Get("error:3"), refused) << "the session was known after the restart";
    EXPECT_EQ(game.Scene(), "main") << "no return to the start screen was needed";
    player = Model::Instance()->GetPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->PlayerId(), playerId);

    ASSERT_EQ(process->Stop(SIGTERM), 0) << "a clean stop after the restart";
    server::PlayerStore store(scratch / "server.db");
    const auto stored = store.FindPlayer(playerId);
    ASSERT_TRUE(stored) << playerId;
    EXPECT_EQ(player->Level(), stored->level);
    EXPECT_FLOAT_EQ(player->Money(), static_cast<float>(stored->money));
    EXPECT_NEAR(player->Rmb(), stored->rmb, 0.005);
}
