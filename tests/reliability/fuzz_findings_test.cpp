// The inputs the fuzz targets found crashes with, kept as regression cases: each scene (and
// template) must fail to load with an error line, and the process must go on. A fuzz input of
// the scene target is a scene file, optionally followed by a NUL byte and a template file that
// the scene may use as "prefabs/fuzz/template.json". Each case loads in a child process, so a
// case that crashes again fails alone instead of ending the suite.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

#include "client/client_components.h"
#include "engine/log/log.h"
#include "engine/testing/test_world.h"
#include "engine/ui/ui_components.h"
#include "support/scratch_folder.h"

#ifndef IDLETOWER_TEST_FIXTURES
#define IDLETOWER_TEST_FIXTURES "tests/fixtures"
#endif

namespace {

std::filesystem::path Finding(const std::string& name) {
    return std::filesystem::path(IDLETOWER_TEST_FIXTURES) / "reliability" / name;
}

/// How a child's load ended; -1 is a crash.
enum Outcome { kRefused = 0, kLoaded = 1, kSilent = 2 };
constexpr char kOutcomes[] = "-1: the loader crashed, 1: the file loaded, 2: no error line";

/// Loads `scene` from `assets` with the game's components registered, in a child process;
/// the exit code of the child, or -1 when it did not exit (a crash).
int LoadInChild(const std::filesystem::path& assets, const std::string& scene) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        engine::TestWorldOptions options;
        options.assetsFolder = assets;
        engine::TestWorld world(std::move(options));
        engine::RegisterUiComponents(world->Types());
        RegisterClientComponents(world->Types());
        const bool loaded = world.LoadScene("finding", scene);
        const bool said = world.Log().CountAtLevel(engine::LogLevel::Error) > 0;
        ::_exit(loaded ? kLoaded : said ? kRefused : kSilent);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FuzzFinding : public testing::TestWithParam<const char*> {};

TEST_P(FuzzFinding, SceneInputIsRefusedWithAnErrorLine) {
    test::ScratchFolder scratch;
    const std::string input = test::ReadFile(Finding(GetParam()));
    ASSERT_FALSE(input.empty());
    const std::size_t split = input.find('\0');
    std::filesystem::create_directories(scratch / "scenes");
    std::filesystem::create_directories(scratch / "prefabs/fuzz");
    test::WriteFile(scratch / "scenes/fuzz.json", std::string_view(input).substr(0, split));
    test::WriteFile(scratch / "prefabs/fuzz/template.json",
                    split == std::string::npos ? std::string_view()
                                               : std::string_view(input).substr(split + 1));
    EXPECT_EQ(LoadInChild(scratch.Path(), "scenes/fuzz.json"), kRefused) << kOutcomes;
}

INSTANTIATE_TEST_SUITE_P(
    SceneFile, FuzzFinding,
    testing::Values("scene_file-top-level-not-object", "scene_file-template-uses-itself",
                    "scene_file-deep-children", "scene_file-deep-template-value",
                    "scene_file-name-not-text", "scene_file-template-name-not-text"),
    [](const auto& info) {
        std::string name = info.param;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST(FuzzFindings, TemplatesThatUseEachOtherAreRefused) {
    EXPECT_EQ(LoadInChild(Finding("template_cycle"), "scenes/cycle.json"), kRefused) << kOutcomes;
}

}  // namespace
