// Animation clip files (assets/animations/*.json) and the asset reference that loads them.
//
//     {
//       "name": "show",           optional: defaults to the file name without its extension
//       "length": 0.5,            optional: defaults to the time of the last key or event
//       "tracks": [
//         {"path": "Box", "property": "position",
//          "keys": [{"time": 0, "value": [0, -40]}, {"time": 0.5, "value": [0, 0, 0]}]},
//         {"path": "", "property": "alpha", "keys": [{"time": 0, "value": 0}]},
//         {"path": "Box/Glow", "property": "active", "keys": [{"time": 0.2, "value": true}]}
//       ],
//       "events": [{"time": 0.25, "method": "Emit"}]
//     }
//
// A position or scale value is 2 or 3 numbers (a missing z is 0 for a position, 1 for a scale),
// a rotation is degrees, an alpha a number from 0 to 1, an active value a boolean. Times are
// seconds from 0, in any order; an event may not lie beyond the length. Other keys are ignored.
// Anything else that is wrong is an error that names the place in the file; no input crashes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/animation/animation_clip.h"

namespace engine {

class AssetFolder;

/// Reads clip text into `out`; false with the reason (and `out` untouched) when it is malformed.
/// `defaultName` names a clip whose file gives no name.
bool ParseAnimationClip(std::string_view text, std::string_view defaultName, AnimationClipData& out,
                        std::string& error);

/// A clip named in scene data by its asset path.
struct AnimationClipAsset {
    static constexpr std::string_view kKind = "animation";

    std::string path;
    std::shared_ptr<const AnimationClipData> data;

    /// Reads and checks the file at `path`; on failure `data` is empty and `error` names the
    /// file and the fault.
    bool Load(const AssetFolder& assets, std::string& error);
};

}  // namespace engine
