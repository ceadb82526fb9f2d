/*
 * Keeps players, sessions, cash records, used codes, ad ids and answers in one SQLite database,
 * with recently used players and rankings held in memory. The constructor checks the file and,
 * given a balance table, replaces a damaged one with a fresh one. Calls run inside a transaction
 * from Begin to Commit, each within a savepoint that can be undone alone. Writes note what they
 * changed: `_touched` tells a rollback which kept players to drop, and the written marks tell
 * later reads that they rest on uncommitted data. Failed statements throw StoreFailure, after
 * which the caller has to roll back.
 */
#include "server/player_store.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "engine/log/log.h"
#include "engine/store/database_aside.h"
#include "server/database_file.h"
#include "server/player_repair.h"
#include "wire/account_records.h"

namespace server {

namespace {

// Run at every opening; IF NOT EXISTS leaves tables that are already there as they are. The level
// is stored beside the JSON state so that the ranking can sort and count by index without parsing
// each player.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players (id TEXT PRIMARY KEY NOT NULL, wechat TEXT UNIQUE NOT "
    "NULL, level INTEGER NOT NULL, state TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS players_level ON players (level DESC);"
    "CREATE TABLE IF NOT EXISTS codes (code TEXT PRIMARY KEY NOT NULL);"
    "CREATE TABLE IF NOT EXISTS devices (device TEXT NOT NULL, player TEXT NOT NULL, PRIMARY KEY "
    "(device, player));"
    "CREATE TABLE IF NOT EXISTS ads_used (ad_id TEXT PRIMARY KEY NOT NULL, player TEXT NOT "
    "NULL, at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS ads_completed (trans_id TEXT PRIMARY KEY NOT NULL, extra TEXT "
    "NOT NULL, at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS cash (seq INTEGER PRIMARY KEY AUTOINCREMENT, player TEXT NOT "
    "NULL, at INTEGER NOT NULL, rmb REAL NOT NULL, kind INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS cash_player ON cash (player, seq);"
    "CREATE TABLE IF NOT EXISTS sessions (digest TEXT PRIMARY KEY NOT NULL, sealed_key TEXT NOT "
    "NULL, device TEXT NOT NULL, player TEXT NOT NULL, last_used INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS sessions_last_used ON sessions (last_used);"
    // The key is the primary key, so a repeat is found in one probe.
    "CREATE TABLE IF NOT EXISTS answers (owner TEXT NOT NULL, request_id TEXT NOT NULL, api TEXT "
    "NOT NULL, envelope TEXT NOT NULL, at INTEGER NOT NULL, PRIMARY KEY (owner, request_id));"
    "CREATE INDEX IF NOT EXISTS answers_at ON answers (at);"
    // Rows as they were before a repair; the columns keep whatever the row held.
    "CREATE TABLE IF NOT EXISTS damaged_players (seq INTEGER PRIMARY KEY AUTOINCREMENT, player "
    "TEXT NOT NULL, wechat, level, state, found_at INTEGER NOT NULL, faults TEXT NOT NULL);";

// Fails to prepare when a table lacks a column the store uses.
// Each table the store uses, and a statement that fails to prepare when the table lacks a
// column the store uses.
constexpr std::pair<const char*, const char*> kShapeProbes[] = {
    {"players", "SELECT id, wechat, level, state FROM players LIMIT 0"},
    {"codes", "SELECT code FROM codes LIMIT 0"},
    {"devices", "SELECT device, player FROM devices LIMIT 0"},
    {"ads_used", "SELECT ad_id, player, at FROM ads_used LIMIT 0"},
    {"ads_completed", "SELECT trans_id, extra, at FROM ads_completed LIMIT 0"},
    {"cash", "SELECT seq, player, at, rmb, kind FROM cash LIMIT 0"},
    {"sessions", "SELECT digest, sealed_key, device, player, last_used FROM sessions LIMIT 0"},
    {"answers", "SELECT owner, request_id, api, envelope, at FROM answers LIMIT 0"},
    {"damaged_players",
     "SELECT seq, player, wechat, level, state, found_at, faults FROM damaged_players LIMIT 0"},
};

/// The first column of the first row of `sql`, as text.
int QueryText(sqlite3* database, const char* sql, std::string& text) {
    // SQLite hands a NULL column over as a null pointer, which must not reach std::string, so it
    // becomes empty text. A callback result other than 0 would abort the query.
    return sqlite3_exec(
        database, sql,
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] ? values[0] : "";
            return 0;
        },
        &text, nullptr);
}

