// An animation clip as loaded from its file: a name, a length in seconds, tracks that each move
// one property of one object through timed keys, and events that call a method by name at a
// moment of the clip. Keys and events are sorted by time (ties keep file order), every track has
// at least one key, and every event lies within the clip's length; the reader guarantees this.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class AnimatedProperty {
    Position,  // local position, Vector3
    Scale,     // local scale, Vector3
    Rotation,  // local rotation in degrees, in x
    Alpha,     // the target's CanvasGroup alpha, in x
    Active,    // the target's active flag, x != 0; steps instead of blending
};

struct AnimationKey {
    float time = 0;
    /// Scalar properties use x alone.
    Vector3 value;
};

struct AnimationTrack {
    /// Child names from the animated object, separated by "/"; empty for the object itself.
    std::string path;
    AnimatedProperty property = AnimatedProperty::Position;
    std::vector<AnimationKey> keys;
};

struct AnimationEvent {
    float time = 0;
    std::string method;
};

struct AnimationClipData {
    std::string name;
    float length = 0;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;
};

/// The track's value at `time`: blended linearly between the keys around it (the active flag
/// takes the last key at or before it), held at the first and last key outside them.
Vector3 SampleTrack(const AnimationTrack& track, float time);

}  // namespace engine
