// The server's SQLite database: players (one JSON state per row, the level beside it for the
// ranking), WeChat codes already used, ad ids already rewarded, ads reported complete, the
// cash records, the answers of calls kept under their request id (see request_id.h), and the
// sessions (filed under a digest of their token, their key sealed, see
// session_seal.h), so that a restarted server still knows its clients. A file made before
// sessions or answers were kept gets their tables when it is opened. WAL journal with
// synchronous=FULL, so a commit is on disk when it returns; every query is a statement prepared
// once and kept, with bound parameters.
//
// Not thread-safe: the game server's commit group is its only user, one thread at a time. A
// grant is Begin, the changes, Commit; inside a transaction Savepoint, RollbackToSavepoint and
// Release fence off one call's changes. Any failed statement throws StoreFailure and the caller
// rolls back, so an answer is only sent for changes that reached the database.
//
// Players read are kept in memory as this connection sees them (its open transaction
// included), and so is the top of the ranking: a rollback forgets what it undid. The store
// owns its file: changes made by another connection meanwhile would not be seen.
//
// It also tells whether the work since the last Savepoint read anything that an earlier part of
// the open transaction wrote (the same player's row or cash, the ranking, codes, devices, ad
// ids, sessions, kept answers): an answer made from such a read must wait for that transaction's
// commit.
//
// Given the balance (see StoreChecks), it trusts nothing it reads back (see player_repair.h):
// a player row out of range is repaired in the open transaction, its original kept in the table
// damaged_players, with one log line; cash records, session times and ranking levels are held in
// range as they are read. A file that is not a database, fails its integrity check or holds
// tables of another shape is moved aside (see database_file.h) and a fresh one started, with
// one log line.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "server/balance.h"
#include "server/player_state.h"
#include "server/statement_cache.h"

namespace engine {
class Log;
}

namespace server {

struct StoreFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CashRow {
    std::int64_t atMs = 0;
    double rmb = 0;
    std::int32_t kind = 0;
};

/// A session as the database keeps it.
struct StoredSession {
    std::string sealedKey;
    std::string deviceId;
    /// Empty until the session logged in.
    std::string playerId;
    /// Written lazily: the session may have been used somewhat later than this.
    std::int64_t lastUsedMs = 0;
};

/// A call's answer as kept under its request id: the API id it answered and its envelope in
/// the clear.
struct KeptAnswer {
    std::string api;
    std::string envelope;
};

struct RankRow {
    std::string playerId;
    std::string nickName;
    std::int32_t level = 0;
};

/// What the store checks the rows it reads against, and where it tells what it repaired or moved
/// aside; both must outlive the store.
struct StoreChecks {
    /// Null: the file is read as it is, for tools that audit it: a damaged file or a row that
    /// does not read is a StoreFailure, and values out of range are read as they are stored.
    const Balance* balance = nullptr;
    /// Null: told nowhere.
    engine::Log* log = nullptr;
};

class PlayerStore {
  public:
    /// Opens or creates the database (mode 0600); ":memory:" for one that lives with the
    /// object. With a balance to check against, a damaged file is moved aside and replaced.
    /// Throws StoreFailure when no file can be opened or set up, or a damaged one cannot be
    /// moved aside. Never blocks on what lies at the path.
    explicit PlayerStore(const std::filesystem::path& path, StoreChecks checks = {});
    ~PlayerStore();
    PlayerStore(const PlayerStore&) = delete;
    PlayerStore& operator=(const PlayerStore&) = delete;

    void Begin();
    /// On failure the transaction is rolled back before StoreFailure is thrown.
    void Commit();
    /// Never throws; used on the way out of a failed grant.
    void Rollback() noexcept;
    /// Whether a transaction is open; SQLite ends one by itself after some failures.
    bool InTransaction() const;

    /// Marks the start of one call's changes inside the open transaction.
    void Savepoint();
    /// Keeps the changes since Savepoint as part of the transaction.
    void Release();
    /// Undoes the changes since Savepoint and drops the mark. Never throws.
    void RollbackToSavepoint() noexcept;
    /// Inside a call's savepoint, fences off the changes of its rules, so that a refusal
    /// undoes them and keeps what the call writes after (its answer).
    void SavepointRules();
    void ReleaseRules();
    /// Never throws.
    void RollbackRules() noexcept;
    /// Rows changed by this connection so far, rolled back ones included: a change to the count
    /// says a statement wrote.
    std::int64_t ChangeCount() const;
    /// Whether the work since Savepoint read something the open transaction wrote before it.
    bool ReadUncommitted() const { return _readUncommitted; }

