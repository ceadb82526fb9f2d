/*
 * Checks how messages posted from the host reach methods that components expose through
 * reflection. PostHostMessage only queues an object name, a method name and an optional text; the
 * next Step finds the object and calls the method. Messages that find no receiver are dropped with
 * a warning.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/reflect.h"
#include "support/world_fixture.h"

using ::testing::ElementsAre;

namespace {

class Receiver : public engine::Component {
  public:
    std::vector<std::string> heard;

    void Reflect(engine::FieldVisitor& fields) override {
        // One method takes a text and the other takes none, so both ways of calling are covered.
        fields.Method("WLoginCallBack", [this](const std::string& code) { heard.push_back(code); });
        fields.Method("GameQuit", [this] { heard.push_back("quit"); });
    }
};

}  // namespace

TEST(HostMessages, ReachTheNamedObjectInTheNextFrame) {
    test::WorldFixture world;
    auto& canvas = world->CreateObject("canvas");
    auto& page = canvas.CreateChild("StartPage").AddComponent<Receiver>();
    auto& kept = world->CreateObject("SDKManager");
    auto& manager = kept.AddComponent<Receiver>();
    // This object has left the active scene and must still be found by its name.
    world->DontDestroyOnLoad(kept);

    world->PostHostMessage({"StartPage", "WLoginCallBack", "code-1"});
    world->PostHostMessage({"SDKManager", "GameQuit", std::nullopt});
    world->PostHostMessage({"StartPage", "WLoginCallBack", std::nullopt});
    EXPECT_TRUE(page.heard.empty()) << "delivered between frames, not at once";
    world.Step();
    // The message without a text arrives as an empty string, and the two keep the order in which
    // they were posted.
    EXPECT_THAT(page.heard, ElementsAre("code-1", ""));
    EXPECT_THAT(manager.heard, ElementsAre("quit"));
}

TEST(HostMessages, WithoutAReceiverAreLoggedAndDropped) {
    test::WorldFixture world;
    auto& hidden = world->CreateObject("StartPage");
    auto& page = hidden.AddComponent<Receiver>();
    hidden.SetActive(false);
    world->PostHostMessage({"StartPage", "WLoginCallBack", "lost"});
    world->PostHostMessage({"Nobody", "GameQuit", std::nullopt});
    world.Step();
    // Turned on only after the step, to show that the earlier message was dropped and not kept for
    // later.
    hidden.SetActive(true);
    world->PostHostMessage({"StartPage", "NoSuchMethod", std::nullopt});
    world.Step();
    EXPECT_TRUE(page.heard.empty());
    // One each for the inactive object, the unknown object and the unknown method.
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Warning), 3);
}
