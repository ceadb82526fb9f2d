// The player store's memory of the open transaction: what it keeps of players and of the
// ranking must be what the file holds after a commit or a rollback, and it must say which
// reads saw changes that are not committed yet. Beside that, the sessions it keeps for a
// restart, and how their keys are sealed.
#include "server/player_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "server/session_seal.h"
#include "support/scratch_folder.h"

namespace {

// Every test starts from a fresh file holding two committed players, alice and bob, both at level
// 1. The folder is declared before the store because members are destroyed in reverse order: the
// store closes its file before the folder goes.
struct StoreTest : ::testing::Test {
    test::ScratchFolder scratch;
    std::unique_ptr<server::PlayerStore> store =
        std::make_unique<server::PlayerStore>(scratch / "server.db");
    std::string alice;
    std::string bob;

    void SetUp() override {
        // Both players go in under one transaction that is committed here, so a test's own Begin
        // opens a new one and its rollback cannot take them away.
        store->Begin();
        server::PlayerState state;
        state.nickName = "alice";
        // InsertPlayer returns the id that later calls take. The "alice" passed in is only the
        // name the player is found under at login.
        alice = store->InsertPlayer("alice", state);
        state.nickName = "bob";
        bob = store->InsertPlayer("bob", state);
        store->Commit();
    }

