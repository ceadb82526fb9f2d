/*
 * Hands out time on a shared link: each reservation starts where the last one ended, under one
 * mutex.
 */
#include "app/netsim/link_pacer.h"

#include <algorithm>

namespace app {

void LinkPacer::SetRate(std::int64_t bytesPerSecond) {
    const std::lock_guard lock(_mutex);
    _rate = std::max<std::int64_t>(bytesPerSecond, 0);
}

std::int64_t LinkPacer::Rate() const {
    const std::lock_guard lock(_mutex);
    return _rate;
}

LinkPacer::Clock::time_point LinkPacer::Reserve(std::size_t bytes) {
    const std::lock_guard lock(_mutex);
    const Clock::time_point now = Clock::now();
    if (_rate <= 0) {
        return now;
    }
    const auto duration = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(bytes) / static_cast<double>(_rate)));
    // The maximum keeps idle time from being saved up as credit. At 100000 bytes per second on an
    // idle link, two reservations of 5000 at the same moment end 50 and 100 ms from it.
    _free = std::max(_free, now) + duration;
    return _free;
}

std::size_t LinkPacer::PieceBytes(std::size_t remaining) const {
    const std::lock_guard lock(_mutex);
    if (_rate <= 0) {
        return remaining;
    }
    // About twenty pieces a second, never smaller than a few hundred bytes.
    const auto piece = static_cast<std::size_t>(std::clamp<std::int64_t>(_rate / 20, 256, 16384));
    return std::min(piece, remaining);
}

}  // namespace app
