// The order in which objects are drawn, one after another, so that a later one covers an earlier
// one. The renderer draws in this order and the hit test reads it backwards. The order is:
//   1. Root objects by the SortOrder of a Canvas on the root, lowest first; a root without a
//      Canvas counts as 0. A Canvas below a root does not change the order.
//   2. Among roots of equal sort order: the roots of the active scene in their order, then the
//      roots of the scene kept alive across loads in theirs.
//   3. Within a root, depth first: each object before its children, children in sibling order.
// Objects that are not active in the hierarchy are left out, and with them all below them.
//
// The clipped order adds what each object is clipped to: everything below a ScrollView's object
// (the viewport, scroll_view.h) shows only inside that object's world rectangle (for a rotated
// viewport, the rectangle's bounds), and a viewport inside another shows only where both do.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;
class World;

std::vector<GameObject*> DrawOrder(const World& world);

struct ClippedObject {
    GameObject* object = nullptr;
    /// Index into DrawList::clips, or kUnclipped.
    int clip = -1;
};

struct DrawList {
    static constexpr int kUnclipped = -1;

    std::vector<ClippedObject> objects;
    /// The world rectangles objects are clipped to; those below one viewport share its entry,
    /// and an entry may be Empty (a viewport scrolled or scaled to nothing, or outside another).
    std::vector<Rect> clips;

    /// Whether the entry's clip lets the point through (always, when unclipped).
    bool Shows(const ClippedObject& entry, Vector2 point) const {
        return entry.clip == kUnclipped ||
               clips[static_cast<std::size_t>(entry.clip)].Contains(point);
    }
};

/// The draw order with each object's clip.
DrawList ClippedDrawOrder(const World& world);

/// What `object` is clipped to: the intersection of the world rectangles of the viewports above
/// it (not its own), or nothing when none is above it. For one object; a whole screen is
/// quicker through ClippedDrawOrder.
std::optional<Rect> ClipOf(const GameObject& object);

}  // namespace engine
