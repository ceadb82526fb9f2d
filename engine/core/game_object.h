// A node of the object tree: a name, an active flag, a parent, children in sibling order, and
// components. The World (for roots) or the parent owns it; create objects through
// World::CreateObject or CreateChild, and end them with World::Destroy, which takes effect at the
// end of the frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/rect_transform.h"

namespace engine {

class Scene;
class World;

class GameObject final : public Object {
    struct Key {};

  public:
    GameObject(Key, World& world, std::string name) : _world(world), _name(std::move(name)) {}
    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    World& GetWorld() const { return _world; }
    /// The scene the object's root belongs to.
    Scene& GetScene() const;

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    GameObject* Parent() const { return _parent; }
    GameObject& Root();
    std::size_t ChildCount() const { return _children.size(); }
    GameObject& Child(std::size_t index) const { return *_children.at(index); }
    GameObject& CreateChild(std::string name);
    /// Moves the object under another parent, or to the roots of its scene when null.
    void SetParent(GameObject* parent);
    bool IsDescendantOf(const GameObject& ancestor) const;

    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(-1); }

    RectTransform& Transform() { return _transform; }
    const RectTransform& Transform() const { return _transform; }
    /// The pivot's position in world units, through every parent's position, scale and rotation.
    Vector3 WorldPosition() const;
    void SetWorldPosition(Vector3 position);
    /// A world point in the object's own space (origin at its pivot, in its own units).
    Vector3 ToLocal(Vector3 world) const;
    /// The world-space bounds of the object's rectangle, for hit tests.
    Rect WorldRect() const;

    /// The descendant at a path of child names separated by "/", or null.
    GameObject* Find(std::string_view path) const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        Component& base = added;
        base._updates = Component::OwnUpdate<T>();
        base._lateUpdates = Component::OwnLateUpdate<T>();
        Attach(std::move(component));
        return added;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& component : _components) {
            if (auto* found = dynamic_cast<T*>(component.get())) {
                return found;
            }
        }
        return nullptr;
    }

    /// Components of type T on this object and its descendants, depth first.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren<T>(found, includeInactive);
        return found;
    }

    std::size_t ComponentCount() const { return _components.size(); }
    Component& ComponentAt(std::size_t index) const { return *_components.at(index); }

    bool IsDestroyRequested() const { return _destroyRequested; }

  private:
    friend class World;
    friend class Scene;

    void Attach(std::unique_ptr<Component> component);
    std::vector<std::unique_ptr<GameObject>>& Siblings() const;
    void RefreshActiveInHierarchy(bool parentActive);

    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) {
            return;
        }
        for (const auto& component : _components) {
            if (auto* match = dynamic_cast<T*>(component.get())) {
                found.push_back(match);
            }
        }
        for (const auto& child : _children) {
            child->CollectInChildren<T>(found, includeInactive);
        }
    }

    World& _world;
    std::string _name;
    GameObject* _parent = nullptr;
    Scene* _scene = nullptr;  // set on roots only
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    RectTransform _transform;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyRequested = false;
};

}  // namespace engine
