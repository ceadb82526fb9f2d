/*
 * Keeps the text within its content type and limit, and its label and placeholder in step with it.
 * Setters and typing build a whole new text and hand it to Replace, which stores it, refreshes the
 * display and then tells listeners, or does nothing if the text is the same. Reflect writes the
 * fields without events or display; Awake shows the result.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/ui/field_checks.h"

namespace engine {

void InputField::SetText(std::string_view text) {
    Replace(AppendFiltered({}, text, _contentType, Limit()));
}

void InputField::SetCharacterLimit(std::int32_t limit) {
    _characterLimit = std::max<std::int32_t>(limit, 0);
    // Filtered as Standard whatever the field's type, so a new limit does not apply the type's own
    // filter again.
    Replace(AppendFiltered({}, _text, ContentType::Standard, Limit()));
}

void InputField::SetContentType(ContentType type) {
    _contentType = type;
    Replace(AppendFiltered({}, _text, _contentType, Limit()));
}

void InputField::SetTextComponent(Ref<engine::Text> label) {
    _label = std::move(label);
    Show();
}

void InputField::SetPlaceholder(Ref<GameObject> placeholder) {
    _placeholder = std::move(placeholder);
    Show();
}

void InputField::Type(std::string_view typed) {
    Replace(AppendFiltered(_text, typed, _contentType, Limit()));
}

void InputField::DeleteBackward() {
    Replace(WithoutLastCodePoint(_text));
}

void InputField::EndEdit() {
    if (!_editing) {
        return;
    }
    // Cleared before the event, so a listener that calls EndEdit again raises nothing, and one
    // that calls BeginEdit stays in effect.
    _editing = false;
    const std::string text = _text;  // a listener may change the field
    onEndEdit.Invoke(text);
}

void InputField::Reflect(FieldVisitor& fields) {
    ReflectSelectable(fields);
    fields.Field("Text", _text);
    fields.Field("CharacterLimit", _characterLimit);
    // Must come before Limit() is used below: a negative value cast to an unsigned size would
    // become a huge limit.
    _characterLimit = std::max<std::int32_t>(_characterLimit, 0);
    EnumField(fields, "ContentType", _contentType, ContentType::Name, ContentType::Standard,
              GetLog());
    // Text from data obeys the same rules as typed text.
    _text = AppendFiltered({}, _text, _contentType, Limit());
    fields.Field("TextComponent", _label);
    fields.Field("Placeholder", _placeholder);
}

void InputField::Awake() {
    Selectable::Awake();
    Show();
}

void InputField::Replace(std::string text) {
    if (text == _text) {
        return;
    }
    _text = std::move(text);
    // Shown before the event, so listeners find the label and placeholder already up to date.
    Show();
    const std::string copy = _text;  // a listener may change the field
    onValueChanged.Invoke(copy);
}

void InputField::Show() {
    if (_label) {
        _label->SetValue(_text);
    }
    if (_placeholder) {
        _placeholder->SetActive(_text.empty());
    }
}

}  // namespace engine
