// The hit test: which object a pointer at a point lands on. Points are in logical screen units
// (origin at the centre of the screen, y up), the space of GameObject::WorldRect; an object is
// hit when its world rectangle holds the point (for a rotated object, the rectangle's bounds)
// and so does its clip (draw_order.h): a row scrolled out of its list's viewport cannot be hit,
// and a row half out is hit on its visible half only.
// Of the objects that take pointer input, the one drawn last (draw_order.h) wins:
//   - an object with an Image or Text whose RaycastTarget is set: it stops the pointer whether or
//     not anything handles it;
//   - an object with a Selectable (button, toggle, input field) that is interactable: through its
//     own rectangle, with or without a picture.
// The input then goes to the nearest Selectable on the hit object or above it, so pictures and
// labels inside a button are the button; a raycast target outside every Selectable blocks.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;
class ScrollView;
class Selectable;
class World;

/// The topmost object at `point` that takes pointer input, or null.
GameObject* Raycast(const World& world, Vector2 point);

/// Where input that lands on `object` goes: the nearest Selectable on it or on a parent, or null.
Selectable* ClickTargetOf(const GameObject& object);

/// The Selectable a pointer at `point` would click: the click target of the raycast hit, when
/// that target can be clicked now; else null.
Selectable* SelectableAt(const World& world, Vector2 point);

/// The scroll views a pointer at `point` is in, innermost first: those on the raycast hit and
/// above it, so a list covered by a panel is not reached; where nothing takes the pointer, those
/// on and above the last drawn viewport that shows the point.
std::vector<ScrollView*> ScrollViewsAt(const World& world, Vector2 point);

}  // namespace engine
