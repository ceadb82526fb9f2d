/*
 * Flattens the active object trees into painting order: SortedRoots gathers and orders the roots,
 * then a recursive walk appends each object before its children. The clipped variant also hands a
 * clip index down, adding a rectangle at each ScrollView. ClipOf works out one object's clip from
 * the other direction, going up through its parents.
 */
#include "engine/ui/draw_order.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_view.h"

namespace engine {
namespace {

bool IsViewport(const GameObject& object) {
    return object.GetComponent<ScrollView>() != nullptr;
}

void AddTree(GameObject& object, std::vector<GameObject*>& order) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    order.push_back(&object);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        AddTree(object.Child(i), order);
    }
}

// The same walk; the clip an object's children get is its own, narrowed by its rectangle when it
// is a viewport.
void AddClippedTree(GameObject& object, int clip, DrawList& list) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    // The object keeps the clip it was given even when it is a viewport; its own rectangle applies
    // only to what is below it.
    list.objects.push_back({&object, clip});
    int below = clip;
    if (IsViewport(object)) {
        const Rect own = object.WorldRect();
        list.clips.push_back(clip == DrawList::kUnclipped
                                 ? own
                                 : list.clips[static_cast<std::size_t>(clip)].Intersection(own));
        // An index rather than a reference, since `clips` may reallocate as the walk adds to it.
        below = static_cast<int>(list.clips.size()) - 1;
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        AddClippedTree(object.Child(i), below, list);
    }
}

std::int32_t SortOrderOf(const GameObject& root) {
    const auto* canvas = root.GetComponent<Canvas>();
    // A negative order therefore puts a root beneath those without a canvas.
    return canvas ? canvas->SortOrder() : 0;
}

std::vector<GameObject*> SortedRoots(const World& world) {
    std::vector<GameObject*> roots;
    for (const Scene* scene : {&world.ActiveScene(), &world.KeptAliveScene()}) {
        for (std::size_t i = 0; i < scene->RootCount(); ++i) {
            roots.push_back(&scene->Root(i));
        }
    }
    // The sort has to be stable: roots of equal order must stay as gathered, the active scene's
    // first.
    std::stable_sort(roots.begin(), roots.end(), [](const GameObject* a, const GameObject* b) {
        return SortOrderOf(*a) < SortOrderOf(*b);
    });
    return roots;
}

}  // namespace

std::vector<GameObject*> DrawOrder(const World& world) {
    std::vector<GameObject*> order;
    for (GameObject* root : SortedRoots(world)) {
        AddTree(*root, order);
    }
    return order;
}

DrawList ClippedDrawOrder(const World& world) {
    DrawList list;
    for (GameObject* root : SortedRoots(world)) {
        AddClippedTree(*root, DrawList::kUnclipped, list);
    }
    return list;
}

std::optional<Rect> ClipOf(const GameObject& object) {
    std::optional<Rect> clip;
    // Starts at the parent, as a viewport does not clip itself; unlike the walks above, this does
    // not look at whether objects are active.
    for (const GameObject* up = object.Parent(); up; up = up->Parent()) {
        if (IsViewport(*up)) {
            const Rect own = up->WorldRect();
            clip = clip ? clip->Intersection(own) : own;
        }
    }
    return clip;
}

}  // namespace engine
