#include "engine/store/key_value_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <system_error>

#include "engine/log/log.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/regular_file.h"
#include "engine/store/database_aside.h"

namespace engine {

namespace {

// "IDLT" in the file header marks a store of ours, so that some other database that happens to
// lie at our path is moved aside rather than written into.
constexpr int kApplicationId = 0x49444C54;
constexpr int kFormatVersion = 1;
// The value column has no declared type, so SQLite keeps each value exactly as bound: an integer
// stays an integer and a text of digits stays a text.
constexpr const char* kCreateTable =
    "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)";
constexpr const char* kTableIndex = "sqlite_autoindex_entries_1";
// Only another copy of the game holds the lock, and only for the moment of its Save.
constexpr int kBusyTimeoutMilliseconds = 100;

using Connection = std::unique_ptr<sqlite3, void (*)(sqlite3*)>;
using Entries = std::map<std::string, std::variant<std::int32_t, std::string>, std::less<>>;

void CloseConnection(sqlite3* database) {
    sqlite3_close_v2(database);
}

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

/// A step that failed: its SQLite result code and a reason for the log.
struct Failure {
    int code = SQLITE_ERROR;
    std::string reason;
};
using Outcome = std::optional<Failure>;  // empty on success

Failure FailureOf(sqlite3* database, int code) {
    return {code, sqlite3_errmsg(database)};
}

/// Whether a failure says something about the file itself rather than about its surroundings
/// (a lock, a full disk, memory): only then is the file moved aside.
bool IsDamage(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_READONLY:
        case SQLITE_INTERRUPT:
            return false;
        default:
            return true;
    }
}

Outcome Execute(sqlite3* database, const char* sql) {
    const int code = sqlite3_exec(database, sql, nullptr, nullptr, nullptr);
    return code == SQLITE_OK ? Outcome() : FailureOf(database, code);
}

Outcome Prepare(sqlite3* database, const char* sql, Statement& statement) {
    sqlite3_stmt* raw = nullptr;
    const int code = sqlite3_prepare_v2(database, sql, -1, &raw, nullptr);
    statement.reset(raw);
    return code == SQLITE_OK ? Outcome() : FailureOf(database, code);
}

/// Runs a statement that returns at most one row and reads its first column as text.
Outcome QueryText(sqlite3* database, const char* sql, std::string& text) {
    Statement statement;
    if (auto failure = Prepare(database, sql, statement)) {
        return failure;
    }
    const int code = sqlite3_step(statement.get());
    if (code == SQLITE_ROW) {
        const auto* bytes = sqlite3_column_text(statement.get(), 0);
        text.assign(bytes ? reinterpret_cast<const char*>(bytes) : "",
                    static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0)));
        return {};
    }
    if (code == SQLITE_DONE) {
        text.clear();
        return {};
    }
    return FailureOf(database, code);
}

Outcome QueryInteger(sqlite3* database, const char* sql, std::int64_t& value) {
    Statement statement;
    if (auto failure = Prepare(database, sql, statement)) {
        return failure;
    }
    const int code = sqlite3_step(statement.get());
    if (code != SQLITE_ROW) {
        return FailureOf(database, code == SQLITE_DONE ? SQLITE_ERROR : code);
    }
    value = sqlite3_column_int64(statement.get(), 0);
    return {};
}

Outcome StepToEnd(sqlite3* database, sqlite3_stmt* statement) {
    const int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    return code == SQLITE_DONE ? Outcome() : FailureOf(database, code);
}

