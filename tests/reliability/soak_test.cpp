// A short soak: autoplay clients, each its own idletower process, against one idletower-server
// whose clock runs at their speed, and the soak harness's checks of the clients' summaries and
// the server's database afterwards. Needs the two executables of the same build (beside the
// test binary's folder, in app/); a build of the test binary alone skips it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/soak/soak_run.h"
#include "support/launch_command.h"
#include "support/scratch_folder.h"

namespace {

std::filesystem::path BuildsApps() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path().parent_path() / "app";
}

}  // namespace

TEST(Soak, ClientsOnOneServerKeepPlayingAndTheServersBooksHold) {
    app::SoakSettings settings;
    settings.binaries = BuildsApps();
    settings.launcher = test::EmulatorWords();
    if (!std::filesystem::exists(settings.binaries / "idletower") ||
        !std::filesystem::exists(settings.binaries / "idletower-server")) {
        GTEST_SKIP() << "idletower and idletower-server are not built in " << settings.binaries;
    }
    test::ScratchFolder scratch;
    settings.scratch = scratch / "soak";
    settings.clients = 12;
    settings.gameSeconds = 4 * 60;
    settings.speed = 20;
    const app::SoakResult result = app::RunSoak(settings);
    const std::string table = app::FormatSoak(settings, result);
    ASSERT_EQ(result.error, "") << table;
    EXPECT_TRUE(result.verdict.violations.empty()) << table;
    ASSERT_EQ(result.clients.size(), 12u);
    for (const app::ClientOutcome& client : result.clients) {
        EXPECT_GT(client.report.level, client.report.startLevel) << client.name << "\n" << table;
        EXPECT_GE(client.report.gameSeconds, settings.gameSeconds) << client.name;
    }
    EXPECT_EQ(result.verdict.server.players, 12) << table;
}
