/*
 * Checks how SingletonBehaviour registers an instance, counts duplicates and lets go of a
 * destroyed one, then how TypeName spells the type that its log line names. Each singleton test
 * builds its own world, and duplicates show up only as error lines in that world's log.
 */
#include "client/app/singleton_behaviour.h"

#include <gtest/gtest.h>

#include "support/world_fixture.h"

// The log names the full type, so this one lives in the global namespace.
class SingletonProbe : public SingletonBehaviour<SingletonProbe> {};

namespace {

using NetworkStandIn = SingletonProbe;
// Ends before the number, so that each check appends the count it expects.
const char* const kDuplicateLine =
    "Multi objects of singleton behaviour type SingletonProbe has been created.Count:";

}  // namespace

TEST(SingletonBehaviour, TheFirstInstanceStaysRegisteredAndDuplicatesAreCounted) {
    test::WorldFixture world;
    EXPECT_FALSE(NetworkStandIn::Instance()) << "never searched for or created";
    auto& first = world->CreateObject("first").AddComponent<NetworkStandIn>();
    EXPECT_EQ(NetworkStandIn::Instance().Get(), &first);
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 0);

    // The count takes in the registered instance: the second component logs 2 and the third logs
    // 3, while Instance() stays with the first.
    world->CreateObject("second").AddComponent<NetworkStandIn>();
    EXPECT_EQ(NetworkStandIn::Instance().Get(), &first);
    EXPECT_EQ(world.log->Count(engine::LogLevel::Error, std::string(kDuplicateLine) + "2"), 1);

    world->CreateObject("third").AddComponent<NetworkStandIn>();
    EXPECT_EQ(world.log->Count(engine::LogLevel::Error, std::string(kDuplicateLine) + "3"), 1);
    EXPECT_EQ(NetworkStandIn::Instance().Get(), &first);
}

TEST(SingletonBehaviour, DestroyingTheInstanceEmptiesItAndALaterOneRegisters) {
    test::WorldFixture world;
    auto& first = world->CreateObject("first").AddComponent<NetworkStandIn>();
    world->Destroy(first.Owner());
    // The step lets the destruction finish before Instance() is read.
    world.Step();
    EXPECT_FALSE(NetworkStandIn::Instance());

    auto& next = world->CreateObject("next").AddComponent<NetworkStandIn>();
    EXPECT_EQ(NetworkStandIn::Instance().Get(), &next);
    // The destroyed component must no longer count, or this one would be reported as a duplicate
    // with a count of 2.
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 0);
}

TEST(SingletonBehaviour, DuplicatesAreNotReportedInADevelopmentRun) {
    test::WorldFixture world(/*developmentRun=*/true);
    world->CreateObject("first").AddComponent<NetworkStandIn>();
    world->CreateObject("second").AddComponent<NetworkStandIn>();
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 0);
}

TEST(SingletonBehaviour, InactiveDuplicatesAreNotCounted) {
    test::WorldFixture world;
    world->CreateObject("first").AddComponent<NetworkStandIn>();
    auto& hidden = world->CreateObject("hidden");
    // Hidden before the component is added, so the component is never active. Added to an active
    // object, it would log a count of 2 as in the first test.
    hidden.SetActive(false);
    hidden.AddComponent<NetworkStandIn>();
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 0);
}

namespace shop {
struct Till {};
}  // namespace shop

TEST(TypeName, JoinsNamespacesWithDots) {
    EXPECT_EQ(engine::TypeName<shop::Till>(), "shop.Till");
    // A global type gets no prefix, which is why kDuplicateLine holds the bare name.
    EXPECT_EQ(engine::TypeName<SingletonProbe>(), "SingletonProbe");
}
