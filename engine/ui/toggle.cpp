/*
 * Stores the switch's state and shows or hides the checkmark to match, with one setter that
 * notifies listeners and one that does not.
 */
#include "engine/ui/toggle.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace engine {

void Toggle::SetIsOn(bool isOn) {
    if (isOn == _isOn) {
        return;
    }
    // State and checkmark change before the event, so a listener reads the new state, and one that
    // sets it again returns early.
    SetIsOnWithoutNotify(isOn);
    onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool isOn) {
    _isOn = isOn;
    ShowCheckmark();
}

void Toggle::SetCheckmark(Ref<GameObject> checkmark) {
    _checkmark = std::move(checkmark);
    ShowCheckmark();
}

void Toggle::Reflect(FieldVisitor& fields) {
    ReflectSelectable(fields);
    fields.Field("IsOn", _isOn);
    fields.Field("Checkmark", _checkmark);
}

void Toggle::Awake() {
    Selectable::Awake();
    ShowCheckmark();
}

void Toggle::ShowCheckmark() {
    if (_checkmark) {
        _checkmark->SetActive(_isOn);
    }
}

}  // namespace engine
