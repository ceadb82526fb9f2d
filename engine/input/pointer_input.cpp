#include "engine/input/pointer_input.h"

#include "engine/core/game_object.h"
#include "engine/ui/raycast.h"

namespace engine {

void PointerInput::Press(Vector2 point) {
    DropStaleFocus();
    Selectable* target = SelectableAt(_world, point);
    _pressed = Ref<Selectable>(target);
    _pressing = true;
    if (_focused && _focused != dynamic_cast<InputField*>(target)) {
        Unfocus();
    }
}

void PointerInput::Release(Vector2 point) {
    if (!_pressing) {
        return;
    }
    _pressing = false;
    Selectable* pressed = _pressed.Get();
    _pressed.Reset();
    Selectable* target = SelectableAt(_world, point);
    if (!target || target != pressed) {
        return;
    }
    if (auto* field = dynamic_cast<InputField*>(target)) {
        Focus(*field);
    } else {
        target->Click();
    }
}

void PointerInput::Click(Vector2 point) {
    Press(point);
    Release(point);
}

void PointerInput::TypeText(std::string_view text) {
    DropStaleFocus();
    if (InputField* field = FocusedField()) {
        field->Type(text);
    }
}

void PointerInput::Backspace() {
    DropStaleFocus();
    if (InputField* field = FocusedField()) {
        field->DeleteBackward();
    }
}

void PointerInput::Submit() {
    DropStaleFocus();
    Unfocus();
}

const InputField* PointerInput::Focused() const {
    return FocusedField();
}

InputField* PointerInput::FocusedField() const {
    InputField* field = _focused.Get();
    return field && field->CanBeClicked() ? field : nullptr;
}

void PointerInput::DropStaleFocus() {
    if (_focused && !FocusedField()) {
        Unfocus();
    }
}

void PointerInput::Focus(InputField& field) {
    if (_focused == &field) {
        return;
    }
    Unfocus();
    _focused = Ref<InputField>(&field);
    field.BeginEdit();
}

void PointerInput::Unfocus() {
    InputField* field = _focused.Get();
    _focused.Reset();
    if (field) {
        field->EndEdit();
    }
}

}  // namespace engine
