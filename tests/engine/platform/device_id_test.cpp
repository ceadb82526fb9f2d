/*
 * Checks that a device id of 32 lowercase hex digits is created once, stored in a file and
 * returned unchanged afterwards. The tests prepare the file or folder in some state, call
 * DeviceId, and then compare the id, the disk and the captured log. A malformed file is replaced
 * with a warning, while a location that cannot be written still yields an id, with an error.
 * Repeated calls show whether the id was really stored.
 */
#include "engine/platform/device_id.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log/log.h"
#include "support/scratch_folder.h"

namespace {

bool IsDeviceId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Counts direct entries only, and throws if the folder does not exist.
std::size_t FilesIn(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

// Each test gets a fresh fixture. The member order matters: captured is initialised from log,
// folder from scratch and file from folder.
class DeviceIdTest : public ::testing::Test {
  protected:
    test::ScratchFolder scratch;
    engine::Log log;
    engine::CaptureLogSink& captured = log.AddSink<engine::CaptureLogSink>();
    std::filesystem::path folder = scratch / "data";
    std::filesystem::path file = folder / "device_id";
};

}  // namespace

TEST_F(DeviceIdTest, MadeOnceThenReadBack) {
    // The folder has not been created yet, so this call has to make it as well.
    const auto first = engine::DeviceId(folder, log);
    EXPECT_TRUE(IsDeviceId(first)) << first;
    EXPECT_EQ(test::ReadFile(file), first + "\n");
    EXPECT_EQ(FilesIn(folder), 1u);  // no temporary file left behind
    // Only warnings and errors are ruled out here, so a first run may log at a lower level. The
    // later calls must log nothing.
    EXPECT_EQ(captured.CountAtLevel(engine::LogLevel::Warning), 0);
    EXPECT_EQ(captured.CountAtLevel(engine::LogLevel::Error), 0);

    captured.Clear();
    EXPECT_EQ(engine::DeviceId(folder, log), first);
    EXPECT_EQ(engine::DeviceId(folder, log), first);
    EXPECT_TRUE(captured.Entries().empty());
}

TEST_F(DeviceIdTest, ToleratesWhiteSpaceAndCapitals) {
    std::filesystem::create_directories(folder);
    // Space around the digits is dropped and capitals are returned in lower case.
    test::WriteFile(file, " \t0123456789ABCDEF0123456789abcdef\r\n\n");
    EXPECT_EQ(engine::DeviceId(folder, log), "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(captured.Entries().empty());
}

TEST_F(DeviceIdTest, MalformedFileIsReplacedWithOneWarning) {
    // Only outer white space is forgiven: a space or dashes between digits make the file
    // malformed. The NUL case is 16 + 1 + 15 = 32 bytes, so its length alone would pass. Its
    // literal is split because the digits after \0 would otherwise join the escape.
    const std::string cases[] = {
        "",
        " \n\t",
        "0123456789abcdef0123456789abcde",    // 31 digits
        "0123456789abcdef0123456789abcdef0",  // 33 digits
        "0123456789abcdef 0123456789abcdef",
        "0123456789abcdef0123456789abcdeg",
        "01234567-89ab-cdef-0123-456789abcdef",
        std::string("0123456789abcdef\0"
                    "0123456789abcde",
                    32),
        std::string(10000, 'a'),
    };
    std::filesystem::create_directories(folder);
    for (const auto& contents : cases) {
        // Shortened so that the 10000-character case does not flood the output.
        SCOPED_TRACE("contents: " + contents.substr(0, 40));
        test::WriteFile(file, contents);
        captured.Clear();
        const auto id = engine::DeviceId(folder, log);
        EXPECT_TRUE(IsDeviceId(id)) << id;
        EXPECT_EQ(captured.Entries().size(), 1u);
        EXPECT_EQ(captured.CountContaining(engine::LogLevel::Warning, file.string()), 1);
        // A second call returns the same id only if the replacement reached the disk.
        EXPECT_EQ(engine::DeviceId(folder, log), id);  // and it stays
    }
}

TEST_F(DeviceIdTest, UnwritableFolderGivesAnIdForThisRunWithOneError) {
    // A regular file as the parent makes folder creation fail even for root, whom permission bits
    // would not stop.
    test::WriteFile(scratch / "blocked", "a file where the folder should be");
    const auto blocked = scratch / "blocked" / "data";
    EXPECT_TRUE(IsDeviceId(engine::DeviceId(blocked, log)));
    EXPECT_EQ(captured.Entries().size(), 1u);
    EXPECT_EQ(captured.CountContaining(engine::LogLevel::Error, blocked.string()), 1);
}

TEST_F(DeviceIdTest, FolderInPlaceOfTheFileGivesAnIdForThisRunWithOneError) {
    // This makes device_id itself a folder with something in it, which a file cannot be renamed
    // over.
    std::filesystem::create_directories(file / "inside");
    EXPECT_TRUE(IsDeviceId(engine::DeviceId(folder, log)));
    EXPECT_EQ(captured.Entries().size(), 1u);
    EXPECT_EQ(captured.CountContaining(engine::LogLevel::Error, file.string()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));  // nothing of it is lost
}