/// Whether a failure says something about the file itself rather than its surroundings (a
/// lock, a full disk, permissions): only then is the file moved aside.
bool IsDamage(int code) {
    // The low byte is the primary result code. An extended code such as SQLITE_CORRUPT_VTAB, 267,
    // gives 267 & 255 = 11, which is SQLITE_CORRUPT.
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
            return true;
        default:
            return false;
    }
}

std::int64_t SystemNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// The first player id; ids are decimal texts counted up from here.
constexpr std::int64_t kFirstPlayerId = 10000001;

// Past this many kept players the memory starts over; rows are read again as they are used.
constexpr std::size_t kMaxKeptPlayers = 20000;

}  // namespace

// A file gets at most one replacement: if the fresh one is reported damaged as well, the
// constructor throws instead of moving files forever. A database in memory has no file to move, so
// damage there throws at once.
PlayerStore::PlayerStore(const std::filesystem::path& path, StoreChecks checks) : _checks(checks) {
    const bool onDisk = !IsInMemoryDatabase(path);
    if (onDisk) {
        if (const auto reason = UnusableDatabaseFile(path)) {
            MoveAside(path, *reason);
        }
        // Comes before Open, so that SQLite finds a file prepared here and does not create one
        // itself.
        if (const auto error = PreparePrivateDatabase(path)) {
            throw StoreFailure("cannot create the database " + path.string() + ": " +
                               error.message());
        }
    }
    if (const auto damage = Open(path)) {
        if (!onDisk) {
            throw StoreFailure("cannot set up the database: " + *damage);
        }
        MoveAside(path, *damage);
        if (const auto error = PreparePrivateDatabase(path)) {
            throw StoreFailure("cannot create the database " + path.string() + ": " +
                               error.message());
        }
        if (const auto again = Open(path)) {
            throw StoreFailure("a fresh database " + path.string() + " is damaged: " + *again);
        }
    }
    // The cache prepares on one connection, so it is made only after Open has settled which
    // connection stays.
    _statements = std::make_unique<StatementCache>(_database);
}

