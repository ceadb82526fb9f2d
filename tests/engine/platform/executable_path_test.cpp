#include "engine/platform/executable_path.h"

#include <gtest/gtest.h>

#include <filesystem>

// The installed game finds its assets from this path, so it must name the program's own file,
// not a link or the working folder.
TEST(ExecutablePath, NamesTheRunningProgramsFile) {
    const auto path = engine::ExecutablePath();
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->is_absolute()) << *path;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(*path))) << *path;
    EXPECT_EQ(path->filename(), "idletower_tests");
}
