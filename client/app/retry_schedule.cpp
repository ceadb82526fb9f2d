#include "client/app/retry_schedule.h"

#include <algorithm>
#include <cmath>

namespace {

// A grown wait is drawn between these shares of its nominal length. The nominal length stops
// growing where its longest draw would pass the cap, so no draw is held at the cap itself.
constexpr float kShortestShare = 0.8f;
constexpr float kLongestShare = 1.2f;

}  // namespace

float RetrySchedule::NextWait(bool reachedServer, std::mt19937& random) {
    if (!reachedServer) {
        std::uniform_real_distribution<float> spread(0, kOfflineSpreadSeconds);
        return kFirstWaitSeconds + spread(random);
    }
    ++_serverFailures;
    if (_serverFailures <= kPlainRetries) {
        return kFirstWaitSeconds;
    }
    const int doublings = std::min(_serverFailures - kPlainRetries, 8);
    const float nominal = std::min(kFirstWaitSeconds * std::ldexp(1.0f, doublings),
                                   kLongestWaitSeconds / kLongestShare);
    std::uniform_real_distribution<float> share(kShortestShare, kLongestShare);
    return std::min(nominal * share(random), kLongestWaitSeconds);
}