    /// The player as a new connection reads it from the file.
    server::PlayerState Stored(const std::string& id) {
        // A second store has nothing kept in memory, so it shows only what was committed. An
        // unknown id gives a default state, which fails a test's comparison instead of
        // dereferencing an empty optional.
        server::PlayerStore fresh(scratch / "server.db");
        return fresh.FindPlayer(id).value_or(server::PlayerState{});
    }
};

TEST_F(StoreTest, AnUnchangedPlayerIsNotWrittenAndAChangedOneIs) {
    store->Begin();
    server::PlayerState state = *store->FindPlayer(alice);
    // SetUp has already written rows, so the count is compared with this starting value and not
    // with zero.
    const auto before = store->ChangeCount();
    store->SavePlayer(alice, state);
    // Saving a state equal to the stored one must not touch the row at all.
    EXPECT_EQ(store->ChangeCount(), before);
    state.money = 12.5;
    store->SavePlayer(alice, state);
    EXPECT_EQ(store->ChangeCount(), before + 1);
    store->Commit();
    EXPECT_EQ(Stored(alice).money, 12.5);
}

TEST_F(StoreTest, ARolledBackCallLeavesTheKeptPlayersAndRankingAsTheFileHasThem) {
    store->Begin();
    // A copy, so the edits below reach the store only through SavePlayer.
    server::PlayerState kept = *store->FindPlayer(alice);
    kept.money = 5;
    store->SavePlayer(alice, kept);  // before the savepoint: stays

    store->Savepoint();
    server::PlayerState undone = kept;
    undone.money = 99;
    undone.level = 7;
    store->SavePlayer(alice, undone);
    store->AddCash(alice, 1, 0.5, 0);
    // Reading the ranking here makes the store see it with level 7 before the rollback. The later
    // read would still show 7 if the rollback left a kept ranking in place.
    ASSERT_EQ(store->TopLevels(1).front().level, 7);
    // Taken after the level change, so it stands for the ranking that is about to be undone.
    const auto version = store->RankingVersion();
    // Takes back money 99, level 7 and the cash record, but not the money of 5 saved before the
    // savepoint. The transaction itself stays open.
    store->RollbackToSavepoint();

    EXPECT_EQ(store->FindPlayer(alice)->money, 5);
    EXPECT_EQ(store->FindPlayer(alice)->level, 1);
    // The version must move on a rollback too; otherwise whoever remembers the ranking by its
    // version would go on using the one with level 7.
    EXPECT_NE(store->RankingVersion(), version);
    EXPECT_EQ(store->TopLevels(1).front().level, 1);
    EXPECT_TRUE(store->CashRecords(alice, 10).empty());
    store->Commit();
    EXPECT_EQ(Stored(alice).money, 5);

    // A whole rollback forgets what the transaction wrote.
    store->Begin();
    kept.money = 77;
    store->SavePlayer(alice, kept);
    // No savepoint this time: money went from 5 to 77 inside the transaction, and the same store
    // must answer 5 again afterwards.
    store->Rollback();
    EXPECT_EQ(store->FindPlayer(alice)->money, 5);
}

TEST_F(StoreTest, OnlyALevelOrANewPlayerChangesTheRanking) {
    store->Begin();
    // The version is compared for being equal or different only; the test relies on no particular
    // number or step.
    const auto version = store->RankingVersion();
    server::PlayerState state = *store->FindPlayer(bob);
    state.money = 1000;
    store->SavePlayer(bob, state);
    EXPECT_EQ(store->RankingVersion(), version);
    state.level = 3;
    store->SavePlayer(bob, state);
    EXPECT_NE(store->RankingVersion(), version);
    // Bob at level 3 now stands above alice at level 1.
    EXPECT_EQ(store->TopLevels(1).front().playerId, bob);
    const auto levelled = store->RankingVersion();
    // A new player changes the ranking even at the default level, since there is one more player
    // to rank.
    store->InsertPlayer("carol", server::PlayerState{});
    EXPECT_NE(store->RankingVersion(), levelled);
    store->Commit();
}

// What one call reads after an earlier call of the same transaction wrote.
struct UncommittedCase {
    const char* name;
    // The store and the ids come in as arguments, so the lambdas in the table need no captures and
    // fit one signature.
    std::function<void(server::PlayerStore&, const std::string& alice)> write;
    std::function<void(server::PlayerStore&, const std::string& alice, const std::string& bob)>
        read;
    // What ReadUncommitted must say after the read, when the write came from an earlier call of
    // the same open transaction.
    bool readsUncommitted;
};

TEST_F(StoreTest, AReadSaysWhenItSawWhatTheOpenTransactionWrote) {
    // Changes money and leaves the level alone, so the player's row is uncommitted while the
    // ranking is not.
    const auto richer = [](server::PlayerStore& s, const std::string& id) {
        server::PlayerState state = *s.FindPlayer(id);
        state.money += 1;
        s.SavePlayer(id, state);
    };
    const auto levelUp = [](server::PlayerStore& s, const std::string& id) {
        server::PlayerState state = *s.FindPlayer(id);
        state.level += 1;
        s.SavePlayer(id, state);
    };
    const auto cash = [](server::PlayerStore& s, const std::string& id) {
        s.AddCash(id, 1, 0.3, 0);
    };
    // The id is unused; it is there so that this write has the same signature as the others.
    const auto code = [](server::PlayerStore& s, const std::string&) { s.UseCode("c:1"); };
    const auto session = [](server::PlayerStore& s, const std::string& id) {
        // The fields are the sealed key, the device, the player and the time of last use.
        s.OpenSession("digest", {"sealed", "device", id, 1});
    };
    const auto answer = [](server::PlayerStore& s, const std::string& id) {
        s.KeepAnswer("player:" + id, "r-1", "collect", "{}", 1);
    };
    // The table fixes how finely the store tells writes apart. Player rows and cash are told apart
    // by player: after alice's save, reading bob is clean. Codes and device bindings count
    // together, so a used code also marks a device lookup, while a new session does not. The
    // ranking is marked by a level change but not by money.
    const std::vector<UncommittedCase> cases = {
        {"own row after a save", richer, [](auto& s, auto& a, auto&) { s.FindPlayer(a); }, true},
        {"another row after a save", richer, [](auto& s, auto&, auto& b) { s.FindPlayer(b); },
         false},
        {"own cash after a record", cash, [](auto& s, auto& a, auto&) { s.CashRecords(a, 5); },
         true},
        {"another's cash income", cash, [](auto& s, auto&, auto& b) { s.CashIncome(b, 0, 100); },
         false},
        {"the ranking after money only", richer,
         [](auto& s, auto&, auto& b) { s.CountAbove(s.FindPlayer(b)->level); }, false},
        {"the ranking after a level", levelUp, [](auto& s, auto&, auto&) { s.TopLevels(5); }, true},
        {"the players above after a level", levelUp, [](auto& s, auto&, auto&) { s.CountAbove(1); },
         true},
        {"codes after a code", code, [](auto& s, auto&, auto&) { s.UseCode("c:1"); }, true},
        {"devices after a code", code, [](auto& s, auto& a, auto&) { s.IsDeviceBound("d", a); },
         true},
        {"own row after a code", code, [](auto& s, auto& a, auto&) { s.FindPlayer(a); }, false},
        {"a session after a session", session,
         [](auto& s, auto&, auto&) { s.FindSession("digest"); }, true},
        {"devices after a session", session,
         [](auto& s, auto& a, auto&) { s.IsDeviceBound("d", a); }, false},
        {"an answer after an answer", answer,
         [](auto& s, auto& a, auto&) { s.FindAnswer("player:" + a, "r-1"); }, true},
        {"own row after an answer", answer, [](auto& s, auto& a, auto&) { s.FindPlayer(a); },
         false},
    };
    // Each case plays two calls in one transaction. The first savepoint holds the write and is
    // released, which keeps the write but leaves it uncommitted; the second holds the read. For
    // "own row after a save", alice's money is raised in the first and her row read in the second,
    // so the answer is true.
    for (const UncommittedCase& c : cases) {
        SCOPED_TRACE(c.name);
        store->Begin();
        store->Savepoint();
        c.write(*store, alice);
        store->Release();
        store->Savepoint();
        c.read(*store, alice, bob);
        // Asked before Release, while the reading call is still open.
        EXPECT_EQ(store->ReadUncommitted(), c.readsUncommitted);
        store->Release();
        // Undoes the write, so the next case starts from the committed players again and levels do
        // not add up from case to case.
        store->Rollback();
        // Once the transaction is over, nothing read is uncommitted.
        store->Begin();
        store->Savepoint();
        // The same read in a new transaction must now be clean. One of these reads is UseCode, and
        // this pass is committed, so whatever it records for "c:1" stays for the cases after it.
        c.read(*store, alice, bob);
        EXPECT_FALSE(store->ReadUncommitted());
        store->Release();
        store->Commit();
    }
}

}  // namespace

