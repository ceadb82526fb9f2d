// Frames until a condition holds, for a test whose game waits on a server over real HTTP. A
// call's time limit counts frame time while the server answers in real time, so frames that are
// cheaper than the answer would use the limit up on a slow or busy machine: while a call is out,
// the wait's frames keep at or behind real time (the wait sleeps until a transfer stirs instead).
// With no call out, frames run as fast as they go, so timers of game time pass at full speed.
// A game whose server counts the machine's time (a server process of its own) steps in real time
// instead, call or no call. The real-time ceiling only catches a hang.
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

/// Calls `step(frame)` with frames of the real time gone since the last one (never more than
/// `longestFrame`) until `condition` holds, so that game time keeps with real time whether a
/// call is out or not: for a game whose server counts the machine's time, where frames that ran
/// ahead would also run the game's own timers ahead of that server. Between frames it waits for
/// a transfer to stir, or sleeps. False when `ceiling` passed first.
inline bool StepInRealTimeUntil(engine::HttpClient& http, const std::function<void(double)>& step,
                                const std::function<bool()>& condition,
                                std::chrono::milliseconds ceiling = kHangCeiling,
                                double longestFrame = 1.0 / 60) {
    constexpr double kShortestFrame = 0.001;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + ceiling;
    const auto owed = [&](double stepped) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() -
               stepped;
    };
    double stepped = 0;
    while (!condition() && std::chrono::steady_clock::now() < end) {
        if (const double wait = kShortestFrame - owed(stepped); wait > 0) {
            if (http.InFlightCount() > 0) {
                http.WaitForActivity(wait);
            } else {
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            }
        }
        // Woken early by a transfer, the frame is shorter than a millisecond, never longer than
        // what is owed.
        const double frame = std::clamp(owed(stepped), 0.0, longestFrame);
        step(frame);
        stepped += frame;
    }
    return condition();
}

}  // namespace test
