// Where the server reads the time: Unix time in ms. The system clock in a real run; tests use
// the manual clock and move it, across midnight or past a session's life, without waiting.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace server {

class ServerClock {
  public:
    virtual ~ServerClock() = default;
    virtual std::int64_t NowMs() const = 0;
};

class SystemServerClock final : public ServerClock {
  public:
    std::int64_t NowMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

/// Runs `speed` times real time from the machine's time at its making: a server that plays
/// along with clients whose game time runs that much faster (soak runs, tests).
class PacedServerClock final : public ServerClock {
  public:
    explicit PacedServerClock(double speed)
        : _speed(speed), _startMs(SystemServerClock().NowMs()) {}

    std::int64_t NowMs() const override {
        const std::chrono::duration<double, std::milli> real =
            std::chrono::steady_clock::now() - _realStart;
        return _startMs + static_cast<std::int64_t>(real.count() * _speed);
    }

  private:
    const double _speed;
    const std::int64_t _startMs;
    const std::chrono::steady_clock::time_point _realStart = std::chrono::steady_clock::now();
};

/// Safe to move from a test thread while the server's threads read it.
class ManualServerClock final : public ServerClock {
  public:
    explicit ManualServerClock(std::int64_t startMs) : _now(startMs) {}
    std::int64_t NowMs() const override { return _now.load(); }
    void Advance(std::int64_t ms) { _now += ms; }
    void Set(std::int64_t ms) { _now = ms; }

  private:
    std::atomic<std::int64_t> _now;
};

}  // namespace server
