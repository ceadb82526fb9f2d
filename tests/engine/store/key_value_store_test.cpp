/*
 * Checks a key-value store kept in an SQLite file, mostly by closing one store and opening another
 * on the same path to see what really reached the disk. The fixture gives each test a scratch
 * folder, a file path in it and a log whose entries are captured, so a test can also require
 * silence. Crash tests run the store in a child process that kills itself, after which the parent
 * opens the file. Other tests put damaged files, FIFOs, folders or locks in the way and check what
 * is moved aside, what is reported and what survives.
 */
#include "engine/store/key_value_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/log.h"
#include "support/fifo.h"
#include "support/scratch_folder.h"

#ifndef IDLETOWER_TEST_FIXTURES
// Used when the build does not define the folder. The path is relative, so the tests must then be
// started from the directory that contains "tests".
#define IDLETOWER_TEST_FIXTURES "tests/fixtures"
#endif

namespace {

using engine::KeyValueStore;
using engine::LogLevel;

std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(IDLETOWER_TEST_FIXTURES) / "store" / name;
}

/// Ends the process at once, as a crash would: no destructor runs, nothing is flushed.
[[noreturn]] void CrashNow() {
    ::raise(SIGKILL);
    ::_exit(3);
}

/// Runs `body` in a child process, which is expected to end in CrashNow. Returns its status.
int RunInChild(const std::function<void()>& body) {
    // The child works on a copy of the parent's memory. Nothing it does to objects or test results
    // reaches the parent, which learns only the exit status and what is on disk.
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(4);  // the body returned instead of crashing
    }
    // Waiting also orders the test: when this returns the child is gone and its file locks with
    // it, so the parent can open the store.
    int status = 0;
    ::waitpid(child, &status, 0);
    // The raw wait status, not the exit code. On Linux a child ending with _exit(2) gives 512 and
    // one killed by SIGKILL gives 9, which is how to read the number a failed assertion prints.
    return status;
}

// Row writes left before CrashAfterRowWrites strikes; used in a child process only.
int rowWritesBeforeCrash = 0;

// SQLite calls this for each row change while the statement is still running, so the process dies
// with the transaction open. The counter is lowered before the test: with 25, the first 24 calls
// return and the 25th kills.
void CountRowWrite(void*, int, const char*, const char*, sqlite3_int64) {
    if (--rowWritesBeforeCrash == 0) {
        CrashNow();
    }
}

// Called by SQLite for each new connection as it is opened. It has to return SQLITE_OK, as any
// other result would make the opening fail.
int WatchRowWrites(sqlite3* database, char**, const sqlite3_api_routines*) {
    sqlite3_update_hook(database, &CountRowWrite, nullptr);
    return SQLITE_OK;
}

/// Every SQLite connection opened from now on crashes the process at its n-th row write.
void CrashAfterRowWrites(int n) {
    // Connections that are already open do not get the hook, so the store to be crashed must be
    // opened after this call. All hooked connections share the one counter.
    rowWritesBeforeCrash = n;
    // SQLite's entry-point type is declared as void(void) and called with its real signature.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&WatchRowWrites));
}

bool KilledBySigkill(int status) {
    // The signal number has a meaning only if the process was ended by a signal, so that is tested
    // first.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

/// Files of the folder whose names start with the prefix.
std::vector<std::filesystem::path> FilesStartingWith(const std::filesystem::path& folder,
                                                     const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    // Looks at this folder only, not below it, and in no fixed order. Tests that find several
    // files must tell them apart by name or content, not by position.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            found.push_back(entry.path());
        }
    }
    return found;
}

/// Runs SQL on the store file directly, as another program would.
void RunSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
    char* error = nullptr;
    // SQLite allocates the message only on failure and leaves the pointer null otherwise, hence
    // the check before printing. sqlite3_free accepts null.
    EXPECT_EQ(sqlite3_exec(database, sql, nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(database);
}

class KeyValueStoreTest : public ::testing::Test {
  protected:
    // The order of the members matters, since they are initialised from top to bottom: the sink is
    // added to the log declared above it, and the file path is built from the scratch folder.
    test::ScratchFolder scratch;
    engine::Log log;
    engine::CaptureLogSink& captured = log.AddSink<engine::CaptureLogSink>();
    // Only a path. No file exists there until a store or the test itself creates one.
    std::filesystem::path file = scratch / "prefs.db";
};

}  // namespace

