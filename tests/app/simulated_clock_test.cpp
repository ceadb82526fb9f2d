/*
 * Advances one simulated time and checks that the server's milliseconds and the game world's clock
 * both follow it. The two share a single SimulatedClock through a shared pointer, and only Advance
 * moves it, by seconds. The tests cover long sums of small steps, steps that must not turn time
 * back, and reads from other threads during the advance.
 */
#include "app/autoplay/simulated_clock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

constexpr std::int64_t kStartMs = 1'766'376'000'000;

std::int64_t DeviceMs(const engine::Clock& clock) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               clock.DeviceNow().time_since_epoch())
        .count();
}

}  // namespace

TEST(SimulatedClock, TheServerAndTheWorldReadTheSameTime) {
    auto time = std::make_shared<app::SimulatedClock>(kStartMs);
    const app::SimulatedWorldClock world(time);
    EXPECT_EQ(time->NowMs(), kStartMs);
    EXPECT_EQ(DeviceMs(world), kStartMs);
    EXPECT_EQ(world.MonotonicSeconds(), 0);

    // Two hours of 1/60 s frames, as a headless autoplay runs them.
    for (int frame = 0; frame < 2 * 3600 * 60; ++frame) {
        // 432,000 steps of 1/60 s add up to 7200 s. As 1/60 has no exact binary form, the sums are
        // compared with a tolerance.
        time->Advance(1.0 / 60);
    }
    EXPECT_NEAR(world.MonotonicSeconds(), 7200, 1e-3);
    EXPECT_NEAR(static_cast<double>(time->NowMs() - kStartMs), 7'200'000, 5);
    EXPECT_EQ(DeviceMs(world), time->NowMs());

    const std::int64_t before = time->NowMs();
    time->Advance(-5);
    time->Advance(0);
    EXPECT_EQ(time->NowMs(), before) << "time never goes back";
}

TEST(SimulatedClock, ServerThreadsReadItWhileTheGameAdvancesIt) {
    auto time = std::make_shared<app::SimulatedClock>(kStartMs);
    constexpr int kSteps = 200'000;
    std::atomic<bool> done = false;
    std::vector<std::thread> readers;
    std::atomic<int> wentBack = 0;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            std::int64_t last = time->NowMs();
            while (!done.load()) {
                const std::int64_t now = time->NowMs();
                if (now < last) {
                    ++wentBack;
                }
                last = now;
            }
        });
    }
    for (int i = 0; i < kSteps; ++i) {
        time->Advance(0.001);
    }
    // Set only after the last step, so the readers run until all the advancing is over.
    done = true;
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(wentBack.load(), 0);
    // 200,000 steps of 0.001 s are 200,000 ms, and none may be lost to rounding.
    EXPECT_EQ(time->NowMs(), kStartMs + kSteps);
}
