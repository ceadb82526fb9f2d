/*
 * Runs reading, path checking and append-opening against ordinary files, missing paths, FIFOs,
 * folders and a device link, each built under its own name in a scratch folder. The read and
 * append calls run inside test::EndsWithin, because opening a FIFO with nobody at the other end
 * can block for good. The first test drives reading and checking from one table; the second covers
 * creation, appended content, permission bits and refusals.
 */
#include "engine/platform/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/fifo.h"
#include "support/scratch_folder.h"

namespace {

using engine::FileOutcome;

// One thing to find at a path. The reason is compared as a prefix, so an empty one accepts
// whatever text comes back.
struct Place {
    const char* label;
    std::function<void(const std::filesystem::path&)> make;
    FileOutcome outcome;
    std::string reason;  // its start
};

// The last row holds 1025 bytes, one more than the limit of 1024 the test passes, so it fixes the
// upper edge. The device link leads to /dev/zero, which has no end to read to.
const Place kPlaces[] = {
    {"a file", [](const auto& path) { test::WriteFile(path, "abc"); }, FileOutcome::Read, ""},
    {"an empty file", [](const auto& path) { test::WriteFile(path, ""); }, FileOutcome::Read, ""},
    {"nothing", [](const auto&) {}, FileOutcome::Missing, ""},
    {"a FIFO", [](const auto& path) { ASSERT_TRUE(test::MakeFifo(path)); }, FileOutcome::Refused,
     "a FIFO, not a file"},
    {"a folder", [](const auto& path) { std::filesystem::create_directories(path / "inside"); },
     FileOutcome::Refused, "a folder, not a file"},
    {"a link to a device",
     [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); },
     FileOutcome::Refused, "a device, not a file"},
    {"a file too large", [](const auto& path) { test::WriteFile(path, std::string(1025, 'x')); },
     FileOutcome::Refused, "larger than 1024 bytes"},
};

}  // namespace

TEST(RegularFile, ReadsOnlyRegularFilesAndNeverWaits) {
    test::ScratchFolder scratch;
    int number = 0;
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.label);
        // A new name for each row, case0, case1 and so on, keeps one row's FIFO or folder out of
        // the next row's way.
        const auto path = scratch / ("case" + std::to_string(number++));
        place.make(path);
        engine::FileContents read;
        ASSERT_TRUE(test::EndsWithin([&] { read = engine::ReadRegularFile(path, 1024); }, path));
        EXPECT_EQ(read.outcome, place.outcome) << read.reason;
        EXPECT_TRUE(read.reason.starts_with(place.reason)) << read.reason;
        if (place.outcome == FileOutcome::Read) {
            EXPECT_EQ(read.bytes, test::ReadFile(path));
        } else {
            EXPECT_TRUE(read.bytes.empty());
        }

        const engine::FileContents checked = engine::CheckRegularPath(path);
        // The path check is given no size limit, so the oversized file counts as Read here; the
        // other rows must agree with ReadRegularFile.
        const FileOutcome expected =
            place.reason.starts_with("larger") ? FileOutcome::Read : place.outcome;
        EXPECT_EQ(checked.outcome, expected) << checked.reason;
    }
}

TEST(RegularFile, AppendsOnlyToRegularFilesOwnerOnly) {
    test::ScratchFolder scratch;
    const mode_t previous = ::umask(0);  // the modes below must not depend on it
    struct Case {
        const char* label;
        std::function<void(const std::filesystem::path&)> make;
        bool opens;
    } cases[] = {
        {"nothing yet", [](const auto&) {}, true},
        {"a file readable by all",
         [](const auto& path) {
             test::WriteFile(path, "old\n");
             ::chmod(path.c_str(), 0644);
         },
         true},
        {"a FIFO", [](const auto& path) { ASSERT_TRUE(test::MakeFifo(path)); }, false},
        {"a folder", [](const auto& path) { std::filesystem::create_directories(path); }, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto path = scratch / ("log" + std::to_string(number++));
        c.make(path);
        // Taken before opening, so the comparison after the write shows that old content stays in
        // front: "old\n" becomes "old\nline\n". Refused rows are not read, since reading a FIFO
        // could block.
        const std::string before = c.opens ? test::ReadFile(path) : "";
        engine::FileContents verdict;
        engine::RegularFile file;
        ASSERT_TRUE(test::EndsWithin(
            [&] { file = engine::RegularFile::OpenForAppend(path, verdict); }, path));
        ASSERT_EQ(file.IsOpen(), c.opens) << verdict.reason;
        if (!c.opens) {
            EXPECT_EQ(verdict.outcome, FileOutcome::Refused);
            EXPECT_TRUE(verdict.reason.ends_with(", not a file")) << verdict.reason;
            continue;
        }
        std::string reason;
        EXPECT_TRUE(file.Write("line\n", reason)) << reason;
        EXPECT_EQ(test::ReadFile(path), before + "line\n");
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mask drops the file type bits. The file made with 0644 must also end at 0600, so
        // narrowing an existing file's mode is checked as well as creating a new one.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    ::umask(previous);
}
