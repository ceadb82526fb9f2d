// CanvasGroup: one alpha for a whole branch of the tree. Its Alpha (0 to 1) multiplies the alpha
// of everything drawn on its object and below it; the renderer takes the product of every group
// on the way up (HierarchyAlpha). Animation alpha tracks write Alpha, adding a group when the
// target has none.
#pragma once

#include "engine/core/component.h"

namespace engine {

class GameObject;

class CanvasGroup final : public Component {
  public:
    /// 0 is invisible, 1 leaves what is drawn below unchanged; values outside are clamped.
    float Alpha = 1;

    void Reflect(FieldVisitor& fields) override;
};

/// The alpha the object is drawn with: the product of the groups on it and on all its parents.
float HierarchyAlpha(const GameObject& object);

}  // namespace engine
