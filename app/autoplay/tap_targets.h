// What a finger could tap on the screen now: every button, toggle and input field that is
// active, interactable, on the 720 x 1280 screen and not covered, found in the live object tree
// and checked through the same hit test a real tap goes through (engine/ui/raycast.h). A target
// is tapped at its middle, or at another inner point when only the middle is covered. Tapping
// checks the point once more with the engine's hit test and goes through PointerInput, exactly
// as a finger's press and release.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/selectable.h"

namespace engine {
class GameObject;
class PointerInput;
class World;
}  // namespace engine

namespace app {

enum class TargetKind { Button, Toggle, InputField };

struct TapTarget {
    /// From the root object's name: "MainPage/actions/collect".
    std::string path;
    TargetKind kind = TargetKind::Button;
    /// Where a tap reaches it, in logical screen units.
    engine::Vector2 point;
    /// A toggle's state.
    bool isOn = false;
    /// An input field's text.
    std::string text;
    engine::Ref<engine::Selectable> selectable;
};

/// The object's names from its root down, joined by "/".
std::string PathOf(const engine::GameObject& object);

/// Every target a tap reaches now, in the order of the world's components (creation order).
std::vector<TapTarget> ListTapTargets(const engine::World& world);

/// Taps the target where it was found, if a tap there still reaches it; false otherwise.
bool Tap(const engine::World& world, engine::PointerInput& pointer, const TapTarget& target);

}  // namespace app
