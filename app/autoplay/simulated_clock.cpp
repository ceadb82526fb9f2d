/*
 * Keeps simulated time as whole nanoseconds on top of a fixed start in milliseconds, and derives
 * the readings from that one count.
 */
#include "app/autoplay/simulated_clock.h"

#include <chrono>
#include <cmath>

namespace app {

std::shared_ptr<SimulatedClock> SimulatedClock::StartingNow() {
    using namespace std::chrono;
    return std::make_shared<SimulatedClock>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void SimulatedClock::Advance(double seconds) {
    // Written as a negation so that NaN is turned away too.
    if (!(seconds > 0)) {
        return;
    }
    _elapsedNs.fetch_add(std::llround(seconds * 1e9));
}

double SimulatedClock::ElapsedSeconds() const {
    return static_cast<double>(_elapsedNs.load()) / 1e9;
}

std::int64_t SimulatedClock::NowMs() const {
    // Integer division drops the unfinished millisecond: 1,999,999 ns counts as 1 ms.
    return _startMs + _elapsedNs.load() / 1'000'000;
}

engine::DeviceTime SimulatedClock::DeviceNow() const {
    using namespace std::chrono;
    const auto sinceEpoch = milliseconds(_startMs) + nanoseconds(_elapsedNs.load());
    return engine::DeviceTime(duration_cast<system_clock::duration>(sinceEpoch));
}

}  // namespace app
