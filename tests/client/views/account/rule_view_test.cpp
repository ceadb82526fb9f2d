// The rule pages through the game's template: rows per page, their texts, re-entry from the
// stack, and a missing page parameter.
#include "client/views/account/rule_view.h"

#include <gtest/gtest.h>

#include <string>

#include "client/views/account/rule_type.h"
#include "support/list_geometry.h"
#include "tests/client/views/account/side_screen_session.h"

namespace {

// The view manager, the real string table and the game's template come from the session, so the
// tests compare labels with the texts a player would read.
struct RuleViewTest : ::testing::Test, side_test::SideSession {
    void SetUp() override { game.LogIn(); }

    RuleView& Rules() { return View<RuleView>("ui_rule"); }
    engine::GameObject& Grid() { return Object("canvas/ui_rule/grid/content"); }
    /// Rows in the grid that are not on their way out.
    int Rows() {
        // A destroyed object can still be a child of the grid for a while, so rows already marked
        // for destruction are left out; ChildCount() alone would count them.
        int rows = 0;
        for (std::size_t i = 0; i < Grid().ChildCount(); ++i) {
            rows += Grid().Child(i).IsDestroyRequested() ? 0 : 1;
        }
        return rows;
    }
    void Open(RuleType type) {
        Manager().Show<RuleView>(type);
        game.Step();
    }
};

TEST_F(RuleViewTest, EachPageShowsItsNumberedRulesAndTheCloseButtonClearsThem) {
    // The prefix builds the string keys: "guide" with row 1 gives rule_guide_title_1 and
    // rule_guide_des_1.
    struct Case {
        RuleType type;
        const char* title;
        const char* prefix;
        int rows;
    };
    for (const Case& c : {Case{RuleType::Guide, "rule_guide_title", "guide", 5},
                          Case{RuleType::Build, "rule_build_title", "build", 3},
                          Case{RuleType::GetMoney, "rule_getmoney_title", "getmoney", 3}}) {
        SCOPED_TRACE(c.title);
        Open(c.type);
        EXPECT_EQ(Label("canvas/ui_rule/header/title"), Text(c.title));
        // Has to stop the test on a wrong count, because the loop below looks up each row by name
        // and dereferences it.
        ASSERT_EQ(Rows(), c.rows);
        for (int n = 1; n <= c.rows; ++n) {
            const std::string row = "canvas/ui_rule/grid/content/rule_" + std::to_string(n);
            const std::string number = std::to_string(n);
            EXPECT_EQ(Label(row + "/title"),
                      Text("rule_" + std::string(c.prefix) + "_title_" + number));
            EXPECT_EQ(Label(row + "/content"),
                      Text("rule_" + std::string(c.prefix) + "_des_" + number));
        }
        // Stacked from the top, each row below the one before, in a content of their height
        // that starts at the top of the list.
        EXPECT_GT(Object("canvas/ui_rule/grid/content/rule_1").WorldPosition().y,
                  Object("canvas/ui_rule/grid/content/rule_2").WorldPosition().y);
        // Gives the layout a further step before the row geometry is measured.
        game.Step();
        EXPECT_EQ(test::RowsFitContent(Grid(), 0.5f), "");
        EXPECT_TRUE(test::WithinViewport(Object("canvas/ui_rule/grid/content/rule_1")));
        EXPECT_FLOAT_EQ(test::ScrollViewAt(World(), "canvas/ui_rule/grid")->NormalizedPosition(),
                        0);
        game.Screenshot("ui_rule_" + std::string(c.prefix));
        game.Tap("canvas/ui_rule/close");
        EXPECT_FALSE(Active("canvas/ui_rule"));
        // The same view serves the next page of the loop, so rows left behind here would be added
        // to that page's count.
        EXPECT_EQ(Rows(), 0);
        EXPECT_FALSE(Manager().ShowingUI());
    }
    // Expected and shown texts both come from the string table; this check makes sure that none of
    // the keys used was missing from it.
    EXPECT_EQ(MissingKeys(), 0);
}

TEST_F(RuleViewTest, APageReenteredFromTheStackShowsItsRulesOnce) {
    Open(RuleType::Guide);
    // The host's quit callback opens the quit question above the rules. Closing it enters the rule
    // view again from the stack, without a page parameter from the test.
    World().HostCallback("SDKManager", "GameQuit");
    game.Step();
    ASSERT_TRUE(Active("canvas/ui_gamequit"));
    game.Tap("canvas/ui_gamequit/close");
    ASSERT_TRUE(Active("canvas/ui_rule"));
    EXPECT_EQ(Rules().Type(), RuleType::Guide);
    // Five and not ten: the re-entry must not stack a second set of rows on the first.
    EXPECT_EQ(Rows(), 5);
    EXPECT_EQ(World().Log().CountContaining(engine::LogLevel::Error, "ui_rule"), 0)
        << "a re-entry is no error: " << game.ErrorLines();
}

TEST_F(RuleViewTest, AMissingOrUnknownPageKeepsThePageShownLast) {
    // Makes Build, with its 3 rows, the page shown last, which each case below has to fall back
    // to.
    Open(RuleType::Build);
    game.Tap("canvas/ui_rule/close");
    // Three ways to name no page: no parameter at all, a number that is no page, and a text in
    // place of the type.
    for (const engine::ValueList& parms :
         {engine::ValueList{}, engine::ValueList{std::int32_t{0}}, engine::ValueList{"Guide"}}) {
        // Shown by name with a raw list, since Open() takes only a RuleType and could not pass
        // these values.
        Manager().ShowUI(RuleView::kViewName, parms);
        game.Step();
        EXPECT_EQ(Rules().Type(), RuleType::Build);
        EXPECT_EQ(Rows(), 3);
        game.Tap("canvas/ui_rule/close");
    }
    EXPECT_EQ(World().Log().CountContaining(engine::LogLevel::Error, "no rule page"), 2)
        << "0 and a text; the empty list is a re-entry";
}

}  // namespace
