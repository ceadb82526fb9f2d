#include "engine/ui/scroll_view.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace engine {

// Placeholder until the scroll behaviour lands: the fields load, the content stays put.
float ScrollView::NormalizedPosition() const {
    return 0;
}

void ScrollView::SetNormalizedPosition(float) {}

bool ScrollView::IsMoving() const {
    return false;
}

void ScrollView::BeginDrag(Vector2) {}
void ScrollView::Drag(Vector2) {}
void ScrollView::EndDrag(Vector2) {}
void ScrollView::Wheel(float) {}

void ScrollView::Reflect(FieldVisitor& fields) {
    fields.Field("Content", Content);
    fields.Field("Vertical", Vertical);
    fields.Field("Horizontal", Horizontal);
    fields.Field("Inertia", Inertia);
    fields.Field("DecelerationRate", DecelerationRate);
    fields.Field("Elasticity", Elasticity);
    fields.Field("ScrollSensitivity", ScrollSensitivity);
    fields.Field("ScrollBar", ScrollBar);
}

void ScrollView::LateUpdate() {}

}  // namespace engine
