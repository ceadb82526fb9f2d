/*
 * Checks that the animation components can be created by their registered names and that each one
 * reflects its fields in a fixed order. A local registry is filled, each type is created on one
 * shared object, its name is looked up again, and a visitor collects what it reflects. Names
 * ending in "()" are methods.
 */
#include "engine/animation/animation_components.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/reflect.h"
#include "engine/scene/component_types.h"
#include "support/field_visitors.h"
#include "support/world_fixture.h"

using ::testing::ElementsAreArray;

namespace {

using test::FieldNames;

}  // namespace

TEST(AnimationComponents, RegisteredByNameWithTheirFields) {
    test::WorldFixture world;
    engine::ComponentTypes types;
    engine::RegisterAnimationComponents(types);
    const struct {
        const char* type;
        std::vector<std::string> fields;
    } cases[] = {
        {"Animation", {"Clips", "Loop", "PlayOnStart"}},
        {"Animator", {"Triggers"}},
        {"ParticleSystem",
         {"Duration", "EmissionCount", "Lifetime", "Speed", "Angle", "Spread", "Gravity", "Loop",
          "Play()", "Stop()", "Emit()"}},
        {"CanvasGroup", {"Alpha"}},
    };
    auto& object = world->CreateObject("Holder");
    for (const auto& c : cases) {
        engine::Component* component = types.Create(c.type, object);
        ASSERT_TRUE(component) << c.type;
        ASSERT_TRUE(types.NameOf(*component));
        EXPECT_EQ(*types.NameOf(*component), c.type);
        FieldNames names;
        component->Reflect(names);
        // The match is exact in both content and order, so adding, renaming or moving a reflected
        // field means updating the table.
        EXPECT_THAT(names.names, ElementsAreArray(c.fields)) << c.type;
    }
}

TEST(AnimationComponents, TriggerRecordsListNameAndClip) {
    engine::AnimatorTrigger trigger;
    FieldNames names;
    trigger.Reflect(names);
    EXPECT_THAT(names.names, ElementsAreArray({"Name", "Clip"}));
}
