/*
 * Finds what a pointer lands on by walking the clipped draw list from its end, so what is drawn on
 * top is met first. The hit object then leads up through its parents to the Selectable or the
 * scroll views concerned. Nothing is kept between calls: each query builds its draw list anew.
 */
#include "engine/ui/raycast.h"

#include "engine/core/game_object.h"
#include "engine/ui/draw_order.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"

namespace engine {
namespace {

// One willing component is enough. A Graphic with its raycast target off does not rule the object
// out, as a Selectable beside it may still accept.
bool TakesPointer(const GameObject& object) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        const Component& component = object.ComponentAt(i);
        if (const auto* graphic = dynamic_cast<const Graphic*>(&component)) {
            if (graphic->RaycastTarget()) {
                return true;
            }
        } else if (const auto* selectable = dynamic_cast<const Selectable*>(&component)) {
            if (selectable->Interactable()) {
                return true;
            }
        }
    }
    return false;
}

// The last drawn object of the list at `point` (inside its clip) for which `wanted` holds.
template <class Wanted>
GameObject* LastAt(const DrawList& list, Vector2 point, Wanted wanted) {
    for (auto it = list.objects.rbegin(); it != list.objects.rend(); ++it) {
        GameObject& object = *it->object;
        if (wanted(object) && list.Shows(*it, point) && object.WorldRect().Contains(point)) {
            return &object;
        }
    }
    return nullptr;
}

}  // namespace

GameObject* Raycast(const World& world, Vector2 point) {
    return LastAt(ClippedDrawOrder(world), point, TakesPointer);
}

// Takes the nearest Selectable even when it is not interactable; whether it can be clicked is the
// caller's question.
Selectable* ClickTargetOf(const GameObject& object) {
    for (const GameObject* at = &object; at; at = at->Parent()) {
        if (auto* selectable = at->GetComponent<Selectable>()) {
            return selectable;
        }
    }
    return nullptr;
}

Selectable* SelectableAt(const World& world, Vector2 point) {
    GameObject* hit = Raycast(world, point);
    Selectable* target = hit ? ClickTargetOf(*hit) : nullptr;
    // The search does not go on upwards from a target that cannot be clicked: a disabled button
    // whose picture is hit inside a clickable row gives null, not the row.
    return target && target->CanBeClicked() ? target : nullptr;
}

std::vector<ScrollView*> ScrollViewsAt(const World& world, Vector2 point) {
    const DrawList list = ClippedDrawOrder(world);
    GameObject* at = LastAt(list, point, TakesPointer);
    if (!at) {
        // Reached only when nothing at the point takes the pointer, such as a gap between rows; a
        // hit outside every scroll view gives an empty list instead.
        at = LastAt(list, point, [](const GameObject& object) {
            return object.GetComponent<ScrollView>() != nullptr;
        });
    }
    std::vector<ScrollView*> views;
    // Starts at the hit object itself and climbs, which puts inner views before outer ones.
    for (GameObject* up = at; up; up = up->Parent()) {
        if (auto* view = up->GetComponent<ScrollView>()) {
            views.push_back(view);
        }
    }
    return views;
}

}  // namespace engine
