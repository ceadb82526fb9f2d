// A value from 0 to 1 shown by an optional fill image, whose FillAmount follows the value. It
// takes no pointer input: the game moves it, the player does not.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"

namespace engine {

class Slider : public Component {
  public:
    float Value() const { return _value; }
    /// Clamped to 0..1.
    void SetValue(float value);
    const Ref<Image>& Fill() const { return _fill; }
    void SetFill(Ref<Image> fill);

    void Reflect(FieldVisitor& fields) override;

  protected:
    void Awake() override { ShowValue(); }

  private:
    void ShowValue();

    float _value = 0;
    Ref<Image> _fill;
};

}  // namespace engine
