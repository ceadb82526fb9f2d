/*
 * Puts a FreshLoginHost in front of a ScriptedHost and checks the split between them. Calls to
 * wLogin are answered by the front host through WLoginCallBack, which the listener component
 * records; the other calls made here must show up in the scripted host's own record.
 */
#include "app/autoplay/fresh_login_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/reflect.h"
#include "host/scripted_host.h"
#include "support/world_fixture.h"

namespace {

using ::testing::ElementsAre;

class LoginListener : public engine::Component {
  public:
    std::vector<std::string> heard;

    void Reflect(engine::FieldVisitor& fields) override {
        fields.Method("WLoginCallBack", [this](const std::string& code) { heard.push_back(code); });
    }
};

// Each authorisation gets a code of its own for the same user; every other call reaches the host
// behind unchanged.
TEST(FreshLoginHost, EveryLoginHasItsOwnCodeAndTheRestPassesThrough) {
    test::WorldFixture world;
    auto& page = world->CreateObject("StartPage").AddComponent<LoginListener>();
    auto scripted = std::make_unique<host::ScriptedHost>();
    // Taken before the pointer is moved away, because the front host owns the scripted one from
    // then on.
    host::ScriptedHost& behind = *scripted;
    behind.AnswerBool("isWAppInstalled", true);
    world->SetHost(
        std::make_unique<app::FreshLoginHost>(*world, std::move(scripted), "player-a", "77"));

    world->Host().Call("wLogin", {});
    world.Step(0.1);
    world->Host().Call("wLogin", {});
    world.Step(0.1);
    // The number after the colon rises with each login, 1 then 2, while the user and the trailing
    // 77 stay as constructed.
    EXPECT_THAT(page.heard, ElementsAre("player-a:1-77", "player-a:2-77"));

    world->Host().Call("levelUp", {std::int32_t{3}});
    world->Host().Vibrate(100);
    EXPECT_TRUE(world->Host().CallBool("isWAppInstalled", {}));
    EXPECT_TRUE(behind.CallsTo("wLogin").empty());
    EXPECT_THAT(behind.CallsTo("levelUp"),
                ElementsAre(host::HostCall{"levelUp", {std::int32_t{3}}}));
    EXPECT_THAT(behind.Vibrations(), ElementsAre(100));
}

}  // namespace
