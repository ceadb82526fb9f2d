// A button: a click on it (see PointerInput) raises onClick while it is interactable.
#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable {
  public:
    Event<> onClick;

    void Reflect(FieldVisitor& fields) override { ReflectSelectable(fields); }

  protected:
    void OnClick() override { onClick.Invoke(); }
};

}  // namespace engine
