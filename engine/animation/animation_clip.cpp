#include "engine/animation/animation_clip.h"

#include <algorithm>

namespace engine {

Vector3 SampleTrack(const AnimationTrack& track, float time) {
    const auto& keys = track.keys;
    if (keys.empty()) {
        return {};
    }
    // The first key later than `time`; the key before it is the one in force.
    const auto later =
        std::upper_bound(keys.begin(), keys.end(), time,
                         [](float at, const AnimationKey& key) { return at < key.time; });
    if (later == keys.begin()) {
        return keys.front().value;
    }
    const AnimationKey& from = *(later - 1);
    if (later == keys.end() || track.property == AnimatedProperty::Active) {
        return from.value;
    }
    const AnimationKey& to = *later;
    const float t = (time - from.time) / (to.time - from.time);
    return from.value + (to.value - from.value) * t;
}

}  // namespace engine