// Returns nothing with the connection open, or the reason the file is unfit with the connection
// closed, ready to be moved. Trouble that does not lie in the file, such as a lock or missing
// permission, throws instead, so that a sound file is not set aside for it.
std::optional<std::string> PlayerStore::Open(const std::filesystem::path& path) {
    // The connection is only ever used by one thread at a time, so SQLite's own locking of
    // every call is not needed.
    if (sqlite3_open_v2(path.c_str(), &_database,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and a null one only when
        // memory ran out. Message and code live in that handle, so both are taken before Close.
        const std::string reason = _database ? sqlite3_errmsg(_database) : "out of memory";
        const int code = _database ? sqlite3_errcode(_database) : SQLITE_NOMEM;
        Close();
        if (IsDamage(code)) {
            return reason;
        }
        throw StoreFailure("cannot open the database " + path.string() + ": " + reason);
    }
    // Another process holding the lock is waited for up to 2 seconds before a statement reports
    // busy.
    sqlite3_busy_timeout(_database, 2000);
    // Each step, and a code that says the file itself is at fault.
    const auto failed = [&](int code, bool shapeToo) -> std::optional<std::string> {
        if (code == SQLITE_OK) {
            return std::nullopt;
        }
        const std::string reason = sqlite3_errmsg(_database);
        Close();
        // SQLITE_ERROR is too general to blame the file in most steps; `shapeToo` is set only for
        // the schema step, where it means the existing tables do not fit.
        if (IsDamage(code) || (shapeToo && (code & 0xff) == SQLITE_ERROR)) {
            return reason;
        }
        throw StoreFailure("cannot set up the database " + path.string() + ": " + reason);
    };
    // Nothing in a file from outside (triggers, views) may run functions on our behalf.
    if (auto damage = failed(
            sqlite3_exec(_database, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr),
            false)) {
        return damage;
    }
    // Checked before anything is written, so that a file moved aside is the file as it was.
    std::string verdict;
    // The argument 1 stops the check at the first problem. A sound file answers with the single
    // row "ok"; the statement itself succeeds either way, so the verdict has to be compared as
    // well.
    if (auto damage = failed(QueryText(_database, "PRAGMA quick_check(1)", verdict), false)) {
        return damage;
    }
    if (verdict != "ok") {
        Close();
        return "integrity check: " + verdict;
    }
    for (const auto& [table, probe] : kShapeProbes) {
        std::string found;
        // An absent table is no fault, since the schema below creates it; only a table that exists
        // has to match. The name pasted into the text comes from the constants in kShapeProbes.
        const std::string exists =
            std::string("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '") +
            table + "'";
        if (auto damage = failed(QueryText(_database, exists.c_str(), found), false)) {
            return damage;
        }
        // LIMIT 0 reads no rows: preparing the probe is enough to find a missing column.
        if (found != "0" &&
            sqlite3_exec(_database, probe, nullptr, nullptr, nullptr) != SQLITE_OK) {
            Close();
            return std::string("the table ") + table + " is of another shape";
        }
    }
    // synchronous=FULL: a grant's commit is on disk before its answer goes out.
    if (auto damage =
            failed(sqlite3_exec(_database, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;",
                                nullptr, nullptr, nullptr),
                   false)) {
        return damage;
    }
    // The first step that creates tables, so it comes after the integrity and shape checks.
    if (auto damage = failed(sqlite3_exec(_database, kSchema, nullptr, nullptr, nullptr), true)) {
        return damage;
    }
    return std::nullopt;
}

// The cached statements go first because they belong to the connection. Calling this twice is
// harmless: the handle is null after the first time, and sqlite3_close_v2 does nothing with null.
void PlayerStore::Close() noexcept {
    _statements.reset();
    sqlite3_close_v2(_database);
    _database = nullptr;
}

// Requires the connection to be closed, which Open sees to before it returns a reason. Afterwards
// `path` is free for a new database.
void PlayerStore::MoveAside(const std::filesystem::path& path, const std::string& reason) {
    // Without a balance table the store does not repair: the file stays where it is and opening
    // fails. FindPlayer draws the same line for single rows.
    if (!_checks.balance) {
        throw StoreFailure("the database " + path.string() + " cannot be used: " + reason);
    }
    std::filesystem::path aside;
    if (const auto error = engine::MoveDatabaseAside(path, aside)) {
        throw StoreFailure("the database " + path.string() + " is damaged (" + reason +
                           ") and cannot be moved aside: " + error.message());
    }
    if (_checks.log) {
        _checks.log->Error("the database \"" + path.string() + "\" cannot be used (" + reason +
                           "); moved it aside to \"" + aside.filename().string() +
                           "\" and started a fresh one");
    }
}

PlayerStore::~PlayerStore() {
    Close();
}

std::int32_t PlayerStore::MaxLevel() const {
    return _checks.balance ? _checks.balance->MaxLevel() : kMaxCount;
}

// SQLite keeps only the message of the latest call on the connection, so this has to be called
// before any other statement runs.
void PlayerStore::Fail(const char* what) {
    throw StoreFailure(std::string(what) + ": " + sqlite3_errmsg(_database));
}

void PlayerStore::Execute(const char* sql) {
    if (sqlite3_exec(_database, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail("statement failed");
    }
}

Query PlayerStore::Prepare(const char* sql) {
    sqlite3_stmt* statement = _statements->Get(sql);
    if (!statement) {
        Fail("cannot prepare a statement");
    }
    return Query(statement);
}

// For statements that finish in one step and return no rows; a row counts as failure here too.
void PlayerStore::Run(const char* sql, const char* what) {
    if (Prepare(sql).Step() != SQLITE_DONE) {
        Fail(what);
    }
}

// Drops everything held in memory, for when it is no longer known which of it still matches the
// database. Later reads fill it again.
void PlayerStore::ForgetKept() noexcept {
    _players.clear();
    _touched.clear();
    ForgetRanking();
}

// Called when a transaction ends, by commit or rollback: from then on nothing read can rest on an
// uncommitted write.
void PlayerStore::ForgetUncommitted() noexcept {
    _playersWritten.clear();
    _rankingWritten = false;
    _othersWritten = false;
    _sessionsWritten = false;
    _answersWritten = false;
    _readUncommitted = false;
}

// Loads nothing; it notes that the current call looks at a player written earlier in the open
// transaction. If one call saves player 10000001 and the next finds that player before the commit,
// `_readUncommitted` is set for the second, whose answer then holds only if the commit succeeds.
// The mark stays until the next savepoint or the end of the transaction.
void PlayerStore::ReadPlayer(const std::string& playerId) {
    _readUncommitted = _readUncommitted || _playersWritten.contains(playerId);
}

// IMMEDIATE takes the write lock now, so that a conflict with another writer shows here and not at
// a write halfway through.
void PlayerStore::Begin() {
    Run("BEGIN IMMEDIATE", "cannot begin a transaction");
}

void PlayerStore::Commit() {
    if (Prepare("COMMIT").Step() != SQLITE_DONE) {
        // Copied before Rollback, whose own statement would replace the message.
        const std::string reason = sqlite3_errmsg(_database);
        Rollback();
        throw StoreFailure("cannot commit: " + reason);
    }
    // Kept players stay, since they now match what is on disk; only the bookkeeping for undoing
    // them goes.
    _touched.clear();
    ForgetUncommitted();
}

void PlayerStore::Rollback() noexcept {
    // Some errors, a full disk among them, can make SQLite roll back by itself; a second ROLLBACK
    // would then fail for lack of a transaction.
    if (!sqlite3_get_autocommit(_database)) {
        sqlite3_exec(_database, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // `_touched` covers only the calls since the last savepoint, while the transaction may hold
    // writes of earlier, released calls, so all kept players are dropped.
    ForgetKept();
    ForgetUncommitted();
}

bool PlayerStore::InTransaction() const {
    return !sqlite3_get_autocommit(_database);
}

// Starts the bookkeeping of one call: `_touched` and `_readUncommitted` begin empty, while the
// written marks stay because they cover the whole transaction.
void PlayerStore::Savepoint() {
    _touched.clear();
    _readUncommitted = false;
    Run("SAVEPOINT call", "cannot mark a savepoint");
}

// The writes of the call now belong to the transaction around it and reach the disk only with
// Commit, so the written marks are left set.
void PlayerStore::Release() {
    Run("RELEASE call", "cannot release a savepoint");
    _touched.clear();
}

// ROLLBACK TO undoes the changes but leaves the savepoint itself in place; RELEASE then removes
// it, so that the next call does not nest inside it.
void PlayerStore::RollbackToSavepoint() noexcept {
    const bool undone = sqlite3_exec(_database, "ROLLBACK TO call; RELEASE call", nullptr, nullptr,
                                     nullptr) == SQLITE_OK;
    if (!undone) {
        // The transaction itself may be gone; nothing kept can be trusted then.
        ForgetKept();
        return;
    }
    // Kept copies are erased and not set back to an older value; the next FindPlayer reads the
    // restored row.
    for (const std::string& playerId : _touched) {
        _players.erase(playerId);
    }
    if (!_touched.empty()) {
        ForgetRanking();
    }
    _touched.clear();
}

// A second savepoint with its own name, so that part of a call can be undone while the rest
// stands. Unlike Savepoint it leaves `_touched` alone, because that list belongs to the call.
void PlayerStore::SavepointRules() {
    Run("SAVEPOINT rules", "cannot mark a savepoint");
}

void PlayerStore::ReleaseRules() {
    Run("RELEASE rules", "cannot release a savepoint");
}

void PlayerStore::RollbackRules() noexcept {
    const bool undone = sqlite3_exec(_database, "ROLLBACK TO rules; RELEASE rules", nullptr,
                                     nullptr, nullptr) == SQLITE_OK;
    if (!undone) {
        ForgetKept();
        return;
    }
    // The call's own list stays: a rollback of the whole call forgets them again, harmlessly.
    for (const std::string& playerId : _touched) {
        _players.erase(playerId);
    }
    if (!_touched.empty()) {
        ForgetRanking();
    }
}

// Counts from the opening of the connection, so a single value says little; the difference between
// two readings tells whether rows were written in between.
std::int64_t PlayerStore::ChangeCount() const {
    return sqlite3_total_changes64(_database);
}

// Looks in memory first, then reads the row and, with a balance table, has it checked. A read can
// therefore write: a row with faults is repaired in the database before it is returned, so the
// caller needs a transaction that may write.
std::optional<PlayerState> PlayerStore::FindPlayer(std::string_view playerId) {
    const std::string id(playerId);
    // Comes before the lookup in memory, since a kept copy can hold an uncommitted save just as
    // the row can.
    ReadPlayer(id);
    if (const auto kept = _players.find(id); kept != _players.end()) {
        return kept->second;
    }
    std::string json;
    std::string weChat;
    std::int64_t levelColumn = 0;
    {
        auto query = Prepare("SELECT state, level, wechat FROM players WHERE id = ?1");
        query.Bind(playerId);
        const int code = query.Step();
        // Absence is not remembered, so an unknown id asks the database each time.
        if (code == SQLITE_DONE) {
            return std::nullopt;
        }
        if (code != SQLITE_ROW) {
            Fail("cannot read a player");
        }
        json = query.Text(0);
        levelColumn = query.Int(1);
        weChat = query.Text(2);
    }
    if (_players.size() >= kMaxKeptPlayers) {
        _players.clear();
    }
    // Without a balance table the row must read as it stands; there is neither repair nor a range
    // check, and a text that does not read throws.
    if (!_checks.balance) {
        auto state = engine::FromJson<PlayerState>(json);
        if (!state) {
            throw StoreFailure("a player row does not read: " + state.error);
        }
        _players.emplace(id, state.value);
        return std::move(state.value);
    }
    // The ledger holds functions and not values, so its cash queries run only when a repair asks
    // for them.
    const CashLedger ledger{[&] { return LedgerCash(id); }, [&] { return LedgerWithdrawals(id); }};
    StoredPlayer stored = ReadStoredPlayer(json, levelColumn, weChat, _checks.balance, ledger);
    // Catches a column that disagrees with a sound state, for example 11 beside a state of level
    // 12. With other faults present the check is not needed, because the repair rewrites the
    // column anyway.
    if (stored.faults.empty() && levelColumn != stored.state.level) {
        stored.faults.emplace_back("level column");
    }
    if (!stored.faults.empty()) {
        // Saving the repaired state also puts it in memory, which is why this branch returns
        // without adding it.
        RepairRow(id, stored.state, stored.faults, stored.unreadable);
        return std::move(stored.state);
    }
    _players.emplace(id, stored.state);
    return std::move(stored.state);
}

// The order matters: the INSERT copies the row as it still stands in `players`, and only then does
// SavePlayer overwrite it. If the copy fails, the exception leaves the original in place.
void PlayerStore::RepairRow(const std::string& playerId, const PlayerState& state,
                            const std::vector<std::string>& faults, bool unreadable) {
    const std::string names = Joined(faults);
    auto keep = Prepare(
        "INSERT INTO damaged_players (player, wechat, level, state, found_at, faults) SELECT id, "
        "wechat, level, state, ?2, ?3 FROM players WHERE id = ?1");
    keep.Bind(std::string_view(playerId), SystemNowMs(), std::string_view(names));
    if (keep.Step() != SQLITE_DONE) {
        Fail("cannot keep a damaged player row");
    }
    // The player is not in memory at this point, so SavePlayer cannot take the state for unchanged
    // and skip the write.
    SavePlayer(playerId, state);
    if (_checks.log) {
        _checks.log->Error(
            unreadable ? "player " + playerId +
                             ": the stored row does not read; kept it in damaged_players and "
                             "started the player again at level " +
                             std::to_string(state.level)
                       : "player " + playerId + ": the stored row was out of range (" + names +
                             "); repaired it and kept the original in damaged_players");
    }
}

double PlayerStore::LedgerCash(std::string_view playerId) {
    auto query = Prepare(
        "SELECT TOTAL(rmb) FROM cash WHERE player = ?1 AND typeof(rmb) IN ('real', 'integer') "
        "AND rmb BETWEEN -1e12 AND 1e12");
    query.Bind(playerId);
    if (query.Step() != SQLITE_ROW) {
        Fail("cannot sum cash records");
    }
    const double total = query.Real(0);
    return std::isfinite(total) ? std::clamp(total, 0.0, kMaxAmount) : 0.0;
}

// Finds the used options by matching amounts, since a record holds no option id. Without the table
// there are no options to match, and the list is empty.
std::vector<std::int32_t> PlayerStore::LedgerWithdrawals(std::string_view playerId) {
    std::vector<std::int32_t> used;
    if (!_checks.balance) {
        return used;
    }
    auto query = Prepare("SELECT rmb FROM cash WHERE player = ?1 AND kind = ?2 AND rmb < 0");
    query.Bind(playerId, std::int64_t{wire::kRecordWithdrawal});
    int code = 0;
    while ((code = query.Step()) == SQLITE_ROW) {
        const double amount = -query.Real(0);
        for (const auto& option : _checks.balance->withdraw) {
            // Options already found are passed over, so equal amounts use up equal options in
            // turn. If ids 1 and 2 both cost 5, two records of -5 give 1 and 2, and a third adds
            // nothing.
            if (static_cast<double>(option.amount) == amount &&
                std::find(used.begin(), used.end(), option.id) == used.end()) {
                used.push_back(option.id);
                break;
            }
        }
    }
    // The loop ends at anything that is not a row; only SQLITE_DONE means that all records were
    // seen.
    if (code != SQLITE_DONE) {
        Fail("cannot read cash records");
    }
    return used;
}

// `wechat` is unique, so at most one row can match and the first step settles the answer.
std::optional<std::string> PlayerStore::FindPlayerByWeChat(std::string_view weChatUser) {
    ReadOthers();
    auto query = Prepare("SELECT id FROM players WHERE wechat = ?1");
    query.Bind(weChatUser);
    const int code = query.Step();
    if (code == SQLITE_DONE) {
        return std::nullopt;
    }
    if (code != SQLITE_ROW) {
        Fail("cannot find a player");
    }
    return query.Text(0);
}

// Needs a transaction around it, so that no other writer inserts between the count and the insert.
// The new player is not put in memory; the first FindPlayer reads the row.
std::string PlayerStore::InsertPlayer(std::string_view weChatUser, const PlayerState& state) {
    ReadOthers();  // the count of players
    std::string id;
    {
        auto count = Prepare("SELECT count(*) FROM players");
        if (count.Step() != SQLITE_ROW) {
            Fail("cannot count players");
        }
        // With three players stored, the next id is 10000001 + 3 = 10000004. This depends on
        // player rows never being deleted: after a deletion the count could lead to an id in use,
        // and the primary key would refuse the insert.
        id = std::to_string(kFirstPlayerId + count.Int(0));
    }
    auto insert = Prepare("INSERT INTO players (id, wechat, level, state) VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(std::string_view(id), weChatUser, std::int64_t{state.level},
                std::string_view(engine::ToJson(state)));
    if (insert.Step() != SQLITE_DONE) {
        Fail("cannot insert a player");
    }
    _touched.push_back(id);
    ForgetRanking();
    // A new player affects three kinds of reads: by id, by ranking, and by WeChat user or player
    // count. Each has its own mark.
    _playersWritten.insert(id);
    _rankingWritten = true;
    _othersWritten = true;
    return id;
}

void PlayerStore::SavePlayer(std::string_view playerId, const PlayerState& state) {
    const std::string id(playerId);
    const auto kept = _players.find(id);
    // The kept copy stands for the row, so an equal state needs no write. This holds only as long
    // as every path that undoes a row also drops its kept copy.
    if (kept != _players.end() && kept->second == state) {
        return;
    }
    // Column and state are written by one statement, so the level the ranking sorts by agrees with
    // the one in the JSON.
    auto query = Prepare("UPDATE players SET level = ?2, state = ?3 WHERE id = ?1");
    const std::string json = engine::ToJson(state);
    query.Bind(playerId, std::int64_t{state.level}, std::string_view(json));
    // An UPDATE that matches no row still succeeds, with 0 changes; saving an unknown player is
    // treated as a failure.
    if (query.Step() != SQLITE_DONE || sqlite3_changes(_database) != 1) {
        Fail("cannot save a player");
    }
    _touched.push_back(id);
    _playersWritten.insert(id);
    // The ranking shows only level and nickname, so a change of gold alone leaves it valid.
    // Without a kept copy there is nothing to compare with, and a change is assumed. The
    // comparison has to come before the copy is overwritten below.
    if (kept == _players.end() || kept->second.level != state.level ||
        kept->second.nickName != state.nickName) {
        ForgetRanking();
        _rankingWritten = true;
    }
    if (kept != _players.end()) {
        kept->second = state;
    } else {
        _players.emplace(id, state);
    }
}

// Marks and tests in one statement: the first use inserts a row and returns true, a repeat is
// ignored by the primary key, changes 0 rows and returns false.
bool PlayerStore::UseCode(std::string_view code) {
    ReadOthers();
    _othersWritten = true;
    auto query = Prepare("INSERT OR IGNORE INTO codes (code) VALUES (?1)");
    query.Bind(code);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot mark a code");
    }
    return sqlite3_changes(_database) == 1;
}

// The key is the pair, so a device can be bound to several players and a player to several
// devices. Binding the same pair again changes nothing.
void PlayerStore::BindDevice(std::string_view deviceId, std::string_view playerId) {
    _othersWritten = true;
    auto query = Prepare("INSERT OR IGNORE INTO devices (device, player) VALUES (?1, ?2)");
    query.Bind(deviceId, playerId);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot bind a device");
    }
}

bool PlayerStore::IsDeviceBound(std::string_view deviceId, std::string_view playerId) {
    ReadOthers();
    auto query = Prepare("SELECT 1 FROM devices WHERE device = ?1 AND player = ?2");
    query.Bind(deviceId, playerId);
    return query.Step() == SQLITE_ROW;
}

// The key is the ad id alone, so an id used by one player is used up for all of them. Returns true
// only for the first use.
bool PlayerStore::UseAdId(std::string_view adId, std::string_view playerId, std::int64_t nowMs) {
    ReadOthers();
    _othersWritten = true;
    auto query = Prepare("INSERT OR IGNORE INTO ads_used (ad_id, player, at) VALUES (?1, ?2, ?3)");
    query.Bind(adId, playerId, nowMs);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot mark an ad id");
    }
    return sqlite3_changes(_database) == 1;
}

// A repeated report of the same transaction is ignored, and the `extra` and time of the first one
// stay.
void PlayerStore::RecordAdCompletion(std::string_view transId, std::string_view extra,
                                     std::int64_t nowMs) {
    _othersWritten = true;
    auto query =
        Prepare("INSERT OR IGNORE INTO ads_completed (trans_id, extra, at) VALUES (?1, ?2, ?3)");
    query.Bind(transId, extra, nowMs);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot record an ad completion");
    }
}

