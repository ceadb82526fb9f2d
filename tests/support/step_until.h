// Frames until a condition holds, for a test whose game waits on a server over real HTTP. A
// call's time limit counts frame time while the server answers in real time, so frames that are
// cheaper than the answer would use the limit up on a slow or busy machine: while a call is out,
// the wait's frames keep at or behind real time (the wait sleeps until a transfer stirs instead).
// With no call out, frames run as fast as they go, so timers of game time pass at full speed.
// The real-time ceiling only catches a hang.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/http/http_client.h"

namespace test {

inline constexpr std::chrono::seconds kHangCeiling{60};

/// Calls `step(frame)` until `condition` holds, paced as above; false when `ceiling` passed
/// first. A frame of 0 never gets ahead of real time.
inline bool StepUntilPaced(engine::HttpClient& http, const std::function<void(double)>& step,
                           const std::function<bool()>& condition, double frame = 0.001,
                           std::chrono::milliseconds ceiling = kHangCeiling) {
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + ceiling;
    double stepped = 0;
    while (!condition() && std::chrono::steady_clock::now() < end) {
        const double real =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (frame > 0 && http.InFlightCount() > 0 && stepped >= real) {
            http.WaitForActivity(std::min(stepped - real + frame, 0.005));
        }
        step(frame);
        stepped += frame;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return condition();
}

}  // namespace test
