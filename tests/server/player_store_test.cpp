// The player store's memory of the open transaction: what it keeps of players and of the
// ranking must be what the file holds after a commit or a rollback, and it must say which
// reads saw changes that are not committed yet.
#include "server/player_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace {

struct StoreTest : ::testing::Test {
    test::ScratchFolder scratch;
    std::unique_ptr<server::PlayerStore> store =
        std::make_unique<server::PlayerStore>(scratch / "server.db");
    std::string alice;
    std::string bob;

    void SetUp() override {
        store->Begin();
        server::PlayerState state;
        state.nickName = "alice";
        alice = store->InsertPlayer("alice", state);
        state.nickName = "bob";
        bob = store->InsertPlayer("bob", state);
        store->Commit();
    }

    /// The player as a new connection reads it from the file.
    server::PlayerState Stored(const std::string& id) {
        server::PlayerStore fresh(scratch / "server.db");
        return fresh.FindPlayer(id).value_or(server::PlayerState{});
    }
};

TEST_F(StoreTest, AnUnchangedPlayerIsNotWrittenAndAChangedOneIs) {
    store->Begin();
    server::PlayerState state = *store->FindPlayer(alice);
    const auto before = store->ChangeCount();
    store->SavePlayer(alice, state);
    EXPECT_EQ(store->ChangeCount(), before);
    state.money = 12.5;
    store->SavePlayer(alice, state);
    EXPECT_EQ(store->ChangeCount(), before + 1);
    store->Commit();
    EXPECT_EQ(Stored(alice).money, 12.5);
}

TEST_F(StoreTest, ARolledBackCallLeavesTheKeptPlayersAndRankingAsTheFileHasThem) {
    store->Begin();
    server::PlayerState kept = *store->FindPlayer(alice);
    kept.money = 5;
    store->SavePlayer(alice, kept);  // before the savepoint: stays

    store->Savepoint();
    server::PlayerState undone = kept;
    undone.money = 99;
    undone.level = 7;
    store->SavePlayer(alice, undone);
    store->AddCash(alice, 1, 0.5, 0);
    ASSERT_EQ(store->TopLevels(1).front().level, 7);
    const auto version = store->RankingVersion();
    store->RollbackToSavepoint();

    EXPECT_EQ(store->FindPlayer(alice)->money, 5);
    EXPECT_EQ(store->FindPlayer(alice)->level, 1);
    EXPECT_NE(store->RankingVersion(), version);
    EXPECT_EQ(store->TopLevels(1).front().level, 1);
    EXPECT_TRUE(store->CashRecords(alice, 10).empty());
    store->Commit();
    EXPECT_EQ(Stored(alice).money, 5);

    // A whole rollback forgets what the transaction wrote.
    store->Begin();
    kept.money = 77;
    store->SavePlayer(alice, kept);
    store->Rollback();
    EXPECT_EQ(store->FindPlayer(alice)->money, 5);
}

TEST_F(StoreTest, OnlyALevelOrANewPlayerChangesTheRanking) {
    store->Begin();
    const auto version = store->RankingVersion();
    server::PlayerState state = *store->FindPlayer(bob);
    state.money = 1000;
    store->SavePlayer(bob, state);
    EXPECT_EQ(store->RankingVersion(), version);
    state.level = 3;
    store->SavePlayer(bob, state);
    EXPECT_NE(store->RankingVersion(), version);
    EXPECT_EQ(store->TopLevels(1).front().playerId, bob);
    const auto levelled = store->RankingVersion();
    store->InsertPlayer("carol", server::PlayerState{});
    EXPECT_NE(store->RankingVersion(), levelled);
    store->Commit();
}

// What one call reads after an earlier call of the same transaction wrote.
struct UncommittedCase {
    const char* name;
    std::function<void(server::PlayerStore&, const std::string& alice)> write;
    std::function<void(server::PlayerStore&, const std::string& alice, const std::string& bob)>
        read;
    bool readsUncommitted;
};

TEST_F(StoreTest, AReadSaysWhenItSawWhatTheOpenTransactionWrote) {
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
    const auto code = [](server::PlayerStore& s, const std::string&) { s.UseCode("c:1"); };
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
    };
    for (const UncommittedCase& c : cases) {
        SCOPED_TRACE(c.name);
        store->Begin();
        store->Savepoint();
        c.write(*store, alice);
        store->Release();
        store->Savepoint();
        c.read(*store, alice, bob);
        EXPECT_EQ(store->ReadUncommitted(), c.readsUncommitted);
        store->Release();
        store->Rollback();
        // Once the transaction is over, nothing read is uncommitted.
        store->Begin();
        store->Savepoint();
        c.read(*store, alice, bob);
        EXPECT_FALSE(store->ReadUncommitted());
        store->Release();
        store->Commit();
    }
}

}  // namespace