bool PlayerStore::AdCompleted(std::string_view transId) {
    ReadOthers();
    auto query = Prepare("SELECT 1 FROM ads_completed WHERE trans_id = ?1");
    query.Bind(transId);
    const int code = query.Step();
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
        Fail("cannot look up an ad completion");
    }
    return code == SQLITE_ROW;
}

// A session already stored under the same digest is replaced whole, including its player and last
// use.
void PlayerStore::OpenSession(std::string_view digest, const StoredSession& session) {
    _sessionsWritten = true;
    auto query = Prepare(
        "INSERT OR REPLACE INTO sessions (digest, sealed_key, device, player, last_used) VALUES "
        "(?1, ?2, ?3, ?4, ?5)");
    query.Bind(digest, std::string_view(session.sealedKey), std::string_view(session.deviceId),
               std::string_view(session.playerId), session.lastUsedMs);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot open a session");
    }
}

std::optional<StoredSession> PlayerStore::FindSession(std::string_view digest) {
    ReadSessions();
    auto query =
        Prepare("SELECT sealed_key, device, player, last_used FROM sessions WHERE digest = ?1");
    query.Bind(digest);
    const int code = query.Step();
    if (code == SQLITE_DONE) {
        return std::nullopt;
    }
    if (code != SQLITE_ROW) {
        Fail("cannot read a session");
    }
    // A last use that makes no sense reads as long ago: the session has expired.
    const std::int64_t lastUsed = query.Int(3);
    return StoredSession{query.Text(0), query.Text(1), query.Text(2),
                         lastUsed >= 0 && lastUsed <= kMaxTimeMs ? lastUsed : 0};
}

