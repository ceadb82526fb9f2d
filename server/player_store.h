// The server's SQLite database: players (one JSON state per row, the level beside it for the
// ranking), WeChat codes already used, ad ids already rewarded, ads reported complete, and the
// cash records. WAL journal; every query is a prepared statement with bound parameters.
//
// Not thread-safe: the game server calls it under its own lock. A grant is Begin, the changes,
// Commit; any failed statement throws StoreFailure and the caller rolls back, so an answer is
// only sent for changes that reached the database.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "server/player_state.h"

namespace server {

struct StoreFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CashRow {
    std::int64_t atMs = 0;
    double rmb = 0;
    std::int32_t kind = 0;
};

struct RankRow {
    std::string playerId;
    std::string nickName;
    std::int32_t level = 0;
};

class PlayerStore {
  public:
    /// Opens or creates the database; ":memory:" for one that lives with the object. Throws
    /// StoreFailure when the file cannot be opened or set up.
    explicit PlayerStore(const std::filesystem::path& path);
    ~PlayerStore();
    PlayerStore(const PlayerStore&) = delete;
    PlayerStore& operator=(const PlayerStore&) = delete;

    void Begin();
    void Commit();
    /// Never throws; used on the way out of a failed grant.
    void Rollback() noexcept;

    std::optional<PlayerState> FindPlayer(std::string_view playerId);
    std::optional<std::string> FindPlayerByWeChat(std::string_view weChatUser);
    /// Inserts a new player and answers its id.
    std::string InsertPlayer(std::string_view weChatUser, const PlayerState& state);
    void SavePlayer(std::string_view playerId, const PlayerState& state);

    /// Marks a WeChat code used; false when it was used before.
    bool UseCode(std::string_view code);
    /// Lets a device log in as a player: done by that player's WeChat login on the device.
    void BindDevice(std::string_view deviceId, std::string_view playerId);
    bool IsDeviceBound(std::string_view deviceId, std::string_view playerId);
    /// Marks an ad id rewarded; false when it was rewarded before.
    bool UseAdId(std::string_view adId, std::string_view playerId, std::int64_t nowMs);
    void RecordAdCompletion(std::string_view transId, std::string_view extra, std::int64_t nowMs);
    bool AdCompleted(std::string_view transId);

    void AddCash(std::string_view playerId, std::int64_t atMs, double rmb, std::int32_t kind);
    /// Newest first, at most `limit`.
    std::vector<CashRow> CashRecords(std::string_view playerId, int limit);
    /// Sum of the positive cash records in [fromMs, toMs).
    double CashIncome(std::string_view playerId, std::int64_t fromMs, std::int64_t toMs);
    /// Highest levels first, at most `limit`.
    std::vector<RankRow> TopLevels(int limit);
    /// Players with a higher level than `level`.
    std::int64_t CountAbove(std::int32_t level);

  private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

    Statement Prepare(const char* sql);
    void Execute(const char* sql);
    [[noreturn]] void Fail(const char* what);

    sqlite3* _database = nullptr;
};

}  // namespace server
