// Stacks the active children of its object from the top edge of its rectangle down: the first
// child's top edge sits Padding below the group's top edge, and each next child's top edge
// Spacing below the previous one's bottom edge (heights are size times scale). Only the vertical
// positions are set; each child keeps its x. While Enabled it does this every frame, after all
// Update steps (LateUpdate), so children added or resized in a frame are in place when drawn;
// switched off, it leaves the children where they are. Children already asked to be destroyed
// are left out.
#pragma once

#include "engine/core/component.h"

namespace engine {

class VerticalLayoutGroup : public Component {
  public:
    float Spacing() const { return _spacing; }
    void SetSpacing(float spacing) { _spacing = spacing; }
    /// The gap above the first child.
    float Padding() const { return _padding; }
    void SetPadding(float padding) { _padding = padding; }
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled) { _enabled = enabled; }

    /// Places the children now, whether enabled or not.
    void Arrange();

    void Reflect(FieldVisitor& fields) override;

  protected:
    void LateUpdate() override;

  private:
    float _spacing = 0;
    float _padding = 0;
    bool _enabled = true;
};

}  // namespace engine
