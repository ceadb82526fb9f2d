/*
 * Keeps the object tree consistent: who owns each node, whether it is active and where it lies in
 * the world. A root carries the scene pointer and sits in the scene's list, while other nodes sit
 * in their parent's list, so finding the scene means climbing to the root. A change of flag or
 * parent first refreshes the cached active state of the subtree, then asks the World to awaken it.
 * World positions are not cached; they are worked out through the parents at each call.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/affine.h"
#include "engine/core/check.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {

GameObject::~GameObject() = default;

Scene& GameObject::GetScene() const {
    const GameObject* root = this;
    while (root->_parent) {
        root = root->_parent;
    }
    return *root->_scene;
}

GameObject& GameObject::Root() {
    GameObject* root = this;
    while (root->_parent) {
        root = root->_parent;
    }
    return *root;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) {
        return;
    }
    _activeSelf = active;
    // A root counts as having an active parent. The whole subtree's flags are settled before
    // anything awakens, and under an inactive parent only this object's own flag changes.
    RefreshActiveInHierarchy(_parent ? _parent->_activeInHierarchy : true);
    if (_activeInHierarchy) {
        _world.AwakenTree(*this);
    }
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    const bool was = _activeInHierarchy;
    _activeInHierarchy = parentActive && _activeSelf;
    if (_activeInHierarchy && !was) {
        _world._startPending = true;  // its components may start now
    }
    // Children are visited even when this object's state did not change; a child whose own flag is
    // off stays inactive under an active parent.
    for (const auto& child : _children) {
        child->RefreshActiveInHierarchy(_activeInHierarchy);
    }
}

GameObject& GameObject::CreateChild(std::string name) {
    auto child = std::make_unique<GameObject>(Key{}, _world, std::move(name));
    child->_parent = this;
    // The parent's state can be copied as it is, because a new child's own flag starts true.
    child->_activeInHierarchy = _activeInHierarchy;
    GameObject& created = *child;
    _children.push_back(std::move(child));
    return created;
}

std::vector<std::unique_ptr<GameObject>>& GameObject::Siblings() const {
    return _parent ? _parent->_children : _scene->_roots;
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == _parent) {
        return;
    }
    ENGINE_CHECK(!parent || (parent != this && !parent->IsDescendantOf(*this)),
                 "an object cannot become a child of itself or of its own descendant");
    // Read while the old parent chain is intact: once _parent is null, a former child has no
    // _scene of its own to follow.
    Scene& scene = GetScene();
    auto& siblings = Siblings();
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& sibling) { return sibling.get() == this; });
    // Ownership moves to a local before the erase; erasing a slot that still owned this object
    // would destroy it in the middle of the call.
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    _parent = parent;
    if (parent) {
        _scene = nullptr;
        parent->_children.push_back(std::move(self));
    } else {
        _scene = &scene;
        scene._roots.push_back(std::move(self));
    }
    // Still the state from the old place, so a move between two active parents awakens nothing.
    const bool wasActive = _activeInHierarchy;
    RefreshActiveInHierarchy(_parent ? _parent->_activeInHierarchy : true);
    if (_activeInHierarchy && !wasActive) {
        _world.AwakenTree(*this);
    }
}

bool GameObject::IsDescendantOf(const GameObject& ancestor) const {
    for (const GameObject* up = _parent; up; up = up->_parent) {
        if (up == &ancestor) {
            return true;
        }
    }
    return false;
}

int GameObject::SiblingIndex() const {
    const auto& siblings = Siblings();
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    auto& siblings = Siblings();
    const int last = static_cast<int>(siblings.size()) - 1;
    // Any index out of range means the last place: with four siblings, both -1 and 9 become 3.
    const int target = index < 0 || index > last ? last : index;
    const int current = SiblingIndex();
    if (current < target) {
        // Moving later shifts the siblings between one place forward: in A B C D, moving A to 2
        // gives B C A D.
        std::rotate(siblings.begin() + current, siblings.begin() + current + 1,
                    siblings.begin() + target + 1);
    } else if (current > target) {
        // Moving earlier shifts them one place back: in A B C D, moving D to 1 gives A D B C.
        std::rotate(siblings.begin() + target, siblings.begin() + current,
                    siblings.begin() + current + 1);
    }
}

// An empty path returns this object. Where siblings share a name the first one is taken, with no
// return to try the others if the rest of the path fails below it.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const GameObject* next = nullptr;
        for (const auto& child : at->_children) {
            if (child->_name == name) {
                next = child.get();
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        at = next;
    }
    return const_cast<GameObject*>(at);
}

namespace {

// The map from an object's own space (origin at its pivot) to world space.
Affine WorldMap(const GameObject& object) {
    // Starts with the object's own map and puts each parent's map outside it, ending at the root.
    Affine map = Affine::Of(object.Transform());
    for (const GameObject* up = object.Parent(); up; up = up->Parent()) {
        map = Affine::Of(up->Transform()).Then(map);
    }
    return map;
}

}  // namespace

Vector3 GameObject::WorldPosition() const {
    // The local position is in the parent's space, so only the parents' maps apply; the object's
    // own scale and rotation leave its pivot where it is.
    return _parent ? WorldMap(*_parent).Apply(_transform.localPosition) : _transform.localPosition;
}

void GameObject::SetWorldPosition(Vector3 position) {
    _transform.localPosition = _parent ? WorldMap(*_parent).Invert(position) : position;
}

Vector3 GameObject::ToLocal(Vector3 world) const {
    return WorldMap(*this).Invert(world);
}

Rect GameObject::WorldRect() const {
    const Affine map = WorldMap(*this);
    // Corners are measured from the pivot: a width of 100 with pivot 0.5 runs from -50 to 50.
    const float left = -_transform.pivot.x * _transform.size.x;
    const float bottom = -_transform.pivot.y * _transform.size.y;
    const float right = left + _transform.size.x;
    const float top = bottom + _transform.size.y;
    const Vector3 corners[] = {map.Apply({left, bottom, 0}), map.Apply({right, bottom, 0}),
                               map.Apply({left, top, 0}), map.Apply({right, top, 0})};
    // Under rotation any corner can be the outermost, so all four are compared; a 100 by 100
    // square turned 45 degrees has bounds about 141 wide.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector3& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// The owner is set and the component stored before Awaken, so code run from there can reach the
// World and find the component on its object. On an inactive object, awakening waits for
// activation.
void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& attached = *component;
    attached._owner = this;
    _components.push_back(std::move(component));
    _world.Register(attached);
    if (_activeInHierarchy) {
        _world.Awaken(attached);
    }
}

}  // namespace engine