TEST(SessionStore, AFileFromBeforeSessionsWereKeptGetsTheirTableAndKeepsItsPlayers) {
    test::ScratchFolder scratch;
    {
        // The players table as a server that kept no sessions made it.
        sqlite3* old = nullptr;
        // The file is made through SQLite directly, since a PlayerStore would create its present
        // tables.
        ASSERT_EQ(sqlite3_open((scratch / "server.db").c_str(), &old), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(old,
                               "CREATE TABLE players (id TEXT PRIMARY KEY NOT NULL, wechat TEXT "
                               "UNIQUE NOT NULL, level INTEGER NOT NULL, state TEXT NOT NULL);"
                               "INSERT INTO players VALUES ('10000001', 'alice', 3, "
                               "'{\"level\":3,\"nickName\":\"alice\"}');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closed before the store opens the same file, so no second connection is left on it.
        sqlite3_close(old);
    }
    {
        // This store lives only in its own block. The one opened after it has to find the session
        // in the file, not in memory.
        server::PlayerStore store(scratch / "server.db");
        store.Begin();
        store.OpenSession("digest-1", {"sealed", "device-1", "", 1000});
        store.Commit();
    }
    server::PlayerStore store(scratch / "server.db");
    // A missing player would give the default level of 1, so 3 shows that the old row was kept and
    // read.
    EXPECT_EQ(store.FindPlayer("10000001").value_or(server::PlayerState{}).level, 3);
    const auto session = store.FindSession("digest-1");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->deviceId, "device-1");
}

TEST_F(StoreTest, RefusedRulesAreUndoneWhileTheCallKeepsItsAnswer) {
    store->Begin();
    store->Savepoint();
    server::PlayerState state = *store->FindPlayer(alice);
    state.money = 40;
    state.level = 4;
    store->SavePlayer(alice, state);  // the call's own, before its rules
    // The rules get a savepoint nested inside the call's own, so they can be undone alone. Money
    // goes 40, then 99 under the rules, then back to 40.
    store->SavepointRules();
    state.money = 99;
    store->SavePlayer(alice, state);
    store->AddCash(alice, 1, 0.5, 0);
    store->RollbackRules();
    // The answer is kept after the rollback of the rules; written before it, the answer would be
    // undone with them.
    store->KeepAnswer("player:" + alice, "r-1", "levelup", "refused", 5);
    EXPECT_EQ(store->FindPlayer(alice)->money, 40) << "the kept player is the file's";
    store->Release();
    store->Commit();

    EXPECT_EQ(Stored(alice).money, 40);
    EXPECT_EQ(Stored(alice).level, 4);
    server::PlayerStore fresh(scratch / "server.db");
    EXPECT_TRUE(fresh.CashRecords(alice, 5).empty());
    const auto kept = fresh.FindAnswer("player:" + alice, "r-1");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->api, "levelup");
    EXPECT_EQ(kept->envelope, "refused");
    // Answers are found by owner and request id together, so the same "r-1" under bob finds
    // nothing.
    EXPECT_FALSE(fresh.FindAnswer("player:" + bob, "r-1")) << "another player's key";

    // A rollback of the whole call takes the rules' kept changes back too.
    store->Begin();
    store->Savepoint();
    store->SavepointRules();
    state.money = 7;
    store->SavePlayer(alice, state);
    // Releasing the rules only hands their changes to the call's savepoint, which is still open.
    // The rollback after it therefore undoes the money of 7, and 40 remains.
    store->ReleaseRules();
    store->RollbackToSavepoint();
    store->Commit();
    EXPECT_EQ(store->FindPlayer(alice)->money, 40);
    EXPECT_EQ(Stored(alice).money, 40);
}

