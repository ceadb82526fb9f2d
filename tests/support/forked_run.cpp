/*
 * Runs a function in a forked child under limits on file size, address space, resident memory and
 * time, and tells the parent how it ended. The child sends its report through a pipe and its
 * standard error to a file, then leaves with a status that says whether it succeeded. Meanwhile
 * the parent drains the pipe, samples the child's memory from /proc and kills it when it passes a
 * ceiling. The outcome gathered this way can then be turned into a sentence for a test's failure
 * message.
 */
#include "support/forked_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace test {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Address space of a child without the sanitizer: the ceiling the machine's users agreed on.
constexpr rlim_t kAddressSpace = 4000000000;
// Only the beginning of the error file, up to this many bytes, is copied into the outcome.
constexpr std::size_t kErrorsKept = 4096;

// VmRSS and VmHWM of `pid` in bytes; zeros once it is gone.
std::pair<std::uint64_t, std::uint64_t> Resident(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    std::uint64_t now = 0;
    std::uint64_t peak = 0;
    // A process that has ended but is not yet reaped still has a status file, but one without
    // these lines, so it reads as zeros too.
    while (std::getline(status, line)) {
        const bool rss = line.rfind("VmRSS:", 0) == 0;
        const bool hwm = line.rfind("VmHWM:", 0) == 0;
        if (!rss && !hwm) {
            continue;
        }
        // Both labels are six characters long, so one offset serves them: "VmRSS:  2048 kB" yields
        // 2048, stored as 2097152 bytes.
        std::istringstream fields(line.substr(6));
        std::uint64_t kib = 0;
        fields >> kib;
        (rss ? now : peak) = kib * 1024;
    }
    return {now, peak};
}

// Runs in the forked process and never returns to the caller's code. It leaves with 0 on success,
// 3 when the body threw and 4 when the report could not be written in full.
[[noreturn]] void Child(const std::function<std::string()>& body, const ForkLimits& limits,
                        int reportFd) {
    const int errors = ::open(limits.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errors >= 0) {
        ::dup2(errors, STDERR_FILENO);
        ::close(errors);
    }
    // rlim_t is 32 bits wide on 32-bit ARM: a larger limit there is no limit.
    const rlim_t fileBytes = limits.fileBytes < std::numeric_limits<rlim_t>::max()
                                 ? static_cast<rlim_t>(limits.fileBytes)
                                 : RLIM_INFINITY;
    // Soft and hard limits are equal. A write past them raises SIGXFSZ, which DescribeEnd
    // explains.
    const rlimit files{fileBytes, fileBytes};
    ::setrlimit(RLIMIT_FSIZE, &files);
    // AddressSanitizer reserves a huge range of addresses for its shadow memory, so an address
    // space limit would break it. The parent's ceiling on resident memory applies either way.
    if (!kAddressSanitizer) {
        const rlimit space{kAddressSpace, kAddressSpace};
        ::setrlimit(RLIMIT_AS, &space);
    }
    std::string report;
    int code = 0;
    // An exception must not leave this function, or it would unwind into the child's copy of the
    // test's stack.
    try {
        report = body();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "exception: %s\n", error.what());
        code = 3;
    } catch (...) {
        std::fprintf(stderr, "exception of an unknown kind\n");
        code = 3;
    }
    // A write may take only part of the text, so the loop goes on with what is left.
    std::string_view left = report;
    while (!left.empty()) {
        const ssize_t written = ::write(reportFd, left.data(), left.size());
        if (written <= 0) {
            code = code == 0 ? 4 : code;
            break;
        }
        left.remove_prefix(static_cast<std::size_t>(written));
    }
    // _exit does not flush stdio buffers, so this must come first.
    std::fflush(nullptr);
    // No exit handlers: they belong to the test process the child was copied from.
    ::_exit(code);
}

}  // namespace

