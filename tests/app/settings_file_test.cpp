// The settings file of the data folder, read by the game itself: `idletower --help` reads it
// before it prints the usage, so a run of the real executable shows whether the file stops, or
// blocks, the start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/run_options.h"
#include "support/fifo.h"
#include "support/launch_command.h"
#include "support/scratch_folder.h"

// POSIX leaves the declaration of environ to the program. It is handed to posix_spawn so that the
// game runs with the test's own environment.
extern char** environ;

namespace {

struct GameRun {
    bool ended = false;  // within the deadline; else it was killed
    // Stays -1 when the game could not be started, was killed at the deadline, or ended by a
    // signal.
    int exitCode = -1;
    std::string errors;  // what it printed on standard error
};

/// Runs `idletower --help --data-dir <folder>`, killed when it has not ended in 20 s.
GameRun RunGameHelp(const std::filesystem::path& folder, const std::filesystem::path& errors) {
    const std::string executable = IDLETOWER_GAME_EXECUTABLE;
    std::vector<std::string> words =
        test::LaunchCommand(executable, {"--help", "--data-dir", folder.string()});
    // The pointers lead into the strings of `words`, so that vector must stay unchanged until the
    // spawn is done.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // The argument array has to end with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The cases share one errors file, so O_TRUNC keeps the warning of an earlier case from being
    // found in a later one.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = -1;
    // posix_spawn returns the error number itself, and takes argv[0] as a path without searching
    // PATH.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    GameRun run;
    if (spawned != 0) {
        run.errors = "cannot start " + executable;
        return run;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // WNOHANG makes waitpid return 0 while the child still runs, so the loop can watch the
    // deadline. After a kill, the second, blocking waitpid collects the child so that no zombie is
    // left.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            run.errors = test::ReadFile(errors);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.ended = true;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = test::ReadFile(errors);
    return run;
}

}  // namespace

TEST(SettingsFile, AByteOrderMarkAtTheStartIsSkipped) {
    // The literal is split because a hex escape takes in every hex digit that follows: joined, the
    // "f" of "fps" would become part of \xBF.
    const auto parsed = app::ParseSettingsFile(
        "\xEF\xBB\xBF"
        "fps = 30\nheadless = true\n");
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->fps, 30);
    EXPECT_TRUE(parsed.options->headless);
    // Only at the start: elsewhere it is part of a name, which is unknown.
    EXPECT_FALSE(app::ParseSettingsFile("fps = 30\n\xEF\xBB\xBF"
                                        "dev = true\n")
                     .options);
}

// One thing that may stand where the settings file belongs. `make` builds it at the given path,
// whose parent folder must already exist.
struct Place {
    const char* label;
    std::function<void(const std::filesystem::path&)> make;
    const char* warning;  // empty: read without a word
};

const Place kPlaces[] = {
    {"no file", [](const auto&) {}, ""},
    {"a file with a byte-order mark",
     [](const auto& path) {
         test::WriteFile(path,
                         "\xEF\xBB\xBF"
                         "fps = 30\n");
     },
     ""},
    {"a FIFO", [](const auto& path) { ASSERT_TRUE(test::MakeFifo(path)); },
     "settings.txt is a FIFO, not a file; ignored it"},
    {"a folder", [](const auto& path) { std::filesystem::create_directories(path / "x"); },
     "settings.txt is a folder, not a file; ignored it"},
    {"a huge file", [](const auto& path) { test::WriteFile(path, std::string(1 << 20, '#')); },
     "settings.txt is larger than"},
};

TEST(SettingsFile, WhatStandsInItsPlaceIsReadOrIgnoredWithAWarningWithoutWaiting) {
    test::ScratchFolder scratch;
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.label);
        // Named after the label, so that the places do not collide in the shared scratch folder.
        const auto file = scratch / (std::string(place.label) + ".txt");
        place.make(file);
        app::SettingsFileText read;
        ASSERT_TRUE(test::EndsWithin([&] { read = app::ReadSettingsFile(file); }, file));
        // Compared in both directions, because the search below finds an empty text in any
        // warning.
        EXPECT_EQ(read.warning.empty(), std::string(place.warning).empty()) << read.warning;
        const std::string warning = place.warning;
        // The file has another name here, so the first word, "settings.txt", is cut off before the
        // search. For an empty warning find gives npos, npos + 1 wraps to 0, and the empty text is
        // found.
        EXPECT_NE(read.warning.find(warning.substr(warning.find(' ') + 1)), std::string::npos)
            << read.warning;
    }
}

TEST(SettingsFile, TheGameStartsWhateverStandsInItsPlace) {
    test::ScratchFolder scratch;
    int number = 0;
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.label);
        const auto folder = scratch / ("data" + std::to_string(number++));
        std::filesystem::create_directories(folder);
        // Here the file has its real name, so the whole warning can be looked for in the game's
        // error output.
        place.make(folder / "settings.txt");
        const GameRun run = RunGameHelp(folder, scratch / "errors.txt");
        EXPECT_TRUE(run.ended) << "the game waited on its settings file";
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_NE(run.errors.find(place.warning), std::string::npos) << run.errors;
    }
}
