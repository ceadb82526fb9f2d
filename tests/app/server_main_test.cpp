// The real `idletower-server` executable on a --db that is damaged or not a file at all: it
// moves it aside, starts a fresh database (owner-only) and listens, without blocking.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/scratch_folder.h"
#include "support/server_process.h"

namespace {

struct DatabaseCase {
    const char* name;
    std::function<void(const std::filesystem::path& file)> make;
};

class ServerDatabaseFlag : public ::testing::TestWithParam<DatabaseCase> {};

}  // namespace

TEST_P(ServerDatabaseFlag, ADatabaseThatCannotBeUsedIsMovedAsideAndTheServerListens) {
    test::ScratchFolder scratch("server");
    const auto database = scratch / "players.db";
    GetParam().make(database);
    // A start that blocks on the file ends the test within the limit.
    test::ServerProcess process(IDLETOWER_SERVER_EXECUTABLE,
                                {"--port", "0", "--db", database.string(), "--balance",
                                 std::string(IDLETOWER_ASSETS_DIR) + "/server/balance.json"},
                                std::chrono::seconds(10));
    ASSERT_TRUE(process.ok()) << process.Failure();
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
        aside += entry.path().filename().string().starts_with("players.db.corrupt-");
    }
    EXPECT_EQ(aside, 1);
    struct stat info {};
    ASSERT_EQ(::lstat(database.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerDatabaseFlag,
    ::testing::Values(
        DatabaseCase{"NotADatabase",
                     [](const auto& file) { test::WriteFile(file, std::string(4096, 'x')); }},
        DatabaseCase{"Fifo", [](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }}),
    [](const auto& info) { return std::string(info.param.name); });
