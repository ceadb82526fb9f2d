// A scrolling viewport. The object a ScrollView sits on is the viewport: everything below it is
// clipped to its rectangle, in drawing and in the hit test, and clips nest (a viewport inside
// another shows the intersection). Content, a child of the viewport, is what moves: its top edge
// starts at the viewport's top edge (its left edge at the viewport's left, when horizontal), and
// it can be moved until its far edge meets the viewport's far edge; content smaller than the
// viewport does not move. A finger or the mouse drags it (PointerInput turns a press that moves
// more than a few units into a drag, so a drag is never a tap); released while moving it keeps
// going and slows down (Inertia); dragged past an end it follows at a resistance and springs back
// (Elasticity). The mouse wheel moves it by ScrollSensitivity per notch. ScrollBar, optional, is
// a track whose first child is the handle: the handle's length shows the visible share and its
// place the position; the bar is hidden while everything fits.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;

class ScrollView : public Component {
  public:
    Ref<GameObject> Content;
    bool Vertical = true;
    bool Horizontal = false;
    bool Inertia = true;
    /// The share of a fling's speed left after one second.
    float DecelerationRate = 0.135f;
    /// Seconds an overscrolled content takes, roughly, to spring back.
    float Elasticity = 0.1f;
    /// Logical units per notch of the mouse wheel.
    float ScrollSensitivity = 60;
    Ref<GameObject> ScrollBar;

    /// How far the content is scrolled along its axis: 0 at the start (top, or left), 1 at the
    /// end; 0 while the content fits.
    float NormalizedPosition() const;
    void SetNormalizedPosition(float position);
    void ScrollToStart() { SetNormalizedPosition(0); }
    void ScrollToEnd() { SetNormalizedPosition(1); }
    /// True while dragged, flung or springing back.
    bool IsMoving() const;

    /// For PointerInput: a drag of this view (points in logical screen units).
    void BeginDrag(Vector2 point);
    void Drag(Vector2 point);
    void EndDrag(Vector2 point);
    /// For PointerInput: the wheel turned by `notches` (positive: towards the start).
    void Wheel(float notches);

    void Reflect(FieldVisitor& fields) override;

  protected:
    void LateUpdate() override;
};

}  // namespace engine