TEST_F(KeyValueStoreTest, ReadsWhatWasSetAndFallsBackOtherwise) {
    KeyValueStore store(file, log);
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetInt("missing", -7), -7);
    EXPECT_EQ(store.GetString("missing", "none"), "none");
    EXPECT_FALSE(store.HasKey("missing"));

    store.SetInt("sound", 1);
    store.SetString("player", "1234");
    EXPECT_EQ(store.GetInt("sound", 9), 1);
    EXPECT_EQ(store.GetString("player"), "1234");
    // One kind per key: the other kind reads as the fallback, never as a conversion.
    EXPECT_EQ(store.GetString("sound", "fallback"), "fallback");
    // The text "1234" looks like a number, yet GetInt must give the fallback and not 1234.
    EXPECT_EQ(store.GetInt("player", -1), -1);

    store.SetString("sound", "on");  // overwriting may change the kind
    EXPECT_EQ(store.GetInt("sound", -1), -1);
    EXPECT_EQ(store.GetString("sound"), "on");
    store.SetInt("sound", 0);
    EXPECT_EQ(store.GetInt("sound", -1), 0);

    store.DeleteKey("sound");
    EXPECT_FALSE(store.HasKey("sound"));
    EXPECT_EQ(store.GetInt("sound", 5), 5);
    // Deleting a key that was never set is allowed, and the last line of the test shows that it
    // logs nothing either.
    store.DeleteKey("never-set");
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("player"));
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(captured.Entries().empty());
}

TEST_F(KeyValueStoreTest, SavedValuesSurviveReopeningExactly) {
    // The quotes and SQL fragments would break a statement put together by pasting in the text.
    // The long value is 1048576 letters plus "end", 1048579 characters, so a cut anywhere would
    // lose the ending.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"quotes", R"(it's "quoted"; DROP TABLE entries; --)"},
        {"it's a key; --", "value under a quoted key"},
        {"unicode", "金币 🧧 ünïcödé"},
        {"digits", "0042"},  // a text of digits stays a text
        {"empty", ""},
        {"", "the empty key"},
        {"long", std::string(1 << 20, 'x') + "end"},
        {std::string(5000, 'k'), "long key"},
    };
    // Both ends of the 32-bit range, where a narrower or unsigned conversion on the way through
    // the database would show.
    const std::vector<std::pair<std::string, std::int32_t>> ints = {
        {"min", INT32_MIN}, {"max", INT32_MAX}, {"zero", 0}, {"negative", -1}};
    {
        // The inner scope closes this store before the file is opened again, so the second store
        // has to read everything from disk.
        KeyValueStore store(file, log);
        for (const auto& [key, value] : texts) {
            store.SetString(key, value);
        }
        for (const auto& [key, value] : ints) {
            store.SetInt(key, value);
        }
        ASSERT_TRUE(store.Save());
        EXPECT_TRUE(store.IsPersistent());
    }
    KeyValueStore reopened(file, log);
    for (const auto& [key, value] : texts) {
        EXPECT_TRUE(reopened.HasKey(key)) << key.substr(0, 20);
        EXPECT_EQ(reopened.GetString(key, "fallback"), value) << key.substr(0, 20);
        // For "0042" this must give -99. A result of 42 would mean the database had turned the
        // text into a number.
        EXPECT_EQ(reopened.GetInt(key, -99), -99) << key.substr(0, 20);
    }
    for (const auto& [key, value] : ints) {
        // The fallback 12345 is not among the stored values, so a lost key cannot pass as a stored
        // one; with the default fallback of 0 a missing "zero" would go unnoticed.
        EXPECT_EQ(reopened.GetInt(key, 12345), value) << key;
        EXPECT_EQ(reopened.GetString(key, "fallback"), "fallback") << key;
    }
    EXPECT_TRUE(captured.Entries().empty());
}

TEST_F(KeyValueStoreTest, DeletionsPersistAndTheDestructorSaves) {
    {
        KeyValueStore store(file, log);
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt("c", 3);
        ASSERT_TRUE(store.Save());
        // Made after the last Save, so only the destructor can bring this deletion to the file.
        store.DeleteKey("a");
    }  // saved on the way out
    {
        KeyValueStore store(file, log);
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("b"), 2);
        // The order must be kept when saving: first everything goes, then "d" is written. A save
        // that cleared the table last would lose "d".
        store.DeleteAll();
        store.SetInt("d", 4);  // set after DeleteAll, in the same save
    }
    KeyValueStore store(file, log);
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_EQ(store.GetInt("d"), 4);
    EXPECT_TRUE(captured.Entries().empty());
}