// An unknown digest updates no row and is not reported as a failure.
void PlayerStore::BindSession(std::string_view digest, std::string_view playerId) {
    _sessionsWritten = true;
    auto query = Prepare("UPDATE sessions SET player = ?2 WHERE digest = ?1");
    query.Bind(digest, playerId);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot bind a session");
    }
}

void PlayerStore::TouchSession(std::string_view digest, std::int64_t lastUsedMs) {
    _sessionsWritten = true;
    // The condition lets the time move only forward: with a last use of 2000, a touch at 1500
    // changes nothing.
    auto query = Prepare("UPDATE sessions SET last_used = ?2 WHERE digest = ?1 AND last_used < ?2");
    query.Bind(digest, lastUsedMs);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot mark a session used");
    }
}

// Removes sessions last used strictly before `beforeMs`; one used exactly then stays. The index on
// `last_used` spares a scan of the table.
void PlayerStore::ForgetSessions(std::int64_t beforeMs) {
    _sessionsWritten = true;
    auto query = Prepare("DELETE FROM sessions WHERE last_used < ?1");
    query.Bind(beforeMs);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot forget sessions");
    }
}

// Adds the record only; the `rmb` in the player's state is not changed here, so the caller has to
// save that as well. The player is marked as written because CashRecords and CashIncome check that
// mark, but not as touched, since the kept state holds no records.
void PlayerStore::AddCash(std::string_view playerId, std::int64_t atMs, double rmb,
                          std::int32_t kind) {
    _playersWritten.insert(std::string(playerId));
    auto query = Prepare("INSERT INTO cash (player, at, rmb, kind) VALUES (?1, ?2, ?3, ?4)");
    query.Bind(playerId, atMs, rmb, std::int64_t{kind});
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot add a cash record");
    }
}

