// The game as a process: the time from starting `idletower` to its first drawn frame of the start
// page (headless, the built-in server starting, one frame drawn offscreen; a device that started
// before, so its data folder and pictures are there), and the
// peak memory of a two-hour headless autoplay, each beside a program that links the same
// libraries and exits (bench/anchors/exit_anchor.cpp), and the peak of that autoplay with every
// avatar a picture bomb, beside the plain autoplay's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/scratch_folder.h"

namespace {

using Outcome = bench::ChildOutcome;
using bench::RunChild;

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
    const Outcome first = RunChild(start, marker);
    if (!first.ok || first.markerSeconds < 0) {
        state.SkipWithError("idletower did not draw a frame and quit cleanly");
        return;
    }
    for (auto _ : state) {
        const Outcome run = RunChild(start, marker);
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
        const Outcome run = RunChild({IDLETOWER_ANCHOR_EXE});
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
        const Outcome run = RunChild({IDLETOWER_GAME_EXE, "--autoplay", "2h", "--data-dir",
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

// The same autoplay with every avatar a picture bomb (a PNG of 20,000 x 20,000 pixels, through
// the fault layer in front of the built-in server). A client that decodes it whole reaches
// gigabytes, so the run has an address-space ceiling of 4 GB: past it the run fails, and the
// figure is missing rather than the machine.
void BM_AutoplayAvatarBombsPeakMemory(benchmark::State& state) {
    bench::ScratchFolder data;
    for (auto _ : state) {
        const Outcome run =
            RunChild({"prlimit", "--as=4000000000", "--", IDLETOWER_GAME_EXE, "--autoplay", "2h",
                      "--avatar-bombs", "--data-dir", (data.Path() / "game").string()});
        if (!run.ok) {
            state.SkipWithError("the autoplay with avatar bombs did not finish cleanly");
            break;
        }
        state.SetIterationTime(static_cast<double>(run.peakKiB) * 1e-9);
        state.counters["peak_kib"] = static_cast<double>(run.peakKiB);
        // "avatars replaced: 12": the bombs reached the client.
        if (const auto bombs = NumberAfter(run.output, "avatars replaced: ")) {
            state.counters["bombs"] = *bombs;
        }
    }
}
BENCHMARK(BM_AutoplayAvatarBombsPeakMemory)
    ->Name("Process/AutoplayAvatarBombsPeakKiB")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kNanosecond);

void BM_AnchorPeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        const Outcome run = RunChild({IDLETOWER_ANCHOR_EXE});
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
