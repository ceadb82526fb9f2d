#include "engine/platform/process_memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

/// The kernel's own peak of this process through another door, in bytes.
std::uint64_t PeakFromRusage() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

/// Touches every page of a fresh block, so that it counts as resident.
std::unique_ptr<char[]> TouchedBlock(std::size_t bytes) {
    auto block = std::make_unique<char[]>(bytes);
    std::memset(block.get(), 0x5a, bytes);
    return block;
}

}  // namespace

// A reading in the wrong unit (bytes taken for kB, or pages) is a factor of 1024 or 4096 too
// large; getrusage's peak is never below ours (it also keeps what the process held before its
// exec), so it bounds it. Too small a reading is caught by the growth below.
TEST(ProcessMemory, OwnPeakIsInBytesAndNoMoreThanTheKernelsOtherReading) {
    const auto peak = engine::PeakResidentBytes();
    const auto after = PeakFromRusage();
    ASSERT_TRUE(peak.has_value());
    EXPECT_LE(*peak, after + after / 10);
    EXPECT_GT(*peak, 1 * kMiB);
}

TEST(ProcessMemory, OwnPeakGrowsWithTouchedMemoryAndNeverShrinks) {
    const auto first = engine::PeakResidentBytes();
    ASSERT_TRUE(first.has_value());
    {
        const auto block = TouchedBlock(64 * kMiB);
        const auto during = engine::PeakResidentBytes();
        ASSERT_TRUE(during.has_value());
        EXPECT_GE(*during, 64 * kMiB);
        EXPECT_GE(*during, *first);
    }
    const auto afterFree = engine::PeakResidentBytes();
    ASSERT_TRUE(afterFree.has_value());
    EXPECT_GE(*afterFree, 64 * kMiB) << "a peak is kept for the life of the process";
}

TEST(ProcessMemory, AnotherProcessIsReadByItsIdWhileItLives) {
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ::close(release[1]);  // else the child holds its own release open and never sees it
        const auto block = TouchedBlock(48 * kMiB);
        char byte = 1;
        [[maybe_unused]] auto wrote = ::write(ready[1], &byte, 1);
        [[maybe_unused]] auto got = ::read(release[0], &byte, 1);
        ::_exit(block[0] == 0x5a ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const auto childPeak = engine::PeakResidentBytesOf(child);
    ::close(release[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);

    ASSERT_TRUE(childPeak.has_value());
    EXPECT_GE(*childPeak, 48 * kMiB);
    EXPECT_EQ(engine::PeakResidentBytesOf(child), std::nullopt) << "the child is gone";
    EXPECT_TRUE(engine::PeakResidentBytesOf(::getpid()).has_value());
}
