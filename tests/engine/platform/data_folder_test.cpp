/*
 * Checks where the data folder is placed for different environments, and how missing folders are
 * created. The location tests change HOME and XDG_DATA_HOME through scoped guards, so the process
 * environment is restored even when a test returns early. The creation tests work in a scratch
 * folder and check both the result on disk and what was logged.
 */
#include "engine/platform/data_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/log/log.h"
#include "support/scratch_folder.h"

namespace {

/// Sets (or unsets) an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
  public:
    // No value means the variable is unset, which differs from setting it to an empty string. The
    // old value is copied at once, because a later setenv may invalidate the pointer from getenv.
    ScopedEnvironment(const char* name, std::optional<std::string> value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            _old = old;
        }
        Apply(value);
    }
    // If the variable was absent before, _old is still empty and the variable is unset again.
    ~ScopedEnvironment() { Apply(_old); }
    // A copy would restore the old value a second time, possibly while the first guard is still in
    // use.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(_name, value->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }

    // Only the pointer is kept, so the name must outlive the guard; the tests pass string
    // literals.
    const char* _name;
    std::optional<std::string> _old;
};

// The mask keeps the nine read, write and execute bits, so a set-group-ID bit inherited from a
// parent folder does not disturb the comparisons.
std::filesystem::perms Permissions(const std::filesystem::path& path) {
    return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
}

}  // namespace

TEST(DataFolder, FollowsXdgDataHomeOnlyWhenAbsolute) {
    struct Case {
        std::optional<std::string> dataHome;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/idletower"},
        {"relative/xdg", "/home/player/.local/share/idletower"},
        {"", "/home/player/.local/share/idletower"},
        {std::nullopt, "/home/player/.local/share/idletower"},
    };
    // Held for the whole loop so that the fallback path is known, while XDG_DATA_HOME is set and
    // restored in each round.
    const ScopedEnvironment home("HOME", "/home/player");
    for (const Case& c : cases) {
        const ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(engine::DefaultDataFolder("idletower"), std::filesystem::path(c.expected))
            << "XDG_DATA_HOME=" << c.dataHome.value_or("(unset)");
    }
}

// The desktop's session may start the game without HOME (a service, a launcher): the user
// database still knows the home folder, and the data must not move to the working folder.
TEST(DataFolder, WithoutHomeInTheEnvironmentTheUserDatabaseNamesIt) {
    const passwd* entry = getpwuid(getuid());
    if (entry == nullptr || entry->pw_dir == nullptr ||
        !std::filesystem::path(entry->pw_dir).is_absolute()) {
        GTEST_SKIP() << "this user has no absolute home folder in the user database";
    }
    // Copied out of the entry straight away, since getpwuid returns static storage that later
    // lookups can overwrite.
    const std::filesystem::path expected =
        std::filesystem::path(entry->pw_dir) / ".local" / "share" / "idletower";
    // An absolute XDG_DATA_HOME from the caller's session would win over the home folder.
    const ScopedEnvironment dataHome("XDG_DATA_HOME", std::nullopt);
    for (const std::optional<std::string>& home :
         {std::optional<std::string>(), std::optional<std::string>("not/absolute")}) {
        const ScopedEnvironment scopedHome("HOME", home);
        EXPECT_EQ(engine::DefaultDataFolder("idletower"), expected)
            << "HOME=" << home.value_or("(unset)");
    }
}

TEST(DataFolder, WithoutAUsableHomeStillNamesAFolderOfOurs) {
    const ScopedEnvironment dataHome("XDG_DATA_HOME", std::nullopt);
    const ScopedEnvironment home("HOME", "not/absolute");
    const auto folder = engine::DefaultDataFolder("idletower");
    // What comes before these two parts depends on the machine's user database, so only the end of
    // the path is checked.
    EXPECT_EQ(folder.filename(), "idletower");
    EXPECT_EQ(folder.parent_path().filename(), "share");
}

TEST(DataFolder, EnsureFolderMakesMissingFoldersOwnerOnly) {
    test::ScratchFolder scratch;
    engine::Log log;
    auto& captured = log.AddSink<engine::CaptureLogSink>();
    const auto existing = scratch / "existing";
    ::mkdir(existing.c_str(), 0755);
    const auto target = existing / "a" / "b";

    // Appending "" leaves a trailing slash, which must not be taken for one more folder to create.
    ASSERT_TRUE(engine::EnsureFolder(target / "", log));
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(Permissions(existing / "a"), std::filesystem::perms::owner_all);
    EXPECT_EQ(Permissions(target), std::filesystem::perms::owner_all);
    // A folder that was already there keeps its mode; only the new ones below it get 0700.
    EXPECT_EQ(Permissions(existing), static_cast<std::filesystem::perms>(0755));

    EXPECT_TRUE(engine::EnsureFolder(target, log));  // already there
    EXPECT_TRUE(captured.Entries().empty());
}

TEST(DataFolder, EnsureFolderReportsAFileInTheWayOnce) {
    test::ScratchFolder scratch;
    engine::Log log;
    auto& captured = log.AddSink<engine::CaptureLogSink>();
    test::WriteFile(scratch / "file", "x");

    // The file is first the target itself and then a parent of the target.
    for (const auto& blocked : {scratch / "file", scratch / "file" / "below"}) {
        // Without this the second round would count the first round's error too.
        captured.Clear();
        EXPECT_FALSE(engine::EnsureFolder(blocked, log));
        EXPECT_EQ(captured.Entries().size(), 1u);
        EXPECT_EQ(captured.CountContaining(engine::LogLevel::Error, blocked.string()), 1);
    }
}
