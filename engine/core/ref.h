// Ref<T>: a non-owning reference to an object or component that reads empty once its target has
// been destroyed. Use it for every reference that may outlive its target.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>

#include "engine/core/check.h"
#include "engine/core/object.h"

namespace engine {

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _target(target), _link(target ? LinkOf(target) : nullptr) {}
    Ref(T& target) : Ref(&target) {}

    template <class U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& other)
        : _target(other._target), _link(other._link) {}

    /// The target, or nullptr once it has been destroyed.
    T* Get() const { return _link && _link->alive ? _target : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

    T* operator->() const {
        T* target = Get();
        ENGINE_CHECK(target, "Ref used after its target was destroyed (or before it was set)");
        return target;
    }
    T& operator*() const { return *operator->(); }

    void Reset() {
        _target = nullptr;
        _link.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

  private:
    template <class U>
    friend class Ref;

    static std::shared_ptr<LifeLink> LinkOf(T* target) {
        return static_cast<const Object*>(target)->Link();
    }

    T* _target = nullptr;
    std::shared_ptr<LifeLink> _link;
};

/// Ref to the same target seen as a more derived type; empty when the target is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& ref) {
    return Ref<U>(dynamic_cast<U*>(ref.Get()));
}

}  // namespace engine
