// Pointer and keyboard input for one World without a window: the headless test world and the
// desktop host each own one and call it between frames, in the input stage. Points are logical
// screen units, origin at the centre of the 720 x 1280 screen, y up. Everything happens inside
// the call:
//   Press    remembers the widget under the point (engine/ui/raycast.h) and ends the editing of
//            the focused input field unless the press is on that field;
//   Release  clicks the widget under the point if the press was on the same one: a button raises
//            onClick, a toggle flips, an input field takes the focus;
//   TypeText, Backspace and Submit go to the focused input field; Submit ends its editing.
// A field that is destroyed, hidden or made non-interactable loses the focus.
#pragma once

#include <string_view>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"

namespace engine {

class World;

class PointerInput {
  public:
    explicit PointerInput(World& world) : _world(world) {}
    PointerInput(const PointerInput&) = delete;
    PointerInput& operator=(const PointerInput&) = delete;

    void Press(Vector2 point);
    void Release(Vector2 point);
    /// A press and a release at the same point.
    void Click(Vector2 point);

    void TypeText(std::string_view text);
    /// Removes the focused field's last character.
    void Backspace();
    /// Ends the editing of the focused field.
    void Submit();

    /// The input field that typing goes to, or null.
    const InputField* Focused() const;

  private:
    InputField* FocusedField() const;
    void DropStaleFocus();
    void Focus(InputField& field);
    void Unfocus();

    World& _world;
    Ref<Selectable> _pressed;
    bool _pressing = false;
    Ref<InputField> _focused;
};

}  // namespace engine
