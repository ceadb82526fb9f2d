/*
 * Checks that a group writes its Alpha into the images it collected in its first frame, leaving
 * red, green and blue alone. The collection is fixed from then on: an image that was inactive at
 * that moment, or was added later, keeps its own alpha.
 */
#include "client/ui/image_group.h"

#include <gtest/gtest.h>

#include "support/world_fixture.h"

TEST(ImageGroupTest, SetsTheAlphaOfTheImagesFoundOnTheFirstFrameOnly) {
    test::WorldFixture world;
    auto& root = world->CreateObject("panel");
    auto& own = root.AddComponent<engine::Image>();
    own.SetColor({0.2f, 0.4f, 0.6f, 1});
    auto& child = root.CreateChild("icon").AddComponent<engine::Image>();
    auto& hiddenObject = root.CreateChild("hidden");
    auto& hidden = hiddenObject.AddComponent<engine::Image>();
    hiddenObject.SetActive(false);
    auto& group = root.AddComponent<ImageGroup>();
    group.Alpha = 0.25f;
    world.Step();

    EXPECT_EQ(own.GetColor(), (engine::Color{0.2f, 0.4f, 0.6f, 0.25f}));
    EXPECT_FLOAT_EQ(child.GetColor().a, 0.25f);
    EXPECT_FLOAT_EQ(hidden.GetColor().a, 1) << "inactive when collected";

    auto& late = root.CreateChild("late").AddComponent<engine::Image>();
    hiddenObject.SetActive(true);
    group.Alpha = 1.5f;  // not clamped
    // The group's own image follows the new value, while the late child and the newly activated
    // one stay at 1, so the second frame collects nothing.
    world.Step();
    EXPECT_FLOAT_EQ(own.GetColor().a, 1.5f);
    EXPECT_FLOAT_EQ(late.GetColor().a, 1);
    EXPECT_FLOAT_EQ(hidden.GetColor().a, 1);
}
