// Stacks the active children of its object from the top edge of its rectangle down: the first
// child's top edge sits Padding below the group's top edge, and each next child's top edge
// Spacing below the previous one's bottom edge (heights are size times scale). Only the vertical
// positions are set; each child keeps its x. With FitHeight, the group first sets its own height
// to what the children take: Padding, their heights, the Spacing between them and BottomPadding;
// its pivot stays where it is, so a list that should grow downwards (the content of a scroll
// view) has its pivot at its top edge. While Enabled it does this every frame, after all Update
// steps (LateUpdate), so children added or resized in a frame are in place when drawn; switched
// off, it leaves the children (and its height) where they are. Children already asked to be
// destroyed are left out.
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
    /// The gap below the last child, when the group fits its height to them.
    float BottomPadding() const { return _bottomPadding; }
    void SetBottomPadding(float padding) { _bottomPadding = padding; }
    bool FitHeight() const { return _fitHeight; }
    void SetFitHeight(bool fit) { _fitHeight = fit; }
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled) { _enabled = enabled; }

    /// Places the children now (and fits the height first, with FitHeight), enabled or not.
    void Arrange();

    void Reflect(FieldVisitor& fields) override;

  protected:
    void LateUpdate() override;

  private:
    float _spacing = 0;
    float _padding = 0;
    float _bottomPadding = 0;
    bool _fitHeight = false;
    bool _enabled = true;
};

}  // namespace engine
