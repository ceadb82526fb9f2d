// The persistent key-value store: 32-bit integers and texts by text key, kept in one SQLite file
// (the player's settings). A key holds one kind of value at a time; reading it as the other kind
// yields the fallback.
//
// Set and Delete change the in-memory view at once. Save writes every pending change in one
// fully synced transaction: once it returns true the values survive a crash of the process or a
// power loss, and a crash during Save leaves the previous state whole. The destructor saves
// what is pending.
//
// Opening never fails and never throws. A damaged file (not a database, failing its integrity
// check, of a shape this store cannot use, or no file at all: a FIFO, a folder or a device in
// its place or a journal's, found without blocking) is reported in one error line, moved aside
// under
// "<name>.corrupt-<UTC time>" with its journal companions, and replaced by an empty store. When
// no file can be used at all, one error line says so and the values live in memory for the run
// (Save then returns false). For the main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace engine {

class Log;

class KeyValueStore {
  public:
    KeyValueStore(std::filesystem::path file, Log& log);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    /// The integer under the key, or the fallback when it is missing or holds a text.
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
    void SetInt(std::string_view key, std::int32_t value);
    /// The text under the key, or the fallback when it is missing or holds an integer.
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    /// Writes the pending changes durably; false (with one error line) when they stay pending.
    bool Save();

    /// False when the values live in memory only, for this run.
    bool IsPersistent() const { return _database != nullptr; }
    const std::filesystem::path& File() const { return _file; }

  private:
    using Value = std::variant<std::int32_t, std::string>;

    struct CloseDatabase {
        void operator()(sqlite3* database) const;
    };
    using Database = std::unique_ptr<sqlite3, CloseDatabase>;

    void Open();
    void Change(std::string_view key, std::optional<Value> value);
    bool WritePending();

    std::filesystem::path _file;
    Log& _log;
    Database _database;
    std::map<std::string, Value, std::less<>> _values;
    // Changes since the last Save, in key order; an empty value is a deletion.
    std::map<std::string, std::optional<Value>, std::less<>> _pending;
    // DeleteAll since the last Save: the file's entries go before the pending ones are written.
    bool _clearPending = false;
};

}  // namespace engine
