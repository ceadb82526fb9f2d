// Base of the widgets a click reaches (buttons, toggles, input fields). Each is hit through its
// own object's rectangle while it is interactable and active in the hierarchy; pictures and
// labels inside its object's subtree count as part of it (see raycast.h). While it is not
// interactable, its optional target image is drawn with a dimming tint.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"

namespace engine {

class Selectable : public Component {
  public:
    static constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable);
    /// The image dimmed while not interactable; may be empty.
    const Ref<Image>& Target() const { return _target; }
    void SetTarget(Ref<Image> target);

    /// Whether a click may reach it now: interactable and active in the hierarchy.
    bool CanBeClicked() const;
    /// A press and release over it (PointerInput calls this); does nothing unless CanBeClicked.
    void Click();

  protected:
    Selectable() = default;

    void Awake() override { ApplyTint(); }
    /// What a click does.
    virtual void OnClick() = 0;
    /// Lists "Interactable" and "Target", for the derived types' Reflect.
    void ReflectSelectable(FieldVisitor& fields);

  private:
    void ApplyTint();

    bool _interactable = true;
    Ref<Image> _target;
};

}  // namespace engine
