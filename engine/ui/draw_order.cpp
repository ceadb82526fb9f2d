#include "engine/ui/draw_order.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

void AddTree(GameObject& object, std::vector<GameObject*>& order) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    order.push_back(&object);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        AddTree(object.Child(i), order);
    }
}

std::int32_t SortOrderOf(const GameObject& root) {
    const auto* canvas = root.GetComponent<Canvas>();
    return canvas ? canvas->SortOrder() : 0;
}

}  // namespace

std::vector<GameObject*> DrawOrder(const World& world) {
    std::vector<GameObject*> roots;
    for (const Scene* scene : {&world.ActiveScene(), &world.KeptAliveScene()}) {
        for (std::size_t i = 0; i < scene->RootCount(); ++i) {
            roots.push_back(&scene->Root(i));
        }
    }
    std::stable_sort(roots.begin(), roots.end(), [](const GameObject* a, const GameObject* b) {
        return SortOrderOf(*a) < SortOrderOf(*b);
    });
    std::vector<GameObject*> order;
    for (GameObject* root : roots) {
        AddTree(*root, order);
    }
    return order;
}

}  // namespace engine
