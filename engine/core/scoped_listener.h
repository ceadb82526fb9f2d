// ScopedListener: owns one listener of one event and removes it when destroyed, reset or
// assigned over. Keep it as a member of whatever the listener's callback refers to, so the
// listener cannot outlive its owner. It holds the event's list only weakly: once the event is
// gone the handle is empty and removing does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace engine {

/// Names one listener of one event; the empty handle names none.
struct ListenerHandle {
    std::uint64_t id = 0;

    explicit operator bool() const { return id != 0; }
    friend bool operator==(ListenerHandle, ListenerHandle) = default;
};

/// The part of an event's listener list that a scoped handle needs, whatever the event's
/// argument types.
class ListenerRegistry {
  public:
    virtual ~ListenerRegistry() = default;
    /// False when the handle names none of this list's listeners.
    virtual bool Remove(ListenerHandle handle) = 0;
};

class [[nodiscard]] ScopedListener {
  public:
    ScopedListener() = default;
    ScopedListener(std::weak_ptr<ListenerRegistry> registry, ListenerHandle handle)
        : _registry(std::move(registry)), _handle(handle) {}
    ~ScopedListener() { Reset(); }

    ScopedListener(const ScopedListener&) = delete;
    ScopedListener& operator=(const ScopedListener&) = delete;

    ScopedListener(ScopedListener&& other) noexcept
        : _registry(std::move(other._registry)), _handle(std::exchange(other._handle, {})) {}
    /// Removes the listener held so far, then takes over the other's.
    ScopedListener& operator=(ScopedListener&& other) noexcept {
        if (this != &other) {
            Reset();
            _registry = std::move(other._registry);
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }

    /// Removes the listener now (if its event still exists) and empties the handle.
    void Reset() {
        if (const auto registry = _registry.lock(); registry && _handle) {
            registry->Remove(_handle);
        }
        _registry.reset();
        _handle = {};
    }

    /// True while the handle holds a listener and its event still exists (a RemoveAllListeners
    /// on the event is not seen here).
    bool Connected() const { return _handle && !_registry.expired(); }

  private:
    std::weak_ptr<ListenerRegistry> _registry;
    ListenerHandle _handle;
};

}  // namespace engine