Outcome BindText(sqlite3* database, sqlite3_stmt* statement, int index, std::string_view text) {
    // SQLite keeps its own copy, so a binding never points into a buffer that may change.
    const int code = sqlite3_bind_text64(statement, index, text.data(), text.size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
    return code == SQLITE_OK ? Outcome() : FailureOf(database, code);
}

Outcome Configure(sqlite3* database) {
    sqlite3_busy_timeout(database, kBusyTimeoutMilliseconds);
    // A rollback journal keeps the store one file at rest; synchronous=FULL makes every commit
    // reach the disk (the journal, the file and the folder) before it returns. Nothing in a file
    // from outside (triggers, views) may run functions on our behalf.
    return Execute(database,
                   "PRAGMA trusted_schema = OFF; PRAGMA journal_mode = DELETE; "
                   "PRAGMA synchronous = FULL;");
}

Outcome CheckIntegrity(sqlite3* database) {
    std::string verdict;
    if (auto failure = QueryText(database, "PRAGMA quick_check(1)", verdict)) {
        return failure;
    }
    if (verdict != "ok") {
        return Failure{SQLITE_CORRUPT, "integrity check: " + verdict};
    }
    return {};
}

enum class Shape { Empty, Ours };

/// What the file holds: nothing yet, or our one table; anything else is a failure.
Outcome ReadShape(sqlite3* database, Shape& shape) {
    std::int64_t applicationId = 0;
    std::int64_t version = 0;
    std::int64_t objects = 0;
    if (auto failure = QueryInteger(database, "PRAGMA application_id", applicationId)) {
        return failure;
    }
    if (auto failure = QueryInteger(database, "PRAGMA user_version", version)) {
        return failure;
    }
    if (auto failure = QueryInteger(database, "SELECT count(*) FROM sqlite_master", objects)) {
        return failure;
    }
    if (applicationId == 0 && version == 0 && objects == 0) {
        shape = Shape::Empty;
        return {};
    }
    if (applicationId != kApplicationId) {
        return Failure{SQLITE_NOTADB, "a database of something else"};
    }
    if (version != kFormatVersion) {
        return Failure{SQLITE_NOTADB, "unknown format version " + std::to_string(version)};
    }
    std::string tableSql;
    std::string indexName;
    if (auto failure = QueryText(
            database, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'entries'",
            tableSql)) {
        return failure;
    }
    if (auto failure =
            QueryText(database, "SELECT name FROM sqlite_master WHERE type = 'index'", indexName)) {
        return failure;
    }
    if (objects != 2 || tableSql != kCreateTable || indexName != kTableIndex) {
        return Failure{SQLITE_NOTADB, "unexpected tables"};
    }
    shape = Shape::Ours;
    return {};
}

Outcome CreateTable(sqlite3* database) {
    const std::string sql = std::string("BEGIN IMMEDIATE; ") + kCreateTable +
                            "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                            "; PRAGMA user_version = " + std::to_string(kFormatVersion) +
                            "; COMMIT;";
    auto failure = Execute(database, sql.c_str());
    if (failure && !sqlite3_get_autocommit(database)) {
        Execute(database, "ROLLBACK");
    }
    return failure;
}

/// Reads every entry; rows holding neither a 32-bit integer nor a text are counted and skipped
/// (they stay in the file).
Outcome LoadEntries(sqlite3* database, Entries& entries, int& ignored) {
    Statement statement;
    if (auto failure = Prepare(database, "SELECT key, value FROM entries", statement)) {
        return failure;
    }
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = statement.get();
        const auto* keyBytes = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        std::string key(keyBytes ? keyBytes : "",
                        static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
        switch (sqlite3_column_type(row, 1)) {
            case SQLITE_INTEGER: {
                const std::int64_t value = sqlite3_column_int64(row, 1);
                if (value < std::numeric_limits<std::int32_t>::min() ||
                    value > std::numeric_limits<std::int32_t>::max()) {
                    ++ignored;
                } else {
                    entries.insert_or_assign(std::move(key), static_cast<std::int32_t>(value));
                }
                break;
            }
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
                entries.insert_or_assign(
                    std::move(key),
                    std::string(text ? text : "",
                                static_cast<std::size_t>(sqlite3_column_bytes(row, 1))));
                break;
            }
            default:
                ++ignored;
                break;
        }
    }
    return code == SQLITE_DONE ? Outcome() : FailureOf(database, code);
}

/// An opened and checked store file with its entries.
struct OpenedStore {
    Connection connection{nullptr, &CloseConnection};
    Entries entries;
    int ignoredRows = 0;
    bool readOnly = false;
};