TEST_F(KeyValueStoreTest, MakesMissingFoldersAndTheFileOwnerOnly) {
    // Two folder levels are missing, so the store has to create both before it can open the file.
    const auto nested = scratch / "a" / "b" / "prefs.db";
    {
        KeyValueStore store(nested, log);
        store.SetInt("x", 1);
        ASSERT_TRUE(store.Save());
    }
    using std::filesystem::perms;
    // The mask keeps the nine read, write and execute bits. The folder must come out as 0700 and
    // the file below as 0600.
    EXPECT_EQ(std::filesystem::status(scratch / "a").permissions() & perms::all, perms::owner_all);
    EXPECT_EQ(std::filesystem::status(nested).permissions() & perms::all,
              perms::owner_read | perms::owner_write);
    EXPECT_EQ(KeyValueStore(nested, log).GetInt("x"), 1);
}

TEST_F(KeyValueStoreTest, ValuesSavedJustBeforeAKillSurvive) {
    // The store is created inside the child and the parent has none open at the fork, because an
    // SQLite connection must not be carried over into a child process.
    const int status = RunInChild([&] {
        KeyValueStore store(file, log);
        store.SetInt("level", 12);
        store.SetString("server", "http://127.0.0.1:8080");
        // A failed expectation in the child would be lost to the parent, so a failed save is
        // reported through an exit code, which then fails the check for SIGKILL.
        if (!store.Save()) {
            ::_exit(2);
        }
        // Skips the store's destructor, which would save as well. What the parent finds is
        // therefore the work of Save alone.
        CrashNow();
    });
    ASSERT_TRUE(KilledBySigkill(status)) << status;

    KeyValueStore store(file, log);
    EXPECT_EQ(store.GetInt("level"), 12);
    EXPECT_EQ(store.GetString("server"), "http://127.0.0.1:8080");
    EXPECT_TRUE(captured.Entries().empty());
}

TEST_F(KeyValueStoreTest, UnsavedChangesOfAKilledProcessLeaveNoTrace) {
    const int status = RunInChild([&] {
        KeyValueStore store(file, log);
        store.SetInt("kept", 1);
        store.SetInt("changed", 1);
        store.SetInt("deleted", 1);
        if (!store.Save()) {
            ::_exit(2);
        }
        // One unsaved change of each sort: an overwritten value, a deleted key and a new key. The
        // parent must find the state of the last Save for all three.
        store.SetInt("changed", 2);
        store.DeleteKey("deleted");
        store.SetInt("added", 2);
        CrashNow();
    });
    ASSERT_TRUE(KilledBySigkill(status)) << status;

    KeyValueStore store(file, log);
    EXPECT_EQ(store.GetInt("kept"), 1);
    EXPECT_EQ(store.GetInt("changed"), 1);
    EXPECT_EQ(store.GetInt("deleted"), 1);
    EXPECT_FALSE(store.HasKey("added"));
    EXPECT_TRUE(captured.Entries().empty());
}

TEST_F(KeyValueStoreTest, AKillInTheMiddleOfSaveLeavesThePreviousStateWhole) {
    // The child saves a first generation of values, then dies while SQLite is writing the rows
    // of the second: whatever was written of it must not be seen.
    constexpr int kKeys = 50;
    // Clears the store and writes 51 rows, the 50 keys and "generation", in one save. The clearing
    // is part of it, so a save that is not all or nothing could lose the old rows without
    // finishing the new ones.
    const auto writeGeneration = [](KeyValueStore& store, int generation) {
        store.DeleteAll();
        for (int key = 0; key < kKeys; ++key) {
            store.SetInt("key" + std::to_string(key), generation);
        }
        store.SetInt("generation", generation);
        return store.Save();
    };
    const int status = RunInChild([&] {
        {
            KeyValueStore store(file, log);
            if (!writeGeneration(store, 1)) {
                ::_exit(2);
            }
        }
        // The first generation is saved and its store closed before the hook is set up. The 25th
        // row change falls inside the second save, whose 51 new rows are more than enough to reach
        // it.
        CrashAfterRowWrites(kKeys / 2);
        KeyValueStore store(file, log);
        writeGeneration(store, 2);
        ::_exit(5);  // the crash never came
    });
    ASSERT_TRUE(KilledBySigkill(status)) << status;

    KeyValueStore store(file, log);
    EXPECT_EQ(store.GetInt("generation"), 1);
    for (int key = 0; key < kKeys; ++key) {
        // Three outcomes can be told apart: 1 is the old generation, 2 would be a row of the
        // interrupted save and -1 a lost key.
        EXPECT_EQ(store.GetInt("key" + std::to_string(key), -1), 1) << key;
    }
    EXPECT_TRUE(captured.Entries().empty());
}

