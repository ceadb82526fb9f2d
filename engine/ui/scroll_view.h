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
//
// The view keeps no position of its own: every frame (LateUpdate, after the content's own
// VerticalLayoutGroup has fitted and arranged it) it reads where Content stands, its local
// position, size, pivot and scale, and works from there. Code that moves Content directly is
// therefore respected; a place outside the ends is brought back by the spring, or at once when
// not dragged and Elasticity is 0. What it does keep is motion: a fling's speed, the spring's,
// and the finger of a drag in progress. Motion follows unscaled time, so a paused game scrolls.
// Numbers are in the viewport's own units (logical units, unless the viewport is scaled). A fling
// decays as DecelerationRate to the power of the seconds, whatever the frame rate; a drag past an
// end moves the content half as far at first and never more than half the viewport beyond it.
#pragma once

#include <vector>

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
    /// end; 0 while the content fits. The axis is the vertical one when Vertical is set, else
    /// the horizontal one; the value stays within 0..1 while overscrolled.
    float NormalizedPosition() const;
    /// Places the content at once (clamped to 0..1, exact at both ends) and stops its motion.
    void SetNormalizedPosition(float position);
    void ScrollToStart() { SetNormalizedPosition(0); }
    void ScrollToEnd() { SetNormalizedPosition(1); }
    /// True while dragged, flung or springing back.
    bool IsMoving() const;
    /// Whether the content can move along that axis: the axis is on and the content is longer
    /// than the viewport there.
    bool CanMove(bool vertical) const;
    /// Stops a fling (a finger pressed on a moving list); a spring back goes on.
    void StopMovement();

    /// For PointerInput: a drag of this view (points in logical screen units).
    void BeginDrag(Vector2 point);
    void Drag(Vector2 point);
    void EndDrag(Vector2 point);
    /// For PointerInput: the wheel turned by `notches` (positive: towards the start). It moves
    /// the vertical axis when that can move, else the horizontal one, and stays inside the ends.
    void Wheel(float notches);

    void Reflect(FieldVisitor& fields) override;

  protected:
    void LateUpdate() override;

  private:
    struct Span;
    struct Sample {
        double time = 0;
        float travel[2] = {0, 0};
    };

    GameObject* UsableContent() const;
    Span Measure(int axis) const;
    void Place(int axis, float position);
    bool Enabled(int axis) const { return axis == 1 ? Vertical : Horizontal; }
    int MainAxis() const { return Vertical ? 1 : 0; }
    void ArrangeContent();
    void Settle(int axis, float seconds);
    void FollowScrollBar();
    Vector2 Local(Vector2 point) const;

    bool _dragging = false;
    Vector2 _dragPoint;  // the last point of the drag, in the viewport's own space
    float _travel[2] = {0, 0};
    std::vector<Sample> _samples;  // recent finger travel, for the release speed
    float _velocity[2] = {0, 0};
    mutable bool _warnedContent = false;
};

}  // namespace engine
