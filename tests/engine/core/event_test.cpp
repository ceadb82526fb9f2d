/*
 * Checks which listeners an Event calls, and in what order, while listeners are added, removed or
 * destroyed. The listeners append to a shared call list, and comparing the whole list proves both
 * order and absence. The first tests remove through plain handles, the later ones through
 * ScopedListener, which removes its listener when it goes away. The hard cases are changes made
 * from inside a running listener, even the end of the event itself.
 */
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

}  // namespace

TEST(Event, CallsListenersInOrderUntilRemoved) {
    engine::Event<int> event;
    Calls calls;
    const auto a = event.AddListener([&](int v) { calls.push_back("a" + std::to_string(v)); });
    const auto b = event.AddListener([&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.AddListener([&](int v) { calls.push_back("c" + std::to_string(v)); });
    EXPECT_NE(a, b);
    event.Invoke(1);
    EXPECT_TRUE(event.RemoveListener(b));
    // A handle works once; using it again, or using an empty one, reports false and changes
    // nothing.
    EXPECT_FALSE(event.RemoveListener(b));
    EXPECT_FALSE(event.RemoveListener({}));
    event.Invoke(2);
    event.RemoveAllListeners();
    event.Invoke(3);
    EXPECT_EQ(calls, (Calls{"a1", "b1", "c1", "a2", "c2"}));
    EXPECT_EQ(event.ListenerCount(), 0u);
    // A null function is not added, and the handle returned for it is empty.
    EXPECT_FALSE(event.AddListener(nullptr));
}

TEST(Event, ChangesDuringInvokeTakeEffectSafely) {
    engine::Event<> event;
    Calls calls;
    // Declared before the listeners, because the lambdas capture the handles by reference and use
    // them once they are assigned.
    engine::ListenerHandle self, later;
    self = event.AddListener([&, name = std::string("self")] {
        event.RemoveListener(self);  // the running listener must survive its own removal
        // The string lives inside the listener itself, so this line would read freed memory if the
        // removal destroyed the function at once.
        calls.push_back(name);
        event.AddListener([&] { calls.push_back("added"); });
    });
    event.AddListener([&] {
        calls.push_back("remover");
        event.RemoveListener(later);
    });
    later = event.AddListener([&] { calls.push_back("later"); });
    // "later" is removed before its turn and is skipped, while the listener added during this call
    // waits for the next one.
    event.Invoke();
    EXPECT_EQ(calls, (Calls{"self", "remover"}));
    calls.clear();
    event.Invoke();
    // "self" ran once and is gone, so the second round has "remover" and then the new listener,
    // added at the end.
    EXPECT_EQ(calls, (Calls{"remover", "added"}));
}

TEST(Event, NestedInvokeAndRemoveAllStopTheRest) {
    engine::Event<> event;
    Calls calls;
    int depth = 0;
    event.AddListener([&] {
        calls.push_back("first");
        // Only the outermost call nests; without the counter this would recurse forever.
        if (depth++ == 0) {
            event.Invoke();  // nested: its "second" removes everything
        }
    });
    event.AddListener([&] {
        calls.push_back("second");
        event.RemoveAllListeners();
    });
    event.AddListener([&] { calls.push_back("third"); });
    event.Invoke();
    // The outer call runs "first", which starts the nested call with "first" and "second". After
    // that the list is empty, so "third" runs in neither call, and the outer one does not reach
    // its own "second".
    EXPECT_EQ(calls, (Calls{"first", "first", "second"}));
    EXPECT_EQ(event.ListenerCount(), 0u);
}

TEST(ScopedListener, RemovesItsListenerWhenDestroyedOrReset) {
    engine::Event<int> event;
    Calls calls;
    engine::ScopedListener kept =
        event.Connect([&](int v) { calls.push_back("kept" + std::to_string(v)); });
    {
        // Lives only to the end of this block, so the second Invoke reaches "kept" alone.
        const engine::ScopedListener scoped =
            event.Connect([&](int v) { calls.push_back("scoped" + std::to_string(v)); });
        EXPECT_TRUE(scoped.Connected());
        event.Invoke(1);
    }
    event.Invoke(2);
    kept.Reset();
    EXPECT_FALSE(kept.Connected());
    kept.Reset();  // a second reset has nothing left to remove
    event.Invoke(3);
    EXPECT_EQ(calls, (Calls{"kept1", "scoped1", "kept2"}));
    EXPECT_EQ(event.ListenerCount(), 0u);
    EXPECT_FALSE(event.Connect(nullptr).Connected());
}

TEST(ScopedListener, MovingHandsTheListenerOnAndAssigningOverRemovesTheOld) {
    engine::Event<> event;
    Calls calls;
    engine::ScopedListener first = event.Connect([&] { calls.push_back("first"); });
    engine::ScopedListener moved = std::move(first);
    EXPECT_FALSE(first.Connected());  // a moved-from handle is empty
    first.Reset();                    // and resetting it leaves the moved listener alone
    event.Invoke();

    moved = event.Connect([&] { calls.push_back("second"); });  // "first" goes
    event.Invoke();
    // A vector moves its elements when it grows, so this also covers handles that change their
    // place in memory.
    std::vector<engine::ScopedListener> owned;
    owned.push_back(std::move(moved));
    owned.push_back(event.Connect([&] { calls.push_back("third"); }));
    event.Invoke();
    // Destroying the handles removes both listeners, and the fourth Invoke adds nothing to the
    // list.
    owned.clear();
    event.Invoke();
    EXPECT_EQ(calls, (Calls{"first", "second", "second", "third"}));
    EXPECT_EQ(event.ListenerCount(), 0u);
}

TEST(ScopedListener, OutlivingItsEventIsHarmless) {
    engine::ScopedListener handle;
    {
        // Held by pointer in an inner block, so the event is destroyed while the handle lives on.
        auto event = std::make_unique<engine::Event<>>();
        handle = event->Connect([] {});
        EXPECT_TRUE(handle.Connected());
    }
    EXPECT_FALSE(handle.Connected());
    handle.Reset();  // must not touch the destroyed event (the sanitizer build checks)
    // Moving and then destroying a handle whose event is gone must be just as harmless.
    engine::ScopedListener moved = std::move(handle);
}

TEST(ScopedListener, RemovalDuringInvokeKeepsTheEventsRules) {
    engine::Event<> event;
    Calls calls;
    engine::ScopedListener self, later;
    self = event.Connect([&] {
        // Reset runs inside the very function it removes, and the next line still uses what that
        // function captured.
        self.Reset();  // the running listener must survive its own removal
        calls.push_back("self");
    });
    const engine::ScopedListener remover = event.Connect([&] {
        calls.push_back("remover");
        later = {};  // assigning an empty handle removes the listener it held
    });
    later = event.Connect([&] { calls.push_back("later"); });
    event.Invoke();
    EXPECT_EQ(calls, (Calls{"self", "remover"}));
    calls.clear();
    event.Invoke();
    // Neither "self" nor "later" is left; "remover" assigns an empty handle over an empty one this
    // time, which does nothing.
    EXPECT_EQ(calls, (Calls{"remover"}));
}

TEST(ScopedListener, AListenerMayEndItsOwnEvent) {
    // Held by pointer, so that the listener can destroy the event in the middle of its own call.
    auto event = std::make_unique<engine::Event<>>();
    Calls calls;
    engine::ScopedListener handle = event->Connect([&] {
        calls.push_back("ends");
        event.reset();
    });
    event->Invoke();  // the list is held for the rest of the walk
    EXPECT_EQ(calls, (Calls{"ends"}));
    EXPECT_FALSE(handle.Connected());
}