TEST_F(KeyValueStoreTest, AnEmptyFileIsAnEmptyStore) {
    // SQLite takes a file of zero length as a new, empty database, so this must not be handled as
    // damage: nothing is logged and nothing is moved aside.
    test::WriteFile(file, "");
    {
        KeyValueStore store(file, log);
        EXPECT_TRUE(store.IsPersistent());
        store.SetInt("x", 7);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(KeyValueStore(file, log).GetInt("x"), 7);
    EXPECT_TRUE(captured.Entries().empty());
    EXPECT_TRUE(FilesStartingWith(scratch.Path(), "prefs.db.corrupt").empty());
}

class DamagedStoreFile : public KeyValueStoreTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedStoreFile, IsMovedAsideWithOneErrorAndReplacedByAnEmptyStore) {
    const std::string original = test::ReadFile(Fixture(GetParam()));
    // An empty file counts as a valid empty store, so an empty fixture would make the checks below
    // fail for a misleading reason.
    ASSERT_FALSE(original.empty()) << "missing fixture " << GetParam();
    test::WriteFile(file, original);
    {
        KeyValueStore store(file, log);
        EXPECT_EQ(captured.Entries().size(), 1u);
        EXPECT_EQ(captured.CountContaining(LogLevel::Error, file.string()), 1);
        // Nothing is picked out of the damaged file, even where some of its rows could still be
        // read.
        EXPECT_FALSE(store.HasKey("sound"));
        EXPECT_FALSE(store.HasKey("key000"));
        EXPECT_TRUE(store.IsPersistent());
        store.SetString("sound", "on");
        EXPECT_TRUE(store.Save());
    }
    const auto aside = FilesStartingWith(scratch.Path(), "prefs.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    // The file set aside must be the damaged one byte for byte, with no repair or write made to it
    // first.
    EXPECT_EQ(test::ReadFile(aside[0]), original);
    // The error must also give the new name, so that a reader of the log can find the old data.
    EXPECT_EQ(captured.CountContaining(LogLevel::Error, aside[0].filename().string()), 1);

    // Drops the error about the damage, so the check below counts only what the second opening
    // logs.
    captured.Clear();
    KeyValueStore reopened(file, log);
    EXPECT_EQ(reopened.GetString("sound"), "on");
    EXPECT_TRUE(captured.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DamagedStoreFile,
                         ::testing::Values("garbage.bin", "not_a_database.txt", "truncated.db",
                                           "header_only.db", "damaged_page.db", "foreign_schema.db",
                                           "wrong_columns.db"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "truncated.db" becomes "truncated_db".
                             std::string name = info.param;
                             for (char& c : name) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // values, which a plain char may hold.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST_F(KeyValueStoreTest, JournalsOfADamagedFileGoAsideWithIt) {
    test::WriteFile(file, test::ReadFile(Fixture("garbage.bin")));
    // SQLite finds journals by the name of the database file. One left here would be taken to
    // belong to the new store that is created under the same name.
    test::WriteFile(scratch / "prefs.db-journal", "stale journal");
    test::WriteFile(scratch / "prefs.db-wal", "stale log");
    {
        KeyValueStore store(file, log);
        EXPECT_EQ(captured.CountAtLevel(LogLevel::Error), 1);
        store.SetInt("x", 1);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_FALSE(std::filesystem::exists(scratch / "prefs.db-journal"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "prefs.db-wal"));
    const auto aside = FilesStartingWith(scratch.Path(), "prefs.db.corrupt-");
    // Three files: the damaged store and its two journals.
    ASSERT_EQ(aside.size(), 3u);
    const auto stem = file.filename().string().size();
    for (const auto& moved : aside) {
        const auto name = moved.filename().string();
        // The moved journals keep their endings, which is how the loop tells the three apart
        // whatever order the folder lists them in.
        if (name.ends_with("-journal")) {
            EXPECT_EQ(test::ReadFile(moved), "stale journal");
        } else if (name.ends_with("-wal")) {
            EXPECT_EQ(test::ReadFile(moved), "stale log");
        } else {
            EXPECT_GT(name.size(), stem);
        }
    }
    EXPECT_EQ(KeyValueStore(file, log).GetInt("x"), 1);
}

TEST_F(KeyValueStoreTest, EachDamagedFileGetsItsOwnPlaceAside) {
    for (int round = 0; round < 2; ++round) {
        // The second round writes over the fresh store that the first one left, so the same path
        // is damaged twice in quick succession and the names aside must still differ.
        test::WriteFile(file, "damaged " + std::to_string(round));
        KeyValueStore store(file, log);
    }
    const auto aside = FilesStartingWith(scratch.Path(), "prefs.db.corrupt-");
    ASSERT_EQ(aside.size(), 2u);
    // Different contents show that the second file did not replace the first one aside.
    EXPECT_NE(test::ReadFile(aside[0]), test::ReadFile(aside[1]));
    EXPECT_EQ(captured.CountAtLevel(LogLevel::Error), 2);
}

TEST_F(KeyValueStoreTest, WithoutAPlaceForTheFileValuesLiveInMemory) {
    // A regular file stands where a folder is needed, so neither the folder nor the store file can
    // be created below it.
    test::WriteFile(scratch / "blocked", "a file where the folder should be");
    const auto unreachable = scratch / "blocked" / "prefs.db";
    KeyValueStore store(unreachable, log);
    EXPECT_EQ(captured.Entries().size(), 1u);
    EXPECT_EQ(captured.CountContaining(LogLevel::Error, unreachable.string()), 1);
    EXPECT_FALSE(store.IsPersistent());

    store.SetInt("sound", 1);
    EXPECT_EQ(store.GetInt("sound"), 1);
    // Save has to admit that nothing was written. The count below stays at 1, so the problem
    // reported on opening is not logged again.
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(captured.Entries().size(), 1u);
}

TEST_F(KeyValueStoreTest, ALockedFileIsNeitherMovedNorOverwritten) {
    {
        KeyValueStore store(file, log);
        store.SetInt("kept", 1);
        ASSERT_TRUE(store.Save());
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // An exclusive transaction held by a second connection keeps the store from using the file.
    // That is a file in use and not a damaged one, so moving it aside would take it away from its
    // user.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        KeyValueStore store(file, log);
        EXPECT_EQ(captured.CountContaining(LogLevel::Error, file.string()), 1);
        EXPECT_FALSE(store.IsPersistent());
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Checked after the store has been destroyed as well, so its closing has not moved the file
    // either.
    EXPECT_TRUE(FilesStartingWith(scratch.Path(), "prefs.db.corrupt").empty());
    EXPECT_EQ(KeyValueStore(file, log).GetInt("kept"), 1);
}

TEST_F(KeyValueStoreTest, AFailedSaveKeepsTheChangesPending) {
    KeyValueStore store(file, log);
    store.SetInt("level", 3);
    ASSERT_TRUE(store.Save());
    // Three pending changes whose order matters: "level" is overwritten, everything is deleted,
    // and "name" is set afterwards.
    store.SetInt("level", 4);
    store.DeleteAll();
    store.SetString("name", "after");

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(captured.CountContaining(LogLevel::Error, file.string()), 1);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Nothing is set again before this second try, so the changes must have been kept through the
    // failed save.
    EXPECT_TRUE(store.Save());
    // The first store is still open, so its destructor has not run and the values can only come
    // from the Save above.
    KeyValueStore reopened(file, log);
    EXPECT_FALSE(reopened.HasKey("level"));
    EXPECT_EQ(reopened.GetString("name"), "after");
}

TEST_F(KeyValueStoreTest, EntriesOfOtherKindsAreSkippedWithOneWarningAndKept) {
    {
        KeyValueStore store(file, log);
        store.SetInt("good", 5);
        ASSERT_TRUE(store.Save());
    }
    // Three values the store cannot offer: 1099511627776 is 2 to the power of 40 and too large for
    // a 32-bit integer, 1.5 is not whole, and a blob is neither integer nor text.
    RunSql(file,
           "INSERT INTO entries VALUES ('wide', 1099511627776), ('real', 1.5), "
           "('blob', x'00ff');");
    {
        KeyValueStore store(file, log);
        EXPECT_EQ(captured.Entries().size(), 1u);
        // The skipped rows are counted in a single warning instead of being reported one by one.
        EXPECT_EQ(captured.CountContaining(LogLevel::Warning, "3 entries"), 1);
        EXPECT_EQ(store.GetInt("good"), 5);
        EXPECT_FALSE(store.HasKey("wide"));
        EXPECT_EQ(store.GetInt("wide", -1), -1);
        // The store does not show this key, yet the deletion must still reach the database when it
        // saves on closing.
        store.DeleteKey("blob");  // the caller may still remove such a key
    }
    // Reads the table directly, because the store itself would hide the skipped rows that have to
    // be still there.
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(database,
                                 "SELECT group_concat(key) FROM (SELECT key FROM entries "
                                 "ORDER BY key)",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The text belongs to the statement and is valid only until it is finalized, so it is compared
    // first. "blob" is gone, while "real" and "wide" have survived the save.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                 "good,real,wide");
    // Has to come before the close, which SQLite refuses while a statement of the connection is
    // still open.
    sqlite3_finalize(statement);
    sqlite3_close(database);
}

TEST_F(KeyValueStoreTest, SomethingElseInPlaceOfTheFileOrAJournalIsMovedAsideWithoutWaiting) {
    struct Case {
        const char* label;
        const char* name;  // what stands in the way: the store or a journal
        bool fifo;         // else a folder
    } cases[] = {
        {"a FIFO as the store", "prefs.db", true},
        {"a folder as the store", "prefs.db", false},
        {"a FIFO as the journal", "prefs.db-journal", true},
        {"a folder as the journal", "prefs.db-journal", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::ScratchFolder folder(c.label);
        const auto store = folder / "prefs.db";
        const auto blocker = folder / c.name;
        // For the journal cases a valid store is written first, by the destructor of this
        // temporary. For the store cases the path must stay free for the blocker.
        if (blocker != store) {
            KeyValueStore(store, log).SetInt("old", 1);  // a valid store with a bad journal
        }
        if (c.fifo) {
            ASSERT_TRUE(test::MakeFifo(blocker));
        } else {
            // The folder inside makes the blocker non-empty, so it could not be got rid of by a
            // plain remove.
            std::filesystem::create_directories(blocker / "inside");
        }
        captured.Clear();
        // Opening a FIFO can block until its other end is opened. The time limit turns a store
        // that waits there into a failure.
        ASSERT_TRUE(test::EndsWithin(
            [&] {
                KeyValueStore opened(store, log);
                EXPECT_TRUE(opened.IsPersistent());
                // In the journal cases the valid store goes aside together with its bad journal,
                // so its "old" key must not be visible.
                EXPECT_FALSE(opened.HasKey("old"));
                opened.SetInt("new", 2);
                EXPECT_TRUE(opened.Save());
            },
            blocker));
        EXPECT_EQ(captured.Entries().size(), 1u);
        EXPECT_EQ(captured.CountContaining(LogLevel::Error, "moved it aside"), 1);
        // Nothing of it is lost: it lies aside, next to the store it came with.
        const auto aside = FilesStartingWith(folder.Path(), "prefs.db.corrupt-");
        // One entry if the store itself was the blocker, two if a journal was: the journal and the
        // store moved with it.
        EXPECT_EQ(aside.size(), blocker == store ? 1u : 2u);
        for (const auto& moved : aside) {
            // In the journal cases only the moved journal is checked for its kind, since the store
            // that went with it is an ordinary file.
            if (moved.filename().string().ends_with(blocker == store ? "" : "-journal")) {
                EXPECT_EQ(std::filesystem::is_fifo(moved), c.fifo) << moved;
            }
        }
        captured.Clear();
        EXPECT_EQ(KeyValueStore(store, log).GetInt("new"), 2);
        EXPECT_TRUE(captured.Entries().empty());
    }
}

TEST_F(KeyValueStoreTest, AStoreReadableByOthersIsMadeOwnerOnly) {
    KeyValueStore(file, log).SetInt("x", 1);
    // Widens the mode that the first store left, so the 0600 found below must come from opening
    // the file again and not from creating it.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    KeyValueStore store(file, log);
    EXPECT_EQ(store.GetInt("x"), 1);
    struct stat info {};
    // Read while the store is still open, so the mode has been narrowed by the time of use and not
    // only on closing.
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}
