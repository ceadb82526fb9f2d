/*
 * Builds the two files in a fixed order: it loads the balance tables, replaces three parts of them
 * in memory, checks that the resulting JSON parses, writes it, and then fills the database between
 * one Begin and one Commit. A failure found on the way gives an empty result with the reason in
 * `error`, and what was already written stays in the folder.
 */
#include "tools/showcase/server_seed.h"

#include <fstream>

#include "engine/json/json_writer.h"
#include "server/balance.h"
#include "server/player_store.h"

namespace showcase {

namespace {

server::PlayerState StateOf(std::string nickName, std::int32_t level, std::int64_t nowMs) {
    server::PlayerState state;
    state.nickName = std::move(nickName);
    state.level = level;
    state.storeAnchorMs = static_cast<double>(nowMs);
    state.lastLoginMs = nowMs;
    return state;
}

}  // namespace

std::optional<SeededServer> WriteSeededServer(const SeedPlan& plan,
                                              const std::filesystem::path& folder,
                                              const std::filesystem::path& balance,
                                              std::int64_t nowMs, std::string& error) {
    auto tables = server::LoadBalance(balance);
    if (!tables) {
        error = balance.string() + ": " + tables.error;
        return std::nullopt;
    }
    server::Balance& seeded = tables.value;
    seeded.withdraw = plan.withdrawOptions;
    seeded.ranking = {plan.rankSize, false};
    seeded.bonusReceivers = plan.receivers;
    // The copy must read back as the server will read it.
    const std::string text = engine::ToJson(seeded);
    if (const auto check = server::ParseBalance(text); !check) {
        error = "the seeded balance does not read: " + check.error;
        return std::nullopt;
    }
    SeededServer files{folder / "server.db", folder / "balance.json"};
    {
        std::ofstream out(files.balance, std::ios::binary | std::ios::trunc);
        out << text;
        // A failed open leaves the stream in a failed state too, so this one test after the flush
        // covers opening and writing.
        if (!out.flush()) {
            error = "cannot write " + files.balance.string();
            return std::nullopt;
        }
    }
    try {
        // The store is given a pointer to `seeded`, which lives inside `tables`; `tables` must
        // therefore outlive the store.
        server::PlayerStore store(files.database, {&seeded, nullptr});
        store.Begin();
        server::PlayerState own = StateOf(plan.nickName, plan.level, nowMs);
        own.money = plan.gold;
        own.rmb = plan.cash;
        const std::string ownId = store.InsertPlayer(plan.weChatUser, own);
        for (std::size_t i = 0; i < plan.others.size(); ++i) {
            const SeededPlayer& other = plan.others[i];
            store.InsertPlayer("seeded-" + std::to_string(i + 1),
                               StateOf(other.nickName, other.level, nowMs));
        }
        // The store lists records newest first by when they were added: oldest go in first.
        for (auto record = plan.records.rbegin(); record != plan.records.rend(); ++record) {
            // With three planned records this adds the ones from 141, 94 and 47 minutes before
            // `nowMs`, in that order.
            store.AddCash(ownId, nowMs - record->agoMs, record->rmb, record->kind);
        }
        store.Commit();
    } catch (const server::StoreFailure& failure) {
        error = files.database.string() + ": " + failure.what();
        return std::nullopt;
    }
    return files;
}

}  // namespace showcase