// Newest first by `seq`, the order of insertion, so records with equal or odd times still come in
// a stable order.
std::vector<CashRow> PlayerStore::CashRecords(std::string_view playerId, int limit) {
    ReadPlayer(std::string(playerId));
    auto query =
        Prepare("SELECT at, rmb, kind FROM cash WHERE player = ?1 ORDER BY seq DESC LIMIT ?2");
    query.Bind(playerId, std::int64_t{limit});
    std::vector<CashRow> rows;
    int code = 0;
    while ((code = query.Step()) == SQLITE_ROW) {
        const double rmb = query.Real(1);
        // Each column is held in range on its own, so a damaged record still shows up and cannot
        // overflow the cast to 32 bits.
        rows.push_back({std::clamp<std::int64_t>(query.Int(0), 0, kMaxTimeMs),
                        std::isnan(rmb) ? 0.0 : std::clamp(rmb, -kMaxAmount, kMaxAmount),
                        static_cast<std::int32_t>(std::clamp<std::int64_t>(
                            query.Int(2), std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max()))});
    }
    if (code != SQLITE_DONE) {
        Fail("cannot read cash records");
    }
    return rows;
}

// Sums what came in from `fromMs` up to but not including `toMs`, so a record at 2000 counts in
// the period 2000 to 3000 and not in 1000 to 2000. Withdrawals are negative and stay out.
double PlayerStore::CashIncome(std::string_view playerId, std::int64_t fromMs, std::int64_t toMs) {
    ReadPlayer(std::string(playerId));
    auto query = Prepare(
        "SELECT TOTAL(rmb) FROM cash WHERE player = ?1 AND typeof(rmb) IN ('real', 'integer') AND "
        "rmb > 0 AND rmb <= 1e12 AND at >= ?2 AND at < ?3");
    query.Bind(playerId, fromMs, toMs);
    if (query.Step() != SQLITE_ROW) {
        Fail("cannot sum cash records");
    }
    const double total = query.Real(0);
    return std::isfinite(total) ? std::clamp(total, 0.0, kMaxAmount) : 0.0;
}

