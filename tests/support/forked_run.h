// Runs a piece of a test in a forked child under ceilings, so that a run that grows without
// bound, hangs or writes a file without end fails the test instead of the machine: the child
// is killed when its resident memory passes a ceiling or its time is up, and no file it writes
// may grow past a size. Its peak memory is its own VmHWM, read from /proc while it runs (it
// starts with the pages it shares with the test process at the fork, a few MB). Under the
// address sanitizer the address-space limit cannot be used (the shadow memory is reserved up
// front), so the resident ceiling, polled every few milliseconds, is the memory guard there.
// Fork before the test starts any thread: the child is a copy of one thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace test {

struct ForkLimits {
    std::uint64_t residentBytes = 2ull << 30;
    double realSeconds = 120;
    std::uint64_t fileBytes = 256ull << 20;
    /// The child's standard error goes here.
    std::filesystem::path errorFile;
};

enum class ForkEnd { Finished, Failed, Crashed, OverMemory, OverTime };

struct ForkOutcome {
    ForkEnd end = ForkEnd::Failed;
    int exitCode = 0;  // Finished and Failed
    int signal = 0;    // Crashed
    std::uint64_t peakBytes = 0;
    double realSeconds = 0;
    /// What the body returned (Finished only).
    std::string report;
    /// The first few KB of the child's standard error.
    std::string errors;
};

/// The child runs `body` and exits; what it returns is the report.
ForkOutcome RunForked(const std::function<std::string()>& body, const ForkLimits& limits);

/// "crashed by signal 6 (Aborted)", "killed at 2.1 GB of memory", ... for a failure message.
std::string DescribeEnd(const ForkOutcome& outcome, const ForkLimits& limits);

}  // namespace test