TEST_F(StoreTest, AnswersAreFoundInOneProbeAndForgottenWhenOld) {
    store->Begin();
    store->KeepAnswer("player:1", "old", "collect", "a", 100);
    store->KeepAnswer("player:1", "new", "collect", "b", 200);
    // The limit itself is kept: the answer from 100 is older than 200 and goes, the one from 200
    // stays.
    store->ForgetAnswers(200);
    store->Commit();
    EXPECT_FALSE(store->FindAnswer("player:1", "old"));
    EXPECT_TRUE(store->FindAnswer("player:1", "new"));
    EXPECT_EQ(store->CountAnswers(), 1);

    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open((scratch / "server.db").c_str(), &file), SQLITE_OK);
    std::string plan;
    // SQLite calls the lambda once for each step of the plan. The step's text is in the last
    // column, and returning 0 lets the query go on.
    sqlite3_exec(
        file,
        "EXPLAIN QUERY PLAN SELECT api, envelope FROM answers WHERE owner = 'a' AND "
        "request_id = 'b'",
        [](void* out, int columns, char** values, char**) {
            *static_cast<std::string*>(out) += values[columns - 1];
            return 0;
        },
        &plan, nullptr);
    sqlite3_close(file);
    // SQLite writes SEARCH for a lookup through an index or key and SCAN for a walk over the whole
    // table.
    EXPECT_NE(plan.find("SEARCH"), std::string::npos) << plan;
    // Both columns must take part in the lookup. With the owner alone the plan would still say
    // SEARCH, yet step through all answers of that owner.
    EXPECT_NE(plan.find("owner=? AND request_id=?"), std::string::npos) << plan;
}

