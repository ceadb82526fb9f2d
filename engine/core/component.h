// Base of every behaviour attached to a GameObject. The World calls, in this order:
//   Awake       once, when the object is first active (after the whole batch is built, when the
//               component comes from a scene or template);
//   Start       once, before the component's first Update;
//   Update      every frame while the object is active in the hierarchy;
//   LateUpdate  every frame, after every Update and the timed sequences;
//   OnDestroy   once, when the component is destroyed, if Awake ran.
// Components are owned by their GameObject and created with GameObject::AddComponent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/object.h"
#include "engine/core/sequence.h"

namespace engine {

class FieldVisitor;
class GameObject;
class Log;
class Time;
class World;

class Component : public Object {
  public:
    ~Component() override = default;

    GameObject& Owner() const { return *_owner; }
    World& GetWorld() const;
    Log& GetLog() const;
    const Time& GetTime() const;

    /// Runs the sequence at once up to its first wait; it then steps once per frame.
    void StartSequence(std::string name, Sequence sequence);
    void StartSequence(Sequence sequence) { StartSequence({}, std::move(sequence)); }
    void StopSequence(std::string_view name);
    void StopAllSequences();
    bool IsSequenceRunning(std::string_view name) const;

    bool HasAwoken() const { return _awoken; }

    /// Names every field that scene and template files may set, once (see reflect.h).
    virtual void Reflect(FieldVisitor& fields) { (void)fields; }

  protected:
    Component() = default;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class World;

    // Whether T has an Update (LateUpdate) of its own: true unless `&T::Update` names this
    // class's own. Asked here, where this class's protected members can be named; a type's own
    // protected Update cannot, which also means it has one.
    template <class T>
    static constexpr bool OwnUpdate() {
        return !requires {
            requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        };
    }
    template <class T>
    static constexpr bool OwnLateUpdate() {
        return !requires {
            requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
        };
    }

    GameObject* _owner = nullptr;
    bool _awoken = false;
    bool _started = false;
    bool _destroyRequested = false;
    bool _destructionRan = false;
    // Whether the type has an Update or LateUpdate of its own; the World steps only those.
    bool _updates = true;
    bool _lateUpdates = true;
    std::size_t _registryIndex = 0;
    std::size_t _updateIndex = 0;
    std::size_t _lateUpdateIndex = 0;
};

}  // namespace engine