    std::optional<PlayerState> FindPlayer(std::string_view playerId);
    std::optional<std::string> FindPlayerByWeChat(std::string_view weChatUser);
    /// Inserts a new player and answers its id.
    std::string InsertPlayer(std::string_view weChatUser, const PlayerState& state);
    /// Writes nothing when `state` is what the row already holds.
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

    /// Files a new session under `digest` (see TokenDigest).
    void OpenSession(std::string_view digest, const StoredSession& session);
    std::optional<StoredSession> FindSession(std::string_view digest);
    /// Binds the session to a player (or unbinds it with an empty id).
    void BindSession(std::string_view digest, std::string_view playerId);
    /// Moves the session's last use forward to `lastUsedMs`; never back.
    void TouchSession(std::string_view digest, std::int64_t lastUsedMs);
    /// Forgets the sessions last used before `beforeMs`.
    void ForgetSessions(std::int64_t beforeMs);

    /// The answer kept under `owner` (whose request it was) and `requestId`, if any.
    std::optional<KeptAnswer> FindAnswer(std::string_view owner, std::string_view requestId);
    void KeepAnswer(std::string_view owner, std::string_view requestId, std::string_view api,
                    std::string_view envelope, std::int64_t atMs);
    /// Forgets the answers kept before `beforeMs`.
    void ForgetAnswers(std::int64_t beforeMs);
    std::int64_t CountAnswers();

    void AddCash(std::string_view playerId, std::int64_t atMs, double rmb, std::int32_t kind);
    /// Newest first, at most `limit`.
    std::vector<CashRow> CashRecords(std::string_view playerId, int limit);
    /// Sum of the positive cash records in [fromMs, toMs).
    double CashIncome(std::string_view playerId, std::int64_t fromMs, std::int64_t toMs);
    /// Highest levels first, at most `limit`.
    std::vector<RankRow> TopLevels(int limit);
    /// Players with a higher level than `level`.
    std::int64_t CountAbove(std::int32_t level);
    /// A number that changes whenever TopLevels may answer differently (a level or a name
    /// changed, a player came, a rollback), for callers that keep what they made of it.
    std::uint64_t RankingVersion();

  private:
    /// Opens and sets up the file; the reason when it is damaged (closed again then). Throws
    /// StoreFailure for a failure that is not the file's own.
    std::optional<std::string> Open(const std::filesystem::path& path);
    void Close() noexcept;
    /// Moves the file aside for `reason`, with one log line; throws StoreFailure when it cannot.
    void MoveAside(const std::filesystem::path& path, const std::string& reason);
    /// Keeps the row of `playerId` as it is in damaged_players, then writes `state` over it.
    void RepairRow(const std::string& playerId, const PlayerState& state,
                   const std::vector<std::string>& faults, bool unreadable);
    /// What the player's cash records add up to, held in range; the withdrawals they show.
    double LedgerCash(std::string_view playerId);
    std::vector<std::int32_t> LedgerWithdrawals(std::string_view playerId);
    std::int32_t MaxLevel() const;

    Query Prepare(const char* sql);
    /// Runs a statement that answers no rows.
    void Run(const char* sql, const char* what);
    void Execute(const char* sql);
    [[noreturn]] void Fail(const char* what);
    /// Forgets every kept player and ranking, after the database undid changes.
    void ForgetKept() noexcept;
    /// Forgets the kept ranking.
    void ForgetRanking() noexcept {
        _top.clear();
        ++_rankingVersion;
    }
    /// Forgets what the open transaction wrote, once it ended.
    void ForgetUncommitted() noexcept;
    /// Notes a read of the player's row or cash; of the ranking; of codes, devices or ads.
    void ReadPlayer(const std::string& playerId);
    void ReadRanking() { _readUncommitted = _readUncommitted || _rankingWritten; }
    void ReadOthers() { _readUncommitted = _readUncommitted || _othersWritten; }
    void ReadSessions() { _readUncommitted = _readUncommitted || _sessionsWritten; }
    void ReadAnswers() { _readUncommitted = _readUncommitted || _answersWritten; }

    StoreChecks _checks;
    sqlite3* _database = nullptr;
    std::unique_ptr<StatementCache> _statements;
    std::unordered_map<std::string, PlayerState> _players;
    /// Players written since the last Savepoint, to forget when it is rolled back.
    std::vector<std::string> _touched;
    std::map<int, std::vector<RankRow>> _top;
    std::uint64_t _rankingVersion = 0;
    // What the open transaction wrote so far, rolled back parts included.
    std::unordered_set<std::string> _playersWritten;
    bool _rankingWritten = false;
    bool _othersWritten = false;
    bool _sessionsWritten = false;
    bool _answersWritten = false;
    bool _readUncommitted = false;
};

}  // namespace server
