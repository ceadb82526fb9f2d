/*
 * Compares the views found in a scene with a table of expected view names, in both directions:
 * table names that have no view, and views that have no place in the table. Missing builds the
 * expected report from the same name table the check is given, so the tests name only the views a
 * scene holds. A fixture scene, a scene with duplicates and a world without a loaded scene are
 * covered.
 */
#include "client/ui/views/view_table_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/views/main_scene_views.h"
#include "tests/client/ui/views/view_scene.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using views_test::ViewScene;

namespace {

// Walks the whole table and keeps its order, because the reports are compared as ordered lists.
std::vector<std::string> Missing(std::initializer_list<std::string_view> present) {
    std::vector<std::string> missing;
    for (const std::string_view name : MainSceneViews::kNames) {
        if (std::find(present.begin(), present.end(), name) == present.end()) {
            missing.push_back(std::string(name) + ": no view");
        }
    }
    return missing;
}

}  // namespace

TEST_F(ViewScene, TheViewTableCheckListsTheNamesWithoutAView) {
    EXPECT_EQ(CheckViewTable(world->ActiveScene(), MainSceneViews::kNames),
              Missing({UserCenterView::kViewName, SettingView::kViewName, RuleView::kViewName,
                       CDView::kViewName, GameQuitView::kViewName, TableAdView::kViewName}));
}

TEST_F(ViewScene, TheViewsOutsideTheTableAreListedInTheManagersOrder) {
    EXPECT_THAT(ViewsOutsideTable(world->ActiveScene(), MainSceneViews::kNames),
                ElementsAre("feed_b", "temp"));
    // With feed_b and temp added to the names, no view of the scene is left over.
    const std::string_view all[] = {"ui_setting", "ui_usercenter", "ui_rule",    "ui_cdview",
                                    "feed_b",     "ui_gamequit",   "ui_tablead", "temp"};
    EXPECT_THAT(ViewsOutsideTable(world->ActiveScene(), all), IsEmpty());
}

TEST(ViewTableCheck, ReportsDuplicatesAndViewsOutsideTheManager) {
    engine::TestWorld world(views_test::ViewAssets());
    RegisterViewComponents(world->Types());
    MainSceneViews::Register(world->Types());
    ASSERT_TRUE(world.LoadScene("duplicates", "scenes/duplicate_views.json"));
    auto expected = Missing({CDView::kViewName, GameQuitView::kViewName, TableAdView::kViewName});
    // The positions count the lines already inserted: index 3 is right only after the duplicate
    // line has gone in at index 1.
    expected.insert(expected.begin() + 1, "ui_cdview: 2 views");
    expected.insert(expected.begin() + 3, "ui_gamequit: not under the view manager");
    EXPECT_EQ(CheckViewTable(world->ActiveScene(), MainSceneViews::kNames), expected);

    // No scene is loaded into this world, so the first line of the report is the absent manager,
    // and the reverse check returns an empty list.
    engine::TestWorld empty(views_test::ViewAssets());
    EXPECT_EQ(CheckViewTable(empty->ActiveScene(), MainSceneViews::kNames).front(), "no UIManager");
    EXPECT_THAT(ViewsOutsideTable(empty->ActiveScene(), MainSceneViews::kNames), IsEmpty());
}