/// Recognises a file that is not a database at all before SQLite opens it: SQLite would clear
/// away the journals beside such a file as stale, and they are to be kept with it. Something
/// other than a file at the path or at a journal's (a FIFO, on which SQLite would wait for ever,
/// a folder, a device) is damage too, found without blocking.
Outcome CheckFiles(const std::filesystem::path& file) {
    static constexpr std::string_view kMagic("SQLite format 3\0", 16);
    for (const char* suffix : {"-journal", "-wal"}) {
        const std::filesystem::path companion = file.string() + suffix;
        const FileContents verdict = CheckRegularPath(companion);
        if (verdict.outcome == FileOutcome::Refused) {
            return Failure{SQLITE_NOTADB, companion.filename().string() + " is " + verdict.reason};
        }
    }
    FileContents verdict;
    RegularFile in = RegularFile::Open(file, verdict);
    if (verdict.outcome == FileOutcome::Refused) {
        return Failure{SQLITE_NOTADB, verdict.reason};
    }
    if (!in.IsOpen()) {
        return {};  // SQLite says why
    }
    // A store made by an older version may be readable by others; its journals take its mode.
    in.MakeOwnerOnly();
    std::string header;
    std::string reason;
    if (!in.ReadSome(header, kMagic.size(), reason)) {
        return {};  // SQLite says why
    }
    if (header.empty() || header == kMagic) {
        return {};  // an empty file is an empty database
    }
    return Failure{SQLITE_NOTADB, "file is not a database"};
}

Outcome OpenStore(const std::filesystem::path& file, OpenedStore& store) {
    if (auto failure = CheckFiles(file)) {
        return failure;
    }
    sqlite3* raw = nullptr;
    const int code =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection connection(raw, &CloseConnection);
    if (code != SQLITE_OK) {
        return Failure{code, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code)};
    }
    sqlite3* database = connection.get();
    Shape shape = Shape::Empty;
    if (auto failure = Configure(database)) {
        return failure;
    }
    if (auto failure = CheckIntegrity(database)) {
        return failure;
    }
    if (auto failure = ReadShape(database, shape)) {
        return failure;
    }
    store.readOnly = sqlite3_db_readonly(database, "main") == 1;
    if (shape == Shape::Empty && !store.readOnly) {
        if (auto failure = CreateTable(database)) {
            return failure;
        }
    }
    if (shape == Shape::Ours) {
        if (auto failure = LoadEntries(database, store.entries, store.ignoredRows)) {
            return failure;
        }
    }
    store.connection = std::move(connection);
    return {};
}

std::error_code LastError() {
    return {errno, std::system_category()};
}

/// Makes the empty file owner-only before SQLite sees it; its journals then take the same mode.
std::error_code CreatePrivateFile(const std::filesystem::path& file) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return errno == EEXIST ? std::error_code() : LastError();
    }
    ::close(descriptor);
    return {};
}

}  // namespace

void KeyValueStore::CloseDatabase::operator()(sqlite3* database) const {
    CloseConnection(database);
}

KeyValueStore::KeyValueStore(std::filesystem::path file, Log& log)
    : _file(std::move(file)), _log(log) {
    Open();
}

KeyValueStore::~KeyValueStore() {
    if (_database && (!_pending.empty() || _clearPending)) {
        Save();
    }
}

void KeyValueStore::Open() {
    const std::string store = "key-value store \"" + _file.string() + "\"";
    const std::string inMemory = "; values are kept in memory for this run";

    const auto folder = _file.has_parent_path() ? _file.parent_path() : std::filesystem::path(".");
    if (const auto error = CreatePrivateFolder(folder)) {
        _log.Error(store + " cannot be created (" + error.message() + ")" + inMemory);
        return;
    }
    const bool existed = AnythingAt(_file);
    if (!existed) {
        if (const auto error = CreatePrivateFile(_file)) {
            _log.Error(store + " cannot be created (" + error.message() + ")" + inMemory);
            return;
        }
    }

    OpenedStore opened;
    const auto failure = OpenStore(_file, opened);
    if (failure && (!existed || !IsDamage(failure->code))) {
        _log.Error(store + " cannot be opened (" + failure->reason + ")" + inMemory);
        return;
    }
    if (failure) {
        std::filesystem::path aside;
        if (const auto error = MoveDatabaseAside(_file, aside)) {
            _log.Error(store + " is damaged (" + failure->reason + ") and cannot be moved aside (" +
                       error.message() + ")" + inMemory);
            return;
        }
        const std::string movedAside = store + " is damaged (" + failure->reason +
                                       "); moved it aside to \"" + aside.filename().string() + "\"";
        opened = OpenedStore();
        Outcome freshFailure;
        if (const auto error = CreatePrivateFile(_file)) {
            freshFailure = Failure{SQLITE_CANTOPEN, error.message()};
        } else {
            freshFailure = OpenStore(_file, opened);
        }
        if (freshFailure) {
            _log.Error(movedAside + " but cannot make a new one (" + freshFailure->reason + ")" +
                       inMemory);
            return;
        }
        _log.Error(movedAside + " and started an empty store");
    }

    _values = std::move(opened.entries);
    if (opened.readOnly) {
        _log.Error(store + " is read-only; changes are kept in memory for this run");
    } else {
        _database.reset(opened.connection.release());
    }
    if (opened.ignoredRows > 0) {
        _log.Warning(store + ": ignored " + std::to_string(opened.ignoredRows) +
                     " entries that hold neither a 32-bit integer nor a text");
    }
}

