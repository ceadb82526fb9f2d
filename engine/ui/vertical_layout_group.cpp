#include "engine/ui/vertical_layout_group.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace engine {

void VerticalLayoutGroup::Arrange() {
    const GameObject& group = Owner();
    const RectTransform& frame = group.Transform();
    float top = (1 - frame.pivot.y) * frame.size.y - _padding;
    for (std::size_t i = 0; i < group.ChildCount(); ++i) {
        GameObject& child = group.Child(i);
        if (!child.ActiveSelf() || child.IsDestroyRequested()) {
            continue;
        }
        RectTransform& place = child.Transform();
        const float height = place.size.y * place.localScale.y;
        place.localPosition.y = top - (1 - place.pivot.y) * height;
        top -= height + _spacing;
    }
}

void VerticalLayoutGroup::Reflect(FieldVisitor& fields) {
    fields.Field("Spacing", _spacing);
    fields.Field("Padding", _padding);
    fields.Field("Enabled", _enabled);
}

void VerticalLayoutGroup::LateUpdate() {
    if (_enabled) {
        Arrange();
    }
}

}  // namespace engine
