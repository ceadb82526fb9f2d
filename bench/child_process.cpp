/*
 * Starts a program with its output and error output joined in one pipe, then watches that pipe and
 * the child's memory side by side until the output ends. Only then is the child waited for, which
 * gives its exit status and the total time. Failures to start are reported through the outcome,
 * whose ok stays false.
 */
#include "bench/child_process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>

#include "engine/platform/process_memory.h"

namespace bench {

namespace {

// The child's peak resident size since its exec, in KiB; 0 when it cannot be read.
long PeakKiB(pid_t child) {
    // A failed reading becomes 0, which never replaces a higher peak already seen.
    return static_cast<long>(engine::PeakResidentBytesOf(child).value_or(0) / 1024);
}

}  // namespace

ChildOutcome RunChild(const std::vector<std::string>& command, const std::string& marker,
                      const std::vector<std::pair<std::string, std::string>>& environment) {
    int ends[2] = {-1, -1};
    // No command or no pipe gives the default outcome: not ok, no output, marker never seen.
    if (command.empty() || ::pipe(ends) != 0) {
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        for (const auto& [name, value] : environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const std::string& part : command) {
            argv.push_back(const_cast<char*>(part.c_str()));
        }
        // execv finds the end of the arguments by this null.
        argv.push_back(nullptr);
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[0]);
        ::close(ends[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    ChildOutcome outcome;
    if (child < 0) {
        ::close(ends[0]);
        return outcome;
    }
    const auto elapsed = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Read until the child closes its output, looking at its peak every few milliseconds.
    char buffer[4096];
    // The end of output comes only when every write end of the pipe is closed, which is why the
    // parent closed its own copy first.
    while (true) {
        pollfd ready{ends[0], POLLIN, 0};
        const int events = ::poll(&ready, 1, 2);
        if (const long peak = PeakKiB(child); peak > outcome.peakKiB) {
            outcome.peakKiB = peak;
        }
        // A timeout after 2 ms, or an interrupted wait, only means another look at the memory.
        if (events <= 0) {
            continue;
        }
        const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        outcome.output.append(buffer, static_cast<std::size_t>(got));
        // The whole output is searched, not just the new piece, so a marker split between two
        // reads is still found. Only its first appearance is timed.
        if (!marker.empty() && outcome.markerSeconds < 0 &&
            outcome.output.find(marker) != std::string::npos) {
            outcome.markerSeconds = elapsed();
        }
    }
    ::close(ends[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        return outcome;
    }
    outcome.seconds = elapsed();
    outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // A program that says its own peak at its end is exact; the readings above may miss the
    // last milliseconds.
    if (const auto said = outcome.output.rfind("peak memory "); said != std::string::npos) {
        outcome.peakKiB =
            std::max(outcome.peakKiB, std::strtol(outcome.output.c_str() + said + 12, nullptr, 10));
    }
    return outcome;
}

}  // namespace bench
