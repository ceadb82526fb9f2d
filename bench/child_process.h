// A program of the benchmarks' run as a child process: its wall time, what it wrote (error
// output mixed in), when a marker first appeared in that, and its peak resident memory. The
// peak is read from /proc/<pid>/status (VmHWM) while the child runs, and taken from a line
// "peak memory N KiB" when the child says its own at the end; never from wait4, whose peak of a
// forked child counts the parent's pages it held before exec (and a benchmark process is large).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bench {

struct ChildOutcome {
    bool ok = false;  // ended by itself with status 0
    double seconds = 0;
    long peakKiB = 0;
    /// When the marker first appeared; negative if never.
    double markerSeconds = -1;
    std::string output;
};

/// Runs `command` (the program's path first) with `environment` set on top of ours.
ChildOutcome RunChild(const std::vector<std::string>& command, const std::string& marker = {},
                      const std::vector<std::pair<std::string, std::string>>& environment = {});

}  // namespace bench
