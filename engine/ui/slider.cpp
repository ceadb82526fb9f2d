/*
 * Clamps the value to its range and pushes it to the fill image whenever the value or the image is
 * set.
 */
#include "engine/ui/slider.h"

#include "engine/core/reflect.h"
#include "engine/ui/field_checks.h"

namespace engine {

void Slider::SetValue(float value) {
    _value = Clamp01(value);
    ShowValue();
}

void Slider::SetFill(Ref<Image> fill) {
    _fill = std::move(fill);
    ShowValue();
}

void Slider::Reflect(FieldVisitor& fields) {
    fields.Field("Value", _value);
    // The visitor may have changed the value, so its range is restored.
    _value = Clamp01(_value);
    fields.Field("Fill", _fill);
}

void Slider::ShowValue() {
    if (_fill) {
        _fill->SetFillAmount(_value);
    }
}

}  // namespace engine
