// Pointer and keyboard input for one World without a window: the headless test world and the
// desktop host each own one and call it between frames, in the input stage. Points are logical
// screen units, origin at the centre of the 720 x 1280 screen, y up. Everything happens inside
// the call:
//   Press    remembers the widget under the point (engine/ui/raycast.h) and the scroll views the
//            point is in, stops their flings, and ends the editing of the focused input field
//            unless the press is on that field;
//   Move     once the pointer has gone more than kDragThreshold from the press along a scroll
//            view's axis, turns the press into a drag of the innermost of those views that can
//            move along it (else the innermost with that axis, which then holds still); the
//            pressed widget is then not clicked. Further moves drag that view;
//   Release  ends a drag (the view flings on at the release speed); else clicks the widget under
//            the point if the press was on the same one: a button raises onClick, a toggle
//            flips, an input field takes the focus. A press and release that never went past
//            the threshold is a tap, whatever the pointer did in between;
//   Wheel    scrolls the innermost scroll view under the point that can move;
//   TypeText, Backspace and Submit go to the focused input field; Submit ends its editing.
// A field that is destroyed, hidden or made non-interactable loses the focus; a view that goes
// during a drag ends it.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"

namespace engine {

class World;

class PointerInput {
  public:
    /// Logical units a press must move along a scroll view's axis to become a drag of it.
    static constexpr float kDragThreshold = 12;

    explicit PointerInput(World& world) : _world(world) {}
    PointerInput(const PointerInput&) = delete;
    PointerInput& operator=(const PointerInput&) = delete;

    void Press(Vector2 point);
    /// The pressed pointer moved; nothing while it is up.
    void Move(Vector2 point);
    void Release(Vector2 point);
    /// A press and a release at the same point.
    void Click(Vector2 point);
    /// The mouse wheel turned at `point` (positive notches: towards the list's start).
    void Wheel(Vector2 point, float notches);

    void TypeText(std::string_view text);
    /// Removes the focused field's last character.
    void Backspace();
    /// Ends the editing of the focused field.
    void Submit();

    /// The input field that typing goes to, or null.
    const InputField* Focused() const;
    /// Whether the press in progress has become a drag.
    bool IsDragging() const { return _pressing && _dragStarted; }

  private:
    InputField* FocusedField() const;
    void DropStaleFocus();
    void Focus(InputField& field);
    void Unfocus();
    ScrollView* ViewToDrag(Vector2 moved) const;
    void EndDrag(Vector2 point);

    World& _world;
    Ref<Selectable> _pressed;
    bool _pressing = false;
    Vector2 _pressPoint;
    Vector2 _lastPoint;
    std::vector<Ref<ScrollView>> _pressedViews;  // innermost first
    Ref<ScrollView> _dragged;
    bool _dragStarted = false;
    Ref<InputField> _focused;
};

}  // namespace engine
