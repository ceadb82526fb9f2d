// The bandwidth cap of one direction of the simulated link: every connection's bytes of that
// direction share it, as a phone's radio is shared by its connections. Thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace app {

class LinkPacer {
  public:
    using Clock = std::chrono::steady_clock;

    /// Bytes per second; 0: no cap.
    void SetRate(std::int64_t bytesPerSecond);
    std::int64_t Rate() const;
    /// Takes the link for `bytes` after what was taken before: the moment they are through,
    /// before which they must not be sent. Now when there is no cap.
    Clock::time_point Reserve(std::size_t bytes);
    /// A piece of a transfer small enough that the cap is kept smoothly (whole when no cap).
    std::size_t PieceBytes(std::size_t remaining) const;

  private:
    mutable std::mutex _mutex;
    std::int64_t _rate = 0;
    Clock::time_point _free{};
};

}  // namespace app
