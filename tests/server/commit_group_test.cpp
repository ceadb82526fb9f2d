// Group commit under concurrent calls: each call keeps exactly its own changes, and when Run
// returns they are in the file for any other connection to read.
#include "server/commit_group.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/json/json_reader.h"
#include "server/player_store.h"
#include "support/scratch_folder.h"

namespace {

// Eight threads push calls through one CommitGroup onto a shared PlayerStore, each thread on its
// own player, and after each call read that player back through a separate connection. A call that
// throws must leave no trace, while one that returns must already be in the file. The players are
// committed before the group exists, and the group is gone before the file is reopened for the
// final totals. A second test runs a failing statement, then an ordinary call.
constexpr int kThreads = 8;
constexpr int kCallsEach = 60;

struct Refused {};

/// The player's money as a separate read-only connection finds it in the file.
double MoneyInFile(const std::filesystem::path& file, const std::string& id) {
    sqlite3* db = nullptr;
    // Stays -1 when the file does not open or the player has no row, which can never equal a count
    // of kept calls.
    double money = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT state FROM players WHERE id = ?1", -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            // Parsed before the finalize below, because SQLite owns the text and frees it with the
            // statement.
            money = engine::FromJson<server::PlayerState>(text).value.money;
        }
        sqlite3_finalize(statement);
    }
    // Outside the if, since SQLite can hand back a handle even when opening fails.
    sqlite3_close(db);
    return money;
}

TEST(CommitGroup, ConcurrentCallsKeepTheirOwnChangesAndFindThemInTheFileOnReturn) {
    test::ScratchFolder scratch;
    const auto file = scratch / "server.db";
    server::PlayerStore store(file);
    std::vector<std::string> players;
    store.Begin();
    for (int i = 0; i < kThreads; ++i) {
        players.push_back(store.InsertPlayer("p" + std::to_string(i), server::PlayerState{}));
    }
    store.Commit();

    std::atomic<int> notInFile = 0;
    std::atomic<int> wrongRefusals = 0;
    {
        server::CommitGroup group(store);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // `t` is copied because the loop goes on changing it; the rest is captured by
            // reference and outlives the joins.
            threads.emplace_back([&, t] {
                const std::string& id = players[static_cast<std::size_t>(t)];
                double kept = 0;
                for (int call = 1; call <= kCallsEach; ++call) {
                    // Every fourth call saves and is then refused: its change must vanish
                    // while the calls of the other threads in its batch stay.
                    const bool refuse = call % 4 == 0;
                    try {
                        group.Run([&](server::PlayerStore& s) {
                            server::PlayerState state = *s.FindPlayer(id);
                            state.money += 1;
                            s.SavePlayer(id, state);
                            s.AddCash(id, call, 0.01, 0);
                            // Thrown after both writes, so the money and the cash record must both
                            // be undone.
                            if (refuse) {
                                throw Refused{};
                            }
                        });
                        wrongRefusals += refuse ? 1 : 0;
                        kept += 1;
                    } catch (const Refused&) {
                        wrongRefusals += refuse ? 0 : 1;
                    }
                    // Checked after refusals too: after call 4 the file must still say 3.
                    notInFile += MoneyInFile(file, id) == kept ? 0 : 1;
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        // The 15 refusals of each thread must not count as failed batches.
        EXPECT_EQ(group.FailedBatches(), 0u);
    }
    EXPECT_EQ(notInFile.load(), 0);
    EXPECT_EQ(wrongRefusals.load(), 0);
    // 60 - 60 / 4 = 45 kept calls, each worth 1 money and one cash record.
    const double expected = kCallsEach - kCallsEach / 4;
    server::PlayerStore reopened(file);
    for (const std::string& id : players) {
        EXPECT_EQ(reopened.FindPlayer(id)->money, expected) << id;
        EXPECT_EQ(reopened.CashRecords(id, 1000).size(), static_cast<std::size_t>(expected));
    }
}

TEST(CommitGroup, AStoreFailureInACallIsPassedOnAndTheNextCallsGoOn) {
    test::ScratchFolder scratch;
    server::PlayerStore store(scratch / "server.db");
    server::CommitGroup group(store);
    // Saving a player that does not exist fails its statement.
    EXPECT_THROW(group.Run([](server::PlayerStore& s) { s.SavePlayer("nobody", {}); }),
                 server::StoreFailure);
    std::string id;
    group.Run([&](server::PlayerStore& s) { id = s.InsertPlayer("p", server::PlayerState{}); });
    // 0 is the new player's money; -1 would mean that the row never reached the file.
    EXPECT_EQ(MoneyInFile(scratch / "server.db", id), 0);
    EXPECT_EQ(group.FailedBatches(), 0u);
}

}  // namespace
