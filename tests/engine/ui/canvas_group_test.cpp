/*
 * Checks that an object's effective alpha is the product of its own group's and its ancestors',
 * each clamped to the range 0 to 1, where an object without a group counts as 1.
 */
#include "engine/ui/canvas_group.h"

#include <gtest/gtest.h>

#include "support/world_fixture.h"

TEST(CanvasGroup, AlphaMultipliesThroughTheParents) {
    test::WorldFixture world;
    auto& root = world->CreateObject("Root");
    auto& middle = root.CreateChild("Middle");
    auto& leaf = middle.CreateChild("Leaf");
    EXPECT_EQ(engine::HierarchyAlpha(leaf), 1);

    root.AddComponent<engine::CanvasGroup>().Alpha = 0.5f;
    leaf.AddComponent<engine::CanvasGroup>().Alpha = 0.5f;
    EXPECT_EQ(engine::HierarchyAlpha(leaf), 0.25f);
    // The product runs upwards only: the leaf's group leaves its parent alone.
    EXPECT_EQ(engine::HierarchyAlpha(middle), 0.5f);

    middle.AddComponent<engine::CanvasGroup>().Alpha = 3;  // clamped to 1
    EXPECT_EQ(engine::HierarchyAlpha(leaf), 0.25f);
    root.GetComponent<engine::CanvasGroup>()->Alpha = -1;  // clamped to 0
    EXPECT_EQ(engine::HierarchyAlpha(leaf), 0);
}
