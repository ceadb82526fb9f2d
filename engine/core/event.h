// Event<Args...>: a plain list of callbacks, called in the order they were added. Adding returns
// a handle that removes that one listener again. The list may change while it is being invoked:
// a listener removed during Invoke is not called afterwards in that Invoke, and one added during
// Invoke is first called by the next Invoke. Invoke may be nested (a listener invoking the same
// event). The event must outlive every Invoke running on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

/// Names one listener of one event; the empty handle names none.
struct ListenerHandle {
    std::uint64_t id = 0;

    explicit operator bool() const { return id != 0; }
    friend bool operator==(ListenerHandle, ListenerHandle) = default;
};

template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Adds a listener at the end of the list; an empty function is ignored.
    ListenerHandle AddListener(Listener listener) {
        if (!listener) {
            return {};
        }
        const ListenerHandle handle{_nextId++};
        _entries.push_back(std::make_shared<Entry>(Entry{handle, std::move(listener)}));
        return handle;
    }

    /// Removes one listener; false when the handle names none of this event's listeners.
    bool RemoveListener(ListenerHandle handle) {
        for (auto& entry : _entries) {
            if (entry->handle == handle && entry->live) {
                entry->live = false;
                Compact();
                return true;
            }
        }
        return false;
    }

    void RemoveAllListeners() {
        for (auto& entry : _entries) {
            entry->live = false;
        }
        Compact();
    }

    std::size_t ListenerCount() const {
        std::size_t count = 0;
        for (const auto& entry : _entries) {
            count += entry->live ? 1 : 0;
        }
        return count;
    }

    void Invoke(Args... args) {
        ++_invoking;
        // Listeners added from here on sit past `count`. Each entry is held while it runs, so a
        // listener that removes itself (or grows the list) is not destroyed under its own call.
        const std::size_t count = _entries.size();
        for (std::size_t i = 0; i < count && i < _entries.size(); ++i) {
            const std::shared_ptr<Entry> entry = _entries[i];
            if (entry->live) {
                entry->listener(args...);
            }
        }
        --_invoking;
        Compact();
    }

  private:
    struct Entry {
        ListenerHandle handle;
        Listener listener;
        bool live = true;
    };

    // Removed entries leave the list only when no Invoke is walking it, so indices stay put.
    void Compact() {
        if (_invoking > 0) {
            return;
        }
        std::erase_if(_entries, [](const auto& entry) { return !entry->live; });
    }

    std::vector<std::shared_ptr<Entry>> _entries;
    std::uint64_t _nextId = 1;
    int _invoking = 0;
};

}  // namespace engine
