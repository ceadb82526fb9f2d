// The order in which objects are drawn, one after another, so that a later one covers an earlier
// one. The renderer draws in this order and the hit test reads it backwards. The order is:
//   1. Root objects by the SortOrder of a Canvas on the root, lowest first; a root without a
//      Canvas counts as 0. A Canvas below a root does not change the order.
//   2. Among roots of equal sort order: the roots of the active scene in their order, then the
//      roots of the scene kept alive across loads in theirs.
//   3. Within a root, depth first: each object before its children, children in sibling order.
// Objects that are not active in the hierarchy are left out, and with them all below them.
#pragma once

#include <vector>

namespace engine {

class GameObject;
class World;

std::vector<GameObject*> DrawOrder(const World& world);

}  // namespace engine
