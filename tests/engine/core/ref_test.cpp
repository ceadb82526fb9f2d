#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/while_alive.h"
#include "support/recorder.h"
#include "support/world_fixture.h"

namespace {

class Marker : public engine::Component {};

class Listener : public engine::Component {
  public:
    void Hear(const std::string& text) { heard += text; }
    std::string heard;
};

}  // namespace

TEST(Ref, ReadsEmptyOnceItsTargetIsDestroyed) {
    test::Events events;
    test::WorldFixture world;
    auto& object = world->CreateObject("object");
    auto& recorder = object.AddComponent<test::Recorder>(events, "r");
    engine::Ref<engine::GameObject> objectRef(object);
    engine::Ref<test::Recorder> componentRef(recorder);
    engine::Ref<engine::Component> baseRef = componentRef;
    const engine::Ref<engine::Component> copy = baseRef;

    EXPECT_EQ(componentRef.Get(), &recorder);
    EXPECT_EQ(baseRef, copy);
    EXPECT_FALSE(engine::RefCast<Marker>(baseRef));
    EXPECT_EQ(engine::RefCast<test::Recorder>(baseRef).Get(), &recorder);

    world->Destroy(object);
    world.Step();
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_FALSE(copy);
    EXPECT_TRUE(componentRef == nullptr);
    EXPECT_EQ(componentRef.Get(), nullptr);
}

TEST(WhileAlive, CallsTheMethodOnlyWhileItsOwnerLives) {
    test::WorldFixture world;
    auto& object = world->CreateObject("object");
    auto& listener = object.AddComponent<Listener>();
    const std::function<void(const std::string&)> callback =
        engine::WhileAlive(listener, &Listener::Hear);

    callback("a");
    callback("b");
    EXPECT_EQ(listener.heard, "ab");

    world->Destroy(object);
    world.Step();
    callback("c");  // the owner is gone: nothing runs, nothing is touched
}

TEST(Ref, DefaultIsEmpty) {
    engine::Ref<Marker> ref;
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref, nullptr);
}

TEST(RefDeathTest, UsingAnEmptyRefStopsWithAMessage) {
    engine::Ref<Marker> ref;
    EXPECT_DEATH((void)ref->IsAlive(), "Ref used after its target was destroyed");
}
