// An on/off switch: a click flips it while it is interactable. A change of state, by click or by
// SetIsOn, raises onValueChanged with the new state; the optional checkmark object is shown
// exactly while the toggle is on.
#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Toggle : public Selectable {
  public:
    Event<bool> onValueChanged;

    bool IsOn() const { return _isOn; }
    /// Raises onValueChanged when the state changes.
    void SetIsOn(bool isOn);
    void SetIsOnWithoutNotify(bool isOn);
    const Ref<GameObject>& Checkmark() const { return _checkmark; }
    void SetCheckmark(Ref<GameObject> checkmark);

    void Reflect(FieldVisitor& fields) override;

  protected:
    void Awake() override;
    void OnClick() override { SetIsOn(!_isOn); }

  private:
    void ShowCheckmark();

    bool _isOn = false;
    Ref<GameObject> _checkmark;
};

}  // namespace engine
