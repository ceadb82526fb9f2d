// Keeps its object alive across scene loads.
#pragma once

#include "engine/core/component.h"

class DontDestroy : public engine::Component {
  protected:
    void Awake() override;
};
