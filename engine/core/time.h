// Per-frame time of a World, read by components. Game time is scaled by TimeScale and is what
// timed sequences wait on; unscaled time follows the clock. Both are fixed during a frame.
#pragma once

#include <cstdint>

#include "engine/core/clock.h"

namespace engine {

class Time {
  public:
    explicit Time(const Clock& clock) : _clock(clock), _lastMonotonic(clock.MonotonicSeconds()) {}

    /// Scaled length of this frame, in seconds.
    float DeltaTime() const { return _deltaTime; }
    float UnscaledDeltaTime() const { return _unscaledDeltaTime; }
    /// Scaled seconds since the World started, as of the start of this frame.
    double GameTime() const { return _gameTime; }
    double UnscaledTime() const { return _unscaledTime; }
    float TimeScale() const { return _timeScale; }
    void SetTimeScale(float scale) { _timeScale = scale < 0 ? 0 : scale; }
    /// Frames begun so far; 0 before the first frame.
    std::uint64_t FrameCount() const { return _frameCount; }
    /// The device's local clock, read now (not fixed during a frame).
    DeviceTime DeviceNow() const { return _clock.DeviceNow(); }

    void BeginFrame();

  private:
    const Clock& _clock;
    double _lastMonotonic;
    double _gameTime = 0;
    double _unscaledTime = 0;
    float _deltaTime = 0;
    float _unscaledDeltaTime = 0;
    float _timeScale = 1;
    std::uint64_t _frameCount = 0;
};

}  // namespace engine
