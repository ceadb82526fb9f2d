// The game as a process: the time from starting `idletower` to its first drawn frame of the start
// page (headless, the built-in server starting, one frame drawn offscreen; a device that started
// before, so its data folder and pictures are there), and the
// peak memory of a two-hour headless autoplay, each beside a program that links the same
// libraries and exits (bench/anchors/exit_anchor.cpp).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "bench/scratch_folder.h"

namespace {

struct Outcome {
    bool ok = false;
    double seconds = 0;
    long peakKiB = 0;
    /// When the marker first appeared in the program's output; negative if never.
    double markerSeconds = -1;
    /// What the program wrote, its error output mixed in.
    std::string output;
};

// Runs the program with its arguments, reading what it writes; its wall time, peak resident
// size, output and when `marker` (if any) first appeared in it.
Outcome RunProcess(const std::vector<std::string>& command, const std::string& marker = {}) {
    int pipeEnds[2] = {-1, -1};
    if (::pipe(pipeEnds) != 0) {
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& part : command) {
            argv.push_back(const_cast<char*>(part.c_str()));
        }
        argv.push_back(nullptr);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    Outcome outcome;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        outcome.output.append(buffer, static_cast<std::size_t>(got));
        if (!marker.empty() && outcome.markerSeconds < 0 &&
            outcome.output.find(marker) != std::string::npos) {
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            outcome.markerSeconds = took.count();
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) {
        return {};
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    outcome.seconds = took.count();
    outcome.peakKiB = usage.ru_maxrss;
    return outcome;
}

// The number written after `before` in `text`, if any.
std::optional<double> NumberAfter(const std::string& text, const std::string& before) {
    const std::size_t at = text.find(before);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    const char* first = text.c_str() + at + before.size();
    const double value = std::strtod(first, &end);
    return end == first ? std::nullopt : std::optional<double>(value);
}

void BM_StartToFirstFrame(benchmark::State& state) {
    bench::ScratchFolder data;
    // A development run says when its first frame is drawn; the screenshot makes a headless run
    // draw, and is written (as a quick BMP) only as it quits.
    const std::vector<std::string> start = {IDLETOWER_GAME_EXE,
                                            "--headless",
                                            "--dev",
                                            "--run-for",
                                            "0.001s",
                                            "--screenshot",
                                            (data.Path() / "first.bmp").string(),
                                            "--data-dir",
                                            (data.Path() / "game").string()};
    const std::string marker = "first frame drawn";
    // The first start of a device makes its data folder and its pictures; the figure is a
    // start like every later one.
    const Outcome first = RunProcess(start, marker);
    if (!first.ok || first.markerSeconds < 0) {
        state.SkipWithError("idletower did not draw a frame and quit cleanly");
        return;
    }
    for (auto _ : state) {
        const Outcome run = RunProcess(start, marker);
        if (!run.ok || run.markerSeconds < 0) {
            state.SkipWithError("idletower did not draw a frame and quit cleanly");
            break;
        }
        state.SetIterationTime(run.markerSeconds);
    }
    state.counters["first_start_ms"] = first.markerSeconds * 1000;
}
BENCHMARK(BM_StartToFirstFrame)
    ->Name("Process/StartToFirstFrame")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_AnchorExit(benchmark::State& state) {
    for (auto _ : state) {
        const Outcome run = RunProcess({IDLETOWER_ANCHOR_EXE});
        if (!run.ok) {
            state.SkipWithError("the anchor program failed");
            break;
        }
        state.SetIterationTime(run.seconds);
        state.counters["peak_kib"] = static_cast<double>(run.peakKiB);
    }
}
BENCHMARK(BM_AnchorExit)
    ->Name("Process/AnchorExit")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The peak resident size, in KiB, is reported as the "time" so that the figure table can set it
// beside the anchor's; one iteration is one whole run.
void BM_AutoplayPeakMemory(benchmark::State& state) {
    bench::ScratchFolder data;
    for (auto _ : state) {
        const Outcome run = RunProcess({IDLETOWER_GAME_EXE, "--autoplay", "2h", "--data-dir",
                                        (data.Path() / "game").string()});
        if (!run.ok) {
            state.SkipWithError("the autoplay did not finish cleanly");
            break;
        }
        state.SetIterationTime(static_cast<double>(run.peakKiB) * 1e-9);
        state.counters["peak_kib"] = static_cast<double>(run.peakKiB);
        state.counters["run_s"] = run.seconds;
        // "autoplay: 7200 s of game time in 5.1 s of real time"
        const auto game = NumberAfter(run.output, "autoplay: ");
        const auto real = NumberAfter(run.output, "s of game time in ");
        if (game && real && *game > 0) {
            state.counters["s_per_hour"] = *real / *game * 3600;
        }
        // "memory: peak 35.8 MiB at 1h, 35.9 MiB at the end"
        static const std::regex kMemory(
            R"(memory: peak ([0-9.]+) MiB at [^,]*, ([0-9.]+) MiB at the end)");
        std::smatch memory;
        if (std::regex_search(run.output, memory, kMemory)) {
            state.counters["growth_kib"] =
                (std::stod(memory[2].str()) - std::stod(memory[1].str())) * 1024;
        }
    }
}
BENCHMARK(BM_AutoplayPeakMemory)
    ->Name("Process/AutoplayPeakKiB")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kNanosecond);

void BM_AnchorPeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        const Outcome run = RunProcess({IDLETOWER_ANCHOR_EXE});
        if (!run.ok) {
            state.SkipWithError("the anchor program failed");
            break;
        }
        state.SetIterationTime(static_cast<double>(run.peakKiB) * 1e-9);
    }
}
BENCHMARK(BM_AnchorPeakMemory)
    ->Name("Process/AnchorPeakKiB")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kNanosecond);

}  // namespace