std::vector<RankRow> PlayerStore::TopLevels(int limit) {
    ReadRanking();
    // Kept per limit: the top 10 and the top 50 are separate entries, each with a query of its
    // own.
    if (const auto kept = _top.find(limit); kept != _top.end()) {
        return kept->second;
    }
    auto query =
        Prepare("SELECT id, state, level FROM players ORDER BY level DESC, id ASC LIMIT ?1");
    query.Bind(std::int64_t{limit});
    std::vector<RankRow> rows;
    int code = 0;
    while ((code = query.Step()) == SQLITE_ROW) {
        // The result is not checked for errors because only the nickname is taken from it. Place
        // and level come from the columns, and repairing a row is left to FindPlayer.
        const auto state = engine::FromJson<PlayerState>(query.Text(1));
        // std::clamp needs an upper bound not below the lower one, hence the inner max with 1 in
        // case the table has no levels.
        rows.push_back({query.Text(0), state.value.nickName,
                        static_cast<std::int32_t>(std::clamp<std::int64_t>(
                            query.Int(2), 1, std::max<std::int64_t>(1, MaxLevel())))});
    }
    if (code != SQLITE_DONE) {
        Fail("cannot read the ranking");
    }
    _top[limit] = rows;
    return rows;
}

std::uint64_t PlayerStore::RankingVersion() {
    ReadRanking();
    return _rankingVersion;
}

