#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <string>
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
    EXPECT_FALSE(event.RemoveListener(b));
    EXPECT_FALSE(event.RemoveListener({}));
    event.Invoke(2);
    event.RemoveAllListeners();
    event.Invoke(3);
    EXPECT_EQ(calls, (Calls{"a1", "b1", "c1", "a2", "c2"}));
    EXPECT_EQ(event.ListenerCount(), 0u);
    EXPECT_FALSE(event.AddListener(nullptr));
}

TEST(Event, ChangesDuringInvokeTakeEffectSafely) {
    engine::Event<> event;
    Calls calls;
    engine::ListenerHandle self, later;
    self = event.AddListener([&, name = std::string("self")] {
        event.RemoveListener(self);  // the running listener must survive its own removal
        calls.push_back(name);
        event.AddListener([&] { calls.push_back("added"); });
    });
    event.AddListener([&] {
        calls.push_back("remover");
        event.RemoveListener(later);
    });
    later = event.AddListener([&] { calls.push_back("later"); });
    event.Invoke();
    EXPECT_EQ(calls, (Calls{"self", "remover"}));
    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls, (Calls{"remover", "added"}));
}

TEST(Event, NestedInvokeAndRemoveAllStopTheRest) {
    engine::Event<> event;
    Calls calls;
    int depth = 0;
    event.AddListener([&] {
        calls.push_back("first");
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
    EXPECT_EQ(calls, (Calls{"first", "first", "second"}));
    EXPECT_EQ(event.ListenerCount(), 0u);
}
