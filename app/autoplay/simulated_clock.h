// The time of an autoplay run: one count of simulated game time that the World (frame lengths
// and the device's clock) and the embedded server (Unix milliseconds) both read, so that the
// client and the server agree however fast the run goes. The game loop advances it by a frame's
// length; the server's threads read it at any moment, so the count is one atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/core/clock.h"
#include "server/server_clock.h"

namespace app {

class SimulatedClock final : public server::ServerClock {
  public:
    /// The device's and the server's clocks start at this Unix time.
    explicit SimulatedClock(std::int64_t startUnixMs) : _startMs(startUnixMs) {}
    /// Started at the machine's time now.
    static std::shared_ptr<SimulatedClock> StartingNow();

    /// Moves the time forward by `seconds` (negative amounts are ignored); one writer.
    void Advance(double seconds);
    /// Simulated seconds since the start.
    double ElapsedSeconds() const;
    /// The server's time: the start plus the simulated time, in whole milliseconds.
    std::int64_t NowMs() const override;
    /// The device's time, to the nanosecond.
    engine::DeviceTime DeviceNow() const;

  private:
    const std::int64_t _startMs;
    std::atomic<std::int64_t> _elapsedNs{0};
};

/// The World's view of a simulated clock (the World owns its Clock; the server shares the time).
class SimulatedWorldClock final : public engine::Clock {
  public:
    explicit SimulatedWorldClock(std::shared_ptr<const SimulatedClock> time)
        : _time(std::move(time)) {}

    double MonotonicSeconds() const override { return _time->ElapsedSeconds(); }
    engine::DeviceTime DeviceNow() const override { return _time->DeviceNow(); }

  private:
    std::shared_ptr<const SimulatedClock> _time;
};

}  // namespace app
