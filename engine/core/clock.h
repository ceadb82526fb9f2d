// The one source of time for a World. A frame's length comes from MonotonicSeconds; the device's
// local clock (what the player's phone shows, and may be set to anything) comes from DeviceNow.
// SystemClock reads the machine; ManualClock is moved by tests and the headless autoplay, so
// that hours of play run in seconds.
#pragma once

#include <chrono>

namespace engine {

using DeviceTime = std::chrono::system_clock::time_point;

class Clock {
  public:
    virtual ~Clock() = default;
    /// Seconds from an arbitrary start; never goes back.
    virtual double MonotonicSeconds() const = 0;
    /// The device's wall clock.
    virtual DeviceTime DeviceNow() const = 0;
};

class SystemClock final : public Clock {
  public:
    double MonotonicSeconds() const override;
    DeviceTime DeviceNow() const override { return std::chrono::system_clock::now(); }
};

class ManualClock final : public Clock {
  public:
    explicit ManualClock(DeviceTime deviceStart = DeviceTime{std::chrono::hours(24 * 365 * 56)})
        : _device(deviceStart) {}

    double MonotonicSeconds() const override { return _monotonic; }
    DeviceTime DeviceNow() const override { return _device; }

    /// Moves both clocks forward; the next frame is this much longer.
    void Advance(double seconds);
    /// Sets the device clock alone, as a player changing the phone's time would.
    void SetDeviceNow(DeviceTime now) { _device = now; }

  private:
    double _monotonic = 0;
    DeviceTime _device;
};

}  // namespace engine
