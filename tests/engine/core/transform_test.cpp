#include <gtest/gtest.h>

#include "support/world_fixture.h"

namespace {

void ExpectNear(engine::Vector3 actual, engine::Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

}  // namespace

TEST(Transform, WorldPositionGoesThroughEveryParent) {
    test::WorldFixture world;
    auto& root = world->CreateObject("root");
    root.Transform().localPosition = {100, 50, 0};
    root.Transform().localScale = {2, 2, 1};
    auto& middle = root.CreateChild("middle");
    middle.Transform().localPosition = {10, 0, 0};
    middle.Transform().localRotation = 90;
    auto& leaf = middle.CreateChild("leaf");
    leaf.Transform().localPosition = {5, 0, 1};

    ExpectNear(root.WorldPosition(), {100, 50, 0});
    ExpectNear(middle.WorldPosition(), {120, 50, 0});
    // A quarter turn, then twice the size.
    ExpectNear(leaf.WorldPosition(), {120, 60, 1});

    leaf.SetWorldPosition({100, 50, 0});
    ExpectNear(leaf.WorldPosition(), {100, 50, 0});
    ExpectNear(leaf.Transform().localPosition, {0, 10, 0});
}

TEST(Transform, WorldRectFollowsPivotSizeAndScale) {
    test::WorldFixture world;
    auto& root = world->CreateObject("root");
    root.Transform().localScale = {2, 1, 1};
    auto& button = root.CreateChild("button");
    button.Transform().localPosition = {10, 20, 0};
    button.Transform().size = {100, 40};
    button.Transform().pivot = {0, 1};
    EXPECT_EQ(button.WorldRect(), (engine::Rect{20, -20, 200, 40}));
    EXPECT_TRUE(button.WorldRect().Contains({21, -19}));
    EXPECT_FALSE(button.WorldRect().Contains({19, -19}));
}
