#include "client/app/singleton_behaviour.h"

#include <gtest/gtest.h>

#include "support/world_fixture.h"

// The log names the full type, so this one lives in the global namespace.
class SingletonProbe : public SingletonBehaviour<SingletonProbe> {};

namespace {

using Network = SingletonProbe;
const char* const kDuplicateLine =
    "Multi objects of singleton behaviour type SingletonProbe has been created.Count:";

}  // namespace

TEST(SingletonBehaviour, TheFirstInstanceStaysRegisteredAndDuplicatesAreCounted) {
    test::WorldFixture world;
    EXPECT_FALSE(Network::Instance()) << "never searched for or created";
    auto& first = world->CreateObject("first").AddComponent<Network>();
    EXPECT_EQ(Network::Instance().Get(), &first);
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 0);

    world->CreateObject("second").AddComponent<Network>();
    EXPECT_EQ(Network::Instance().Get(), &first);
    EXPECT_EQ(world.log->Count(engine::LogLevel::Error, std::string(kDuplicateLine) + "2"), 1);

    world->CreateObject("third").AddComponent<Network>();
    EXPECT_EQ(world.log->Count(engine::LogLevel::Error, std::string(kDuplicateLine) + "3"), 1);
    EXPECT_EQ(Network::Instance().Get(), &first);
}

TEST(SingletonBehaviour, DestroyingTheInstanceEmptiesItAndALaterOneRegisters) {
    test::WorldFixture world;
    auto& first = world->CreateObject("first").AddComponent<Network>();
    world->Destroy(first.Owner());
    world.Step();
    EXPECT_FALSE(Network::Instance());

    auto& next = world->CreateObject("next").AddComponent<Network>();
    EXPECT_EQ(Network::Instance().Get(), &next);
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 0);
}

TEST(SingletonBehaviour, DuplicatesAreNotReportedInADevelopmentRun) {
    test::WorldFixture world(/*developmentRun=*/true);
    world->CreateObject("first").AddComponent<Network>();
    world->CreateObject("second").AddComponent<Network>();
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 0);
}

TEST(SingletonBehaviour, InactiveDuplicatesAreNotCounted) {
    test::WorldFixture world;
    world->CreateObject("first").AddComponent<Network>();
    auto& hidden = world->CreateObject("hidden");
    hidden.SetActive(false);
    hidden.AddComponent<Network>();
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 0);
}

namespace shop {
struct Till {};
}  // namespace shop

TEST(TypeName, JoinsNamespacesWithDots) {
    EXPECT_EQ(engine::TypeName<shop::Till>(), "shop.Till");
    EXPECT_EQ(engine::TypeName<SingletonProbe>(), "SingletonProbe");
}