std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t fallback) const {
    const auto found = _values.find(key);
    if (found == _values.end()) {
        return fallback;
    }
    const auto* value = std::get_if<std::int32_t>(&found->second);
    return value ? *value : fallback;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
    const auto found = _values.find(key);
    if (found == _values.end()) {
        return std::string(fallback);
    }
    const auto* value = std::get_if<std::string>(&found->second);
    return value ? *value : std::string(fallback);
}

bool KeyValueStore::HasKey(std::string_view key) const {
    return _values.contains(key);
}

void KeyValueStore::SetInt(std::string_view key, std::int32_t value) {
    Change(key, value);
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    Change(key, std::string(value));
}

void KeyValueStore::DeleteKey(std::string_view key) {
    Change(key, std::nullopt);
}

void KeyValueStore::DeleteAll() {
    _values.clear();
    _pending.clear();
    _clearPending = true;
}

void KeyValueStore::Change(std::string_view key, std::optional<Value> value) {
    if (value) {
        _values.insert_or_assign(std::string(key), *value);
    } else if (const auto found = _values.find(key); found != _values.end()) {
        _values.erase(found);
    }
    // A deletion is written even for a key we never loaded: the file may hold it in a kind this
    // store skips, and the caller asked for the key to be gone.
    _pending.insert_or_assign(std::string(key), std::move(value));
}

bool KeyValueStore::Save() {
    if (!_database) {
        return false;
    }
    if (_pending.empty() && !_clearPending) {
        return true;
    }
    if (!WritePending()) {
        return false;
    }
    _pending.clear();
    _clearPending = false;
    return true;
}

bool KeyValueStore::WritePending() {
    sqlite3* database = _database.get();
    Statement upsert;
    Statement erase;
    Outcome failure = Execute(database, "BEGIN IMMEDIATE");
    if (!failure && _clearPending) {
        failure = Execute(database, "DELETE FROM entries");
    }
    if (!failure) {
        failure = Prepare(database, "INSERT OR REPLACE INTO entries (key, value) VALUES (?1, ?2)",
                          upsert);
    }
    if (!failure) {
        failure = Prepare(database, "DELETE FROM entries WHERE key = ?1", erase);
    }
    for (const auto& [key, value] : _pending) {
        if (failure) {
            break;
        }
        if (!value) {
            failure = BindText(database, erase.get(), 1, key);
            if (!failure) {
                failure = StepToEnd(database, erase.get());
            }
            continue;
        }
        failure = BindText(database, upsert.get(), 1, key);
        if (!failure) {
            if (const auto* number = std::get_if<std::int32_t>(&*value)) {
                const int code = sqlite3_bind_int(upsert.get(), 2, *number);
                failure = code == SQLITE_OK ? Outcome() : FailureOf(database, code);
            } else {
                failure = BindText(database, upsert.get(), 2, std::get<std::string>(*value));
            }
        }
        if (!failure) {
            failure = StepToEnd(database, upsert.get());
        }
    }
    upsert.reset();
    erase.reset();
    if (!failure) {
        failure = Execute(database, "COMMIT");
    }
    if (failure) {
        if (!sqlite3_get_autocommit(database)) {
            Execute(database, "ROLLBACK");
        }
        _log.Error("key-value store \"" + _file.string() + "\": save failed (" + failure->reason +
                   "); the changes stay pending");
        return false;
    }
    return true;
}

}  // namespace engine