ForkOutcome RunForked(const std::function<std::string()>& body, const ForkLimits& limits) {
    ForkOutcome outcome;
    int pipe[2];
    if (::pipe(pipe) != 0) {
        outcome.errors = std::string("pipe: ") + std::strerror(errno);
        return outcome;
    }
    // Text still buffered here would be copied into the child and written a second time by its own
    // flush.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        outcome.errors = std::string("fork: ") + std::strerror(errno);
        ::close(pipe[0]);
        ::close(pipe[1]);
        return outcome;
    }
    if (pid == 0) {
        ::close(pipe[0]);
        Child(body, limits, pipe[1]);
    }
    ::close(pipe[1]);
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Turns false at the end of the pipe, which the parent can see only because it closed its own
    // copy of the write end.
    bool open = true;
    int status = 0;
    // Each round reads before it checks the child: a report larger than the pipe's buffer would
    // otherwise block the child's write until time ran out.
    for (;;) {
        if (open) {
            pollfd ready{pipe[0], POLLIN, 0};
            // The 10 ms wait also paces the memory samples; once the pipe has ended, the sleep
            // below takes its place.
            if (::poll(&ready, 1, 10) > 0) {
                char chunk[65536];
                const ssize_t got = ::read(pipe[0], chunk, sizeof chunk);
                if (got > 0) {
                    outcome.report.append(chunk, static_cast<std::size_t>(got));
                } else {
                    open = false;
                }
            }
        } else {
            ::usleep(10000);
        }
        const auto [now, peak] = Resident(pid);
        // The maximum keeps earlier samples, because an ended child reads as zeros.
        outcome.peakBytes = std::max({outcome.peakBytes, now, peak});
        // Checked before the limits, so a child that has already ended is not reported as killed.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            break;
        }
        // Judged by the current size and not the peak: a spike that has passed between two samples
        // is recorded but not punished.
        const bool overMemory = now > limits.residentBytes;
        const bool overTime = elapsed() > limits.realSeconds;
        if (overMemory || overTime) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            outcome.end = overMemory ? ForkEnd::OverMemory : ForkEnd::OverTime;
            break;
        }
    }
    // What the child wrote just before it ended.
    for (char chunk[65536]; open;) {
        const ssize_t got = ::read(pipe[0], chunk, sizeof chunk);
        open = got > 0;
        if (open) {
            outcome.report.append(chunk, static_cast<std::size_t>(got));
        }
    }
    ::close(pipe[0]);
    outcome.realSeconds = elapsed();
    // A child killed above also has a signal in its status; without this test it would be reported
    // as Crashed.
    if (outcome.end != ForkEnd::OverMemory && outcome.end != ForkEnd::OverTime) {
        if (WIFEXITED(status)) {
            outcome.exitCode = WEXITSTATUS(status);
            outcome.end = outcome.exitCode == 0 ? ForkEnd::Finished : ForkEnd::Failed;
        } else if (WIFSIGNALED(status)) {
            outcome.signal = WTERMSIG(status);
            outcome.end = ForkEnd::Crashed;
        }
    }
    // A partial report is dropped, so text in it always means a finished run.
    if (outcome.end != ForkEnd::Finished) {
        outcome.report.clear();
    }
    std::ifstream errors(limits.errorFile, std::ios::binary);
    outcome.errors.resize(kErrorsKept);
    errors.read(outcome.errors.data(), static_cast<std::streamsize>(kErrorsKept));
    // Shrinks to the bytes really read, which leaves an empty string when the file could not be
    // opened.
    outcome.errors.resize(static_cast<std::size_t>(std::max<std::streamsize>(errors.gcount(), 0)));
    return outcome;
}

std::string DescribeEnd(const ForkOutcome& outcome, const ForkLimits& limits) {
    const auto megabytes = [](std::uint64_t bytes) {
        // Integer division rounds down, so 1572864 bytes read as "1 MiB".
        return std::to_string(bytes / (1024 * 1024)) + " MiB";
    };
    std::string text;
    switch (outcome.end) {
        case ForkEnd::Finished:
            text = "finished";
            break;
        case ForkEnd::Failed:
            text = "ended with status " + std::to_string(outcome.exitCode);
            break;
        case ForkEnd::Crashed:
            text = "crashed by signal " + std::to_string(outcome.signal) + " (" +
                   ::strsignal(outcome.signal) + ")";
            if (outcome.signal == SIGXFSZ) {
                text += ": a file grew past " + megabytes(limits.fileBytes);
            }
            break;
        case ForkEnd::OverMemory:
            text = "killed at " + megabytes(outcome.peakBytes) +
                   " of memory, past the ceiling of " + megabytes(limits.residentBytes);
            break;
        case ForkEnd::OverTime:
            text = "killed after " + std::to_string(static_cast<int>(limits.realSeconds)) +
                   " s, still running";
            break;
    }
    // The peak can be 0 MiB when the child ended before the first sample.
    text += " (peak " + megabytes(outcome.peakBytes) + ", " +
            std::to_string(static_cast<int>(outcome.realSeconds)) + " s)";
    if (!outcome.errors.empty()) {
        text += "; its standard error begins:\n" + outcome.errors;
    }
    return text;
}

}  // namespace test
