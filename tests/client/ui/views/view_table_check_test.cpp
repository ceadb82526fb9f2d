#include "client/ui/views/view_table_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/ui/views/view_names.h"
#include "tests/client/ui/views/view_scene.h"

using ::testing::ElementsAre;
using views_test::ViewScene;

namespace {

std::vector<std::string> Missing(std::initializer_list<std::string_view> present) {
    std::vector<std::string> missing;
    for (const std::string_view name : ViewName::kAll) {
        if (std::find(present.begin(), present.end(), name) == present.end()) {
            missing.push_back(std::string(name) + ": no view");
        }
    }
    return missing;
}

}  // namespace

TEST_F(ViewScene, TheViewTableCheckListsTheNamesWithoutAView) {
    EXPECT_EQ(CheckViewTable(world->ActiveScene()),
              Missing({ViewName::kUserCenter, ViewName::kSetting, ViewName::kRule,
                       ViewName::kCDView, ViewName::kGameQuit, ViewName::kTableAd}));
}

TEST(ViewTableCheck, ReportsDuplicatesAndViewsOutsideAllUI) {
    engine::TestWorld world(views_test::ViewAssets());
    RegisterViewComponents(world->Types());
    ASSERT_TRUE(world.LoadScene("duplicates", "scenes/duplicate_views.json"));
    auto expected = Missing({ViewName::kCDView, ViewName::kGameQuit, ViewName::kTableAd});
    expected.insert(expected.begin() + 1, "ui_cdview: 2 views");
    expected.insert(expected.begin() + 3, "ui_gamequit: not in AllUI");
    EXPECT_EQ(CheckViewTable(world->ActiveScene()), expected);

    engine::TestWorld empty(views_test::ViewAssets());
    EXPECT_EQ(CheckViewTable(empty->ActiveScene()).front(), "no UIManager");
}
