/*
 * Stacks the children in one downward pass, after an optional first pass that sums their heights
 * to size the group. Both passes skip the same children, so the fitted height matches the stack.
 */
#include "engine/ui/vertical_layout_group.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace engine {
namespace {

bool IsStacked(const GameObject& child) {
    return child.ActiveSelf() && !child.IsDestroyRequested();
}

float HeightOf(const GameObject& child) {
    return child.Transform().size.y * child.Transform().localScale.y;
}

}  // namespace

void VerticalLayoutGroup::Arrange() {
    GameObject& group = Owner();
    if (_fitHeight) {
        float height = _padding + _bottomPadding;
        int stacked = 0;
        for (std::size_t i = 0; i < group.ChildCount(); ++i) {
            if (const GameObject& child = group.Child(i); IsStacked(child)) {
                height += HeightOf(child);
                ++stacked;
            }
        }
        if (stacked > 1) {
            height += _spacing * static_cast<float>(stacked - 1);
        }
        // Negative spacing or padding could bring the sum below zero, so it stops at 0.
        group.Transform().size.y = height > 0 ? height : 0;
    }
    const RectTransform& frame = group.Transform();
    // Read after the fit, since the top edge depends on the new height. Height 100, pivot 1 and
    // padding 10 give -10.
    float top = (1 - frame.pivot.y) * frame.size.y - _padding;
    for (std::size_t i = 0; i < group.ChildCount(); ++i) {
        GameObject& child = group.Child(i);
        if (!IsStacked(child)) {
            continue;
        }
        RectTransform& place = child.Transform();
        const float height = HeightOf(child);
        // From top -10, a child 20 high with pivot 0.5 lands at -20; with spacing 5 the next top
        // is -35.
        place.localPosition.y = top - (1 - place.pivot.y) * height;
        top -= height + _spacing;
    }
}

void VerticalLayoutGroup::Reflect(FieldVisitor& fields) {
    fields.Field("Spacing", _spacing);
    fields.Field("Padding", _padding);
    fields.Field("Enabled", _enabled);
    fields.Field("FitHeight", _fitHeight);
    fields.Field("BottomPadding", _bottomPadding);
}

void VerticalLayoutGroup::LateUpdate() {
    if (_enabled) {
        Arrange();
    }
}

}  // namespace engine
