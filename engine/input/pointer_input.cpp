/*
 * Turns presses, moves and releases into clicks, drags and focus changes, one pointer at a time.
 * Press records the candidates, Move may promote one scroll view to the dragged one, and Release
 * settles the press as either a drag or a click. Widgets are held through Ref between calls and
 * looked up again at each use, since game code may remove them in between. Typing takes a separate
 * path through _focused, which is checked before each use.
 */
#include "engine/input/pointer_input.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/raycast.h"

namespace engine {

void PointerInput::Press(Vector2 point) {
    if (_pressing && _dragStarted) {
        EndDrag(_lastPoint);  // a second press without a release: the first is over
    }
    DropStaleFocus();
    Selectable* target = SelectableAt(_world, point);
    _pressed = Ref<Selectable>(target);
    _pressing = true;
    _pressPoint = _lastPoint = point;
    _dragStarted = false;
    _dragged.Reset();
    _pressedViews.clear();
    for (ScrollView* view : ScrollViewsAt(_world, point)) {
        view->StopMovement();
        _pressedViews.emplace_back(view);
    }
    // The cast gives null for a target that is no input field, so pressing a button or empty space
    // also ends the editing.
    if (_focused && _focused != dynamic_cast<InputField*>(target)) {
        Unfocus();
    }
}

ScrollView* PointerInput::ViewToDrag(Vector2 moved) const {
    // The comparison is strict and per axis: a move of (5, -13) counts as vertical only, and one
    // of exactly 12 is no drag yet.
    const bool vertical = std::abs(moved.y) > kDragThreshold;
    const bool horizontal = std::abs(moved.x) > kDragThreshold;
    const auto along = [&](const ScrollView& view, bool canMove) {
        return (vertical && view.Vertical && (!canMove || view.CanMove(true))) ||
               (horizontal && view.Horizontal && (!canMove || view.CanMove(false)));
    };
    // The first pass takes only views that can move, the second any view with the axis. An inner
    // list that cannot move thus yields to an outer one that can.
    for (const bool canMove : {true, false}) {
        for (const Ref<ScrollView>& ref : _pressedViews) {
            ScrollView* view = ref.Get();
            if (view && view->Owner().ActiveInHierarchy() && along(*view, canMove)) {
                return view;
            }
        }
    }
    return nullptr;
}

void PointerInput::Move(Vector2 point) {
    if (!_pressing) {
        return;
    }
    _lastPoint = point;
    if (_dragStarted) {
        // If the view has gone, _dragStarted stays set, so the rest of the press neither picks
        // another view nor ends in a click.
        if (ScrollView* view = _dragged.Get()) {
            view->Drag(point);
        }
        return;
    }
    if (ScrollView* view = ViewToDrag(point - _pressPoint)) {
        _dragStarted = true;
        _dragged = Ref<ScrollView>(view);
        _pressed.Reset();
        // From the press, so that the content stays under the finger.
        view->BeginDrag(_pressPoint);
        view->Drag(point);
    }
}

void PointerInput::EndDrag(Vector2 point) {
    if (ScrollView* view = _dragged.Get()) {
        view->EndDrag(point);
    }
    _dragged.Reset();
    _dragStarted = false;
    _pressedViews.clear();
}

void PointerInput::Release(Vector2 point) {
    if (!_pressing) {
        return;
    }
    _pressing = false;
    _pressedViews.clear();
    if (_dragStarted) {
        EndDrag(point);
        return;
    }
    Selectable* pressed = _pressed.Get();
    _pressed.Reset();
    Selectable* target = SelectableAt(_world, point);
    // The null test matters: with nothing under either point both pointers are null and would
    // compare equal.
    if (!target || target != pressed) {
        return;
    }
    if (auto* field = dynamic_cast<InputField*>(target)) {
        Focus(*field);
    } else {
        target->Click();
    }
}

void PointerInput::Click(Vector2 point) {
    Press(point);
    Release(point);
}

void PointerInput::Wheel(Vector2 point, float notches) {
    if (!std::isfinite(notches) || notches == 0) {
        return;
    }
    for (ScrollView* view : ScrollViewsAt(_world, point)) {
        // A view that cannot move on either axis lets the wheel through to the next one outwards.
        if (view->CanMove(true) || view->CanMove(false)) {
            view->Wheel(notches);
            return;
        }
    }
}

void PointerInput::TypeText(std::string_view text) {
    DropStaleFocus();
    if (InputField* field = FocusedField()) {
        field->Type(text);
    }
}

void PointerInput::Backspace() {
    DropStaleFocus();
    if (InputField* field = FocusedField()) {
        field->DeleteBackward();
    }
}

void PointerInput::Submit() {
    DropStaleFocus();
    Unfocus();
}

const InputField* PointerInput::Focused() const {
    return FocusedField();
}

InputField* PointerInput::FocusedField() const {
    InputField* field = _focused.Get();
    return field && field->CanBeClicked() ? field : nullptr;
}

void PointerInput::DropStaleFocus() {
    if (_focused && !FocusedField()) {
        Unfocus();
    }
}

void PointerInput::Focus(InputField& field) {
    if (_focused == &field) {
        return;
    }
    // The old field's editing ends before the new one's begins, so two fields are never edited at
    // once.
    Unfocus();
    _focused = Ref<InputField>(&field);
    field.BeginEdit();
}

void PointerInput::Unfocus() {
    InputField* field = _focused.Get();
    // Cleared before EndEdit, so anything that call triggers already finds no focused field.
    _focused.Reset();
    if (field) {
        field->EndEdit();
    }
}

}  // namespace engine
