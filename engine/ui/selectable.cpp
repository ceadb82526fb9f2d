/*
 * Keeps the target image's tint in step with the interactable flag, and passes a click on to the
 * derived type's OnClick only while the widget can take one.
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace engine {

void Selectable::SetInteractable(bool interactable) {
    _interactable = interactable;
    ApplyTint();
}

void Selectable::SetTarget(Ref<Image> target) {
    // The image being let go gets its plain tint back, or it would stay dimmed.
    if (_target && _target != target.Get()) {
        _target->SetTint(Color{});
    }
    _target = std::move(target);
    ApplyTint();
}

bool Selectable::CanBeClicked() const {
    return _interactable && IsAlive() && Owner().ActiveInHierarchy();
}

void Selectable::Click() {
    if (CanBeClicked()) {
        OnClick();
    }
}

void Selectable::ReflectSelectable(FieldVisitor& fields) {
    fields.Field("Interactable", _interactable);
    fields.Field("Target", _target);
}

void Selectable::ApplyTint() {
    if (_target) {
        _target->SetTint(_interactable ? Color{} : kDisabledTint);
    }
}

}  // namespace engine