TEST(SessionStore, AFileFromBeforeAnswersWereKeptGetsTheirTable) {
    test::ScratchFolder scratch;
    {
        sqlite3* old = nullptr;
        ASSERT_EQ(sqlite3_open((scratch / "server.db").c_str(), &old), SQLITE_OK);
        // This older file has sessions but no answers table; the row in it shows later whether the
        // file was kept.
        ASSERT_EQ(sqlite3_exec(old,
                               "CREATE TABLE sessions (digest TEXT PRIMARY KEY NOT NULL, "
                               "sealed_key TEXT NOT NULL, device TEXT NOT NULL, player TEXT NOT "
                               "NULL, last_used INTEGER NOT NULL);"
                               "INSERT INTO sessions VALUES ('digest-1', 'k', 'device-1', '', 5);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(old);
    }
    {
        server::PlayerStore store(scratch / "server.db");
        store.Begin();
        store.KeepAnswer("device:device-1", "r-1", "wlogin", "{}", 1000);
        store.Commit();
    }
    server::PlayerStore store(scratch / "server.db");
    EXPECT_TRUE(store.FindSession("digest-1")) << "the old file was kept, not moved aside";
    EXPECT_TRUE(store.FindAnswer("device:device-1", "r-1"));
    // Only the owner may read and write the file, although plain SQLite created it here. The mask
    // with perms::all leaves out special bits such as set-user-id.
    EXPECT_EQ(
        std::filesystem::status(scratch / "server.db").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(SessionStore, ASessionIsBoundMovedForwardOnlyAndForgottenWhenLongIdle) {
    test::ScratchFolder scratch;
    server::PlayerStore store(scratch / "server.db");
    store.Begin();
    store.OpenSession("recent", {"key-a", "device-1", "", 1000});
    store.OpenSession("old", {"key-b", "device-2", "", 10});
    // The session was opened with an empty player, as before a login; binding fills in the player
    // and leaves key and device alone.
    store.BindSession("recent", "10000001");
    store.TouchSession("recent", 5000);
    store.TouchSession("recent", 4000);  // a late writer never takes it back
    // "old" was last used at 10 and falls below the limit of 1000, while "recent" has been moved
    // on to 5000.
    store.ForgetSessions(1000);
    store.Commit();

    server::PlayerStore fresh(scratch / "server.db");
    const auto recent = fresh.FindSession("recent");
    ASSERT_TRUE(recent);
    EXPECT_EQ(recent->sealedKey, "key-a");
    EXPECT_EQ(recent->playerId, "10000001");
    EXPECT_EQ(recent->lastUsedMs, 5000);
    EXPECT_FALSE(fresh.FindSession("old")) << "idle long past its time";
    EXPECT_FALSE(fresh.FindSession("nobody"));
}

TEST(SessionSeal, TheKeyOpensOnlyWithItsTokenAndTheNameTellsNothingOfEither) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    const std::string key = "fedcba9876543210";
    const std::string sealed = server::SealSessionKey(token, key);
    ASSERT_FALSE(sealed.empty());
    EXPECT_EQ(sealed.find(key), std::string::npos);
    EXPECT_EQ(server::UnsealSessionKey(token, sealed), key);
    // A wrong token need not give an empty result; it only must not give the key.
    EXPECT_NE(server::UnsealSessionKey("another token", sealed), key);
    const std::string digest = server::TokenDigest(token);
    EXPECT_EQ(digest.size(), 64u);
    // The digest has 64 characters and the token 32, so the token would fit inside it and the
    // search is a real check.
    EXPECT_EQ(digest.find(token), std::string::npos);
    // The digest must come out the same for the same token each time, as it is the name under
    // which the session is stored.
    EXPECT_EQ(digest, server::TokenDigest(token)) << "a session is found again by its token";
    EXPECT_NE(digest, server::TokenDigest("another token"));
}
