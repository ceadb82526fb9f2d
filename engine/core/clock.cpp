/*
 * Reads the steady clock as fractional seconds, and advances a manual clock's monotonic and device
 * times by the same amount, refusing negative steps.
 */
#include "engine/core/clock.h"

#include "engine/core/check.h"

namespace engine {

double SystemClock::MonotonicSeconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void ManualClock::Advance(double seconds) {
    ENGINE_CHECK(seconds >= 0, "a clock cannot go back");
    _monotonic += seconds;
    _device += std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(seconds));
}

}  // namespace engine
