#include "app/autoplay/tap_targets.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/pointer_input.h"
#include "engine/ui/draw_order.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/raycast.h"
#include "engine/ui/toggle.h"

namespace app {

namespace {

constexpr float kHalfScreenWidth = 360;
constexpr float kHalfScreenHeight = 640;

bool OnScreen(engine::Vector2 point) {
    return std::fabs(point.x) <= kHalfScreenWidth && std::fabs(point.y) <= kHalfScreenHeight;
}

// The hit test of engine/ui/raycast.h over one draw order, so that a look at the screen sorts
// the objects, finds those that take the pointer and places them once rather than once a point.
// The tap itself goes through the engine's own test.
class HitTest {
  public:
    explicit HitTest(const engine::World& world) {
        const engine::DrawList order = engine::ClippedDrawOrder(world);
        for (auto it = order.objects.rbegin(); it != order.objects.rend(); ++it) {
            if (TakesPointer(*it->object)) {
                // What a viewport hides cannot be tapped: only the part inside its clip counts.
                engine::Rect rect = it->object->WorldRect();
                if (it->clip != engine::DrawList::kUnclipped) {
                    rect = rect.Intersection(order.clips[static_cast<std::size_t>(it->clip)]);
                }
                if (!rect.Empty()) {
                    _topFirst.push_back({it->object, rect, nullptr, false});
                }
            }
        }
    }

    engine::Selectable* SelectableAt(engine::Vector2 point) const {
        for (const Hit& hit : _topFirst) {
            if (hit.rect.Contains(point)) {
                if (!hit.targetKnown) {
                    hit.target = engine::ClickTargetOf(*hit.object);
                    hit.targetKnown = true;
                }
                return hit.target && hit.target->CanBeClicked() ? hit.target : nullptr;
            }
        }
        return nullptr;
    }

  private:
    struct Hit {
        engine::GameObject* object = nullptr;
        engine::Rect rect;
        // What a tap on it clicks, found when first needed.
        mutable engine::Selectable* target = nullptr;
        mutable bool targetKnown = false;
    };

    static bool TakesPointer(const engine::GameObject& object) {
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            const engine::Component& component = object.ComponentAt(i);
            if (const auto* graphic = dynamic_cast<const engine::Graphic*>(&component)) {
                if (graphic->RaycastTarget()) {
                    return true;
                }
            } else if (const auto* selectable =
                           dynamic_cast<const engine::Selectable*>(&component)) {
                if (selectable->Interactable()) {
                    return true;
                }
            }
        }
        return false;
    }

    // The objects that take the pointer, the one drawn last first.
    std::vector<Hit> _topFirst;
};

// The middle first, then points towards the corners: a badge or a hint over the middle of a
// button leaves the rest of it to the finger.
std::optional<engine::Vector2> ReachablePoint(const HitTest& hits,
                                              const engine::Selectable& selectable) {
    engine::Rect rect = selectable.Owner().WorldRect();
    if (const auto clip = engine::ClipOf(selectable.Owner())) {
        rect = rect.Intersection(*clip);
    }
    if (rect.width <= 0 || rect.height <= 0) {
        return std::nullopt;
    }
    static constexpr float kFractions[][2] = {
        {0.5f, 0.5f}, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.25f}, {0.5f, 0.75f}};
    for (const auto& [fx, fy] : kFractions) {
        const engine::Vector2 point{rect.x + rect.width * fx, rect.y + rect.height * fy};
        if (OnScreen(point) && hits.SelectableAt(point) == &selectable) {
            return point;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string PathOf(const engine::GameObject& object) {
    std::string path = object.Name();
    for (const engine::GameObject* at = object.Parent(); at; at = at->Parent()) {
        path = at->Name() + "/" + path;
    }
    return path;
}

std::vector<TapTarget> ListTapTargets(const engine::World& world) {
    std::vector<TapTarget> targets;
    const HitTest hits(world);
    for (engine::Selectable* selectable : world.FindObjectsOfType<engine::Selectable>()) {
        if (!selectable->CanBeClicked() || selectable->Owner().IsDestroyRequested()) {
            continue;
        }
        const auto point = ReachablePoint(hits, *selectable);
        if (!point) {
            continue;
        }
        TapTarget target;
        target.path = PathOf(selectable->Owner());
        target.point = *point;
        target.selectable = engine::Ref<engine::Selectable>(selectable);
        if (const auto* toggle = dynamic_cast<const engine::Toggle*>(selectable)) {
            target.kind = TargetKind::Toggle;
            target.isOn = toggle->IsOn();
        } else if (const auto* field = dynamic_cast<const engine::InputField*>(selectable)) {
            target.kind = TargetKind::InputField;
            target.text = field->GetText();
        }
        targets.push_back(std::move(target));
    }
    return targets;
}

bool Tap(const engine::World& world, engine::PointerInput& pointer, const TapTarget& target) {
    engine::Selectable* selectable = target.selectable.Get();
    if (!selectable || engine::SelectableAt(world, target.point) != selectable) {
        return false;
    }
    pointer.Click(target.point);
    return true;
}

}  // namespace app
