// Event<Args...>: a plain list of callbacks, called in the order they were added. Connect adds a
// listener and returns a ScopedListener that removes it again when the handle goes, so a
// component keeps the handle as a member and its listener dies with it. AddListener adds one
// for as long as the event lives (or until RemoveListener); use it only for callbacks that
// refer to nothing that can go sooner. The list may change while it is being invoked: a
// listener removed during Invoke is not called afterwards in that Invoke, and one added during
// Invoke is first called by the next Invoke. Invoke may be nested (a listener invoking the same
// event). The list lives in shared storage, so a handle that outlives its event is harmless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/scoped_listener.h"

namespace engine {

template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Adds a listener at the end of the list for as long as the returned handle lives; an
    /// empty function is ignored (the handle is empty).
    ScopedListener Connect(Listener listener) {
        const ListenerHandle handle = AddListener(std::move(listener));
        if (!handle) {
            return {};
        }
        return ScopedListener(std::weak_ptr<ListenerRegistry>(_list), handle);
    }

    /// Adds a listener at the end of the list; an empty function is ignored.
    ListenerHandle AddListener(Listener listener) {
        if (!listener) {
            return {};
        }
        const ListenerHandle handle{_list->nextId++};
        _list->entries.push_back(std::make_shared<Entry>(Entry{handle, std::move(listener)}));
        return handle;
    }

    /// Removes one listener; false when the handle names none of this event's listeners.
    bool RemoveListener(ListenerHandle handle) { return _list->Remove(handle); }

    void RemoveAllListeners() {
        for (auto& entry : _list->entries) {
            entry->live = false;
        }
        _list->Compact();
    }

    std::size_t ListenerCount() const {
        std::size_t count = 0;
        for (const auto& entry : _list->entries) {
            count += entry->live ? 1 : 0;
        }
        return count;
    }

    void Invoke(Args... args) {
        // Held for the whole walk, so the list outlives it even if a listener ends the event.
        const std::shared_ptr<List> list = _list;
        ++list->invoking;
        // Listeners added from here on sit past `count`. Each entry is held while it runs, so a
        // listener that removes itself (or grows the list) is not destroyed under its own call.
        const std::size_t count = list->entries.size();
        for (std::size_t i = 0; i < count && i < list->entries.size(); ++i) {
            const std::shared_ptr<Entry> entry = list->entries[i];
            if (entry->live) {
                entry->listener(args...);
            }
        }
        --list->invoking;
        list->Compact();
    }

  private:
    struct Entry {
        ListenerHandle handle;
        Listener listener;
        bool live = true;
    };

    struct List final : ListenerRegistry {
        std::vector<std::shared_ptr<Entry>> entries;
        std::uint64_t nextId = 1;
        int invoking = 0;

        bool Remove(ListenerHandle handle) override {
            for (auto& entry : entries) {
                if (entry->handle == handle && entry->live) {
                    entry->live = false;
                    Compact();
                    return true;
                }
            }
            return false;
        }

        // Removed entries leave the list only when no Invoke is walking it, so indices stay put.
        void Compact() {
            if (invoking > 0) {
                return;
            }
            std::erase_if(entries, [](const auto& entry) { return !entry->live; });
        }
    };

    std::shared_ptr<List> _list = std::make_shared<List>();
};

}  // namespace engine