// Counts strictly higher levels, so equal players share a place: among levels 30, 20, 20 and 10, a
// player of level 20 has 1 above and stands second.
std::int64_t PlayerStore::CountAbove(std::int32_t level) {
    ReadRanking();
    auto query = Prepare("SELECT count(*) FROM players WHERE level > ?1");
    query.Bind(std::int64_t{level});
    if (query.Step() != SQLITE_ROW) {
        Fail("cannot count players");
    }
    return query.Int(0);
}

// Finds the answer already given to a request. Request ids need to be unique only within one
// owner, since both make up the key; the API name comes back too, so that the caller can compare
// it.
std::optional<KeptAnswer> PlayerStore::FindAnswer(std::string_view owner,
                                                  std::string_view requestId) {
    ReadAnswers();
    auto query = Prepare("SELECT api, envelope FROM answers WHERE owner = ?1 AND request_id = ?2");
    query.Bind(owner, requestId);
    const int code = query.Step();
    if (code == SQLITE_DONE) {
        return std::nullopt;
    }
    if (code != SQLITE_ROW) {
        Fail("cannot read a kept answer");
    }
    return KeptAnswer{query.Text(0), query.Text(1)};
}

// A second answer under the same owner and request id replaces the first, together with its time.
void PlayerStore::KeepAnswer(std::string_view owner, std::string_view requestId,
                             std::string_view api, std::string_view envelope, std::int64_t atMs) {
    _answersWritten = true;
    auto query = Prepare(
        "INSERT OR REPLACE INTO answers (owner, request_id, api, envelope, at) VALUES (?1, ?2, ?3, "
        "?4, ?5)");
    query.Bind(owner, requestId, api, envelope, atMs);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot keep an answer");
    }
}

// Drops answers kept strictly before `beforeMs`; a request repeated after that is no longer found
// by FindAnswer.
void PlayerStore::ForgetAnswers(std::int64_t beforeMs) {
    _answersWritten = true;
    auto query = Prepare("DELETE FROM answers WHERE at < ?1");
    query.Bind(beforeMs);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot forget kept answers");
    }
}

std::int64_t PlayerStore::CountAnswers() {
    ReadAnswers();
    auto query = Prepare("SELECT count(*) FROM answers");
    if (query.Step() != SQLITE_ROW) {
        Fail("cannot count kept answers");
    }
    return query.Int(0);
}

}  // namespace server
