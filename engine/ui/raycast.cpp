#include "engine/ui/raycast.h"

#include "engine/core/game_object.h"
#include "engine/ui/draw_order.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace engine {
namespace {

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

}  // namespace

GameObject* Raycast(const World& world, Vector2 point) {
    const std::vector<GameObject*> order = DrawOrder(world);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject& object = **it;
        if (TakesPointer(object) && object.WorldRect().Contains(point)) {
            return &object;
        }
    }
    return nullptr;
}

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
    return target && target->CanBeClicked() ? target : nullptr;
}

}  // namespace engine
