/*
 * Exercises the manager that shows one view at a time and keeps the open ones on a stack of names.
 * ShowUI hides the current view and enters the named one; CloseUI pops the top name and enters
 * whatever is then on top, with the parameters kept for it. The current view and the top of the
 * stack can differ, and several tests depend on that. Probes on the scene's views record the
 * parameters of entries and resumes, and can run code during an entry.
 */
#include "client/ui/views/ui_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/client/ui/views/view_scene.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using views_test::ViewScene;

namespace {

// What a probe records for an entry without parameters, whether ShowUI was given an empty list or
// none.
const engine::ValueList kNone;

// Picks the lines the views log when they are initialised, in log order, so a test can check both
// the order and the count.
std::vector<std::string> InitLines(const engine::CaptureLogSink& log) {
    std::vector<std::string> lines;
    for (const auto& entry : log.Entries()) {
        if (entry.text.starts_with("init ")) {
            lines.push_back(entry.text);
        }
    }
    return lines;
}

}  // namespace

TEST_F(ViewScene, InitRunsOnceInSceneOrderBeforeAnythingShows) {
    EXPECT_THAT(InitLines(world.Log()),
                ElementsAre("init ui_setting", "init ui_usercenter", "init ui_rule"));
    EXPECT_FALSE(Manager().ShowingUI());
    EXPECT_EQ(Manager().CurrentUI(), nullptr);
    Manager().ShowUI("ui_usercenter");
    world.Step();
    // Showing a view and running a frame adds no further init line.
    EXPECT_EQ(InitLines(world.Log()).size(), 3u);
}

TEST_F(ViewScene, ClosingTheSettingsReentersTheUserCentreWithNoParameters) {
    Manager().ShowUI("ui_usercenter", {});
    ASSERT_TRUE(world.IsActive("canvas/ui_usercenter"));
    // A shown view moves to the first place among its siblings, and a closed one to the last, as
    // checked further down.
    EXPECT_EQ(world.Find("canvas/ui_usercenter")->SiblingIndex(), 0) << "shown views come first";

    ASSERT_TRUE(world.Click("canvas/ui_usercenter/settings"));
    EXPECT_FALSE(world.IsActive("canvas/ui_usercenter"));
    EXPECT_TRUE(world.IsActive("canvas/ui_setting"));
    EXPECT_EQ(CurrentName(), "ui_setting");
    EXPECT_THAT(Manager().OpenNames(), ElementsAre("ui_usercenter", "ui_setting"));

    ASSERT_TRUE(world.Click("canvas/ui_setting/close"));
    EXPECT_FALSE(world.IsActive("canvas/ui_setting"));
    EXPECT_EQ(world.Find("canvas/ui_setting")->SiblingIndex(),
              static_cast<int>(world.Find("canvas")->ChildCount()) - 1)
        << "a closed view goes last";
    EXPECT_TRUE(world.IsActive("canvas/ui_usercenter"));
    EXPECT_EQ(CurrentName(), "ui_usercenter");
    // The return from the settings counts as a second entry, again without parameters, while the
    // settings were entered once.
    EXPECT_THAT(Probe("ui_usercenter").entries, ElementsAre(kNone, kNone));
    EXPECT_THAT(Probe("ui_setting").entries, ElementsAre(kNone));
    EXPECT_THAT(Manager().OpenNames(), ElementsAre("ui_usercenter"));
}

TEST_F(ViewScene, ShowingTheCurrentViewAgainChangesNothing) {
    Manager().ShowUI("ui_rule", {2});
    Manager().ShowUI("ui_rule", {3});
    // The second call is dropped whole: no new entry, and its parameter 3 is not delivered.
    EXPECT_THAT(Probe("ui_rule").entries, ElementsAre(engine::ValueList{2}));
    EXPECT_THAT(Manager().OpenNames(), ElementsAre("ui_rule"));
    EXPECT_TRUE(world.IsActive("canvas/ui_rule"));
}

TEST_F(ViewScene, AnUnknownNameHidesTheCurrentViewAndLogs) {
    Manager().ShowUI("ui_usercenter");
    Manager().ShowUI("ui_nowhere", {1.5f});
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "ui not exist : ui_nowhere"), 1);
    EXPECT_FALSE(world.IsActive("canvas/ui_usercenter"));
    EXPECT_EQ(Manager().CurrentUI(), nullptr);
    // ShowingUI goes by the stack, not by the current view, so it stays true here although
    // CurrentUI is null. The unknown name was never pushed.
    EXPECT_TRUE(Manager().ShowingUI());
    EXPECT_THAT(Manager().OpenNames(), ElementsAre("ui_usercenter"));

    // Nothing is current now: the close logs, pops nothing, finishes, and shows the top again.
    bool finished = false;
    // The callback must run even though there was nothing to close, or a caller that continues
    // from it would be stuck.
    Manager().CloseUI([&] { finished = true; });
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "no ui showing"), 1);
    EXPECT_TRUE(finished);
    EXPECT_EQ(CurrentName(), "ui_usercenter");
    EXPECT_THAT(Manager().OpenNames(), ElementsAre("ui_usercenter"));
}

TEST_F(ViewScene, ClosingTheLastViewEmptiesTheStack) {
    Manager().ShowUI("ui_usercenter");
    ASSERT_TRUE(world.Click("canvas/ui_usercenter/close"));
    EXPECT_FALSE(Manager().ShowingUI());
    EXPECT_THAT(Manager().OpenNames(), IsEmpty());
    EXPECT_EQ(Manager().CurrentUI(), nullptr);
    EXPECT_FALSE(world.IsActive("canvas/ui_usercenter"));
    // The last close enters no other view, so the single entry is still the opening.
    EXPECT_THAT(Probe("ui_usercenter").entries, ElementsAre(kNone));
}

TEST_F(ViewScene, ANameLowerOnTheStackIsNotMovedAndClosingPopsTheTop) {
    Manager().ShowUI("ui_usercenter");
    Manager().ShowUI("ui_rule", {2});
    EXPECT_THAT(Manager().OpenNames(), ElementsAre("ui_usercenter", "ui_rule"));
    // The user centre comes to the front, but its name stays at the bottom, so the current view is
    // no longer the top of the stack.
    Manager().ShowUI("ui_usercenter");
    EXPECT_THAT(Manager().OpenNames(), ElementsAre("ui_usercenter", "ui_rule"));
    EXPECT_EQ(CurrentName(), "ui_usercenter");

    Manager().CloseUI();  // pops "ui_rule", the top, though the user centre was current
    EXPECT_THAT(Manager().OpenNames(), ElementsAre("ui_usercenter"));
    EXPECT_EQ(CurrentName(), "ui_usercenter");
    EXPECT_FALSE(world.IsActive("canvas/ui_rule"));
    // The three entries are the opening, the second ShowUI and the return after the close.
    EXPECT_EQ(Probe("ui_usercenter").entries.size(), 3u);
}

TEST_F(ViewScene, AViewReopenedFromTheStackKeepsTheParametersItWasShownWith) {
    Manager().ShowUI("ui_rule", {2});
    world.HostCallback("SDKManager", "GameQuit");
    world.Step();
    ASSERT_EQ(CurrentName(), "ui_gamequit");
    ASSERT_TRUE(world.Click("canvas/ui_gamequit/close"));
    EXPECT_EQ(CurrentName(), "ui_rule");
    // The return from the quit question passes 2 again, though the close itself supplied no
    // parameters for this view.
    EXPECT_THAT(Probe("ui_rule").entries, ElementsAre(engine::ValueList{2}, engine::ValueList{2}));

    // Once closed, a view is forgotten: opened afresh it gets only what it is given.
    Manager().CloseUI();
    Manager().ShowUI("ui_rule");
    EXPECT_EQ(Probe("ui_rule").entries.back(), kNone);
}

TEST_F(ViewScene, AViewThatClosesItselfOnEntryStaysHidden) {
    Manager().ShowUI("ui_usercenter");
    // The close runs inside ShowUI, before that call has returned. ShowUI must then not activate
    // the view it was opening, since the nested call has already brought back the user centre.
    Probe("ui_rule").onEnter = [this] { Manager().CloseUI(); };
    Manager().ShowUI("ui_rule", {2});
    EXPECT_FALSE(world.IsActive("canvas/ui_rule"));
    EXPECT_EQ(CurrentName(), "ui_usercenter");
    EXPECT_TRUE(world.IsActive("canvas/ui_usercenter"));
    EXPECT_THAT(Manager().OpenNames(), ElementsAre("ui_usercenter"));
}

TEST_F(ViewScene, AReentryFromTheStackResumesAndANewOpeningOfALowerNameStartsOver) {
    Manager().ShowUI("ui_usercenter");
    Manager().ShowUI("ui_rule", {2});
    Manager().ShowUI("ui_usercenter", {1});  // its name is lower on the stack: a new opening
    EXPECT_THAT(Probe("ui_usercenter").entries, ElementsAre(kNone, engine::ValueList{1}));
    // Showing a view by name is an entry but not a resume, even when the view was already on the
    // stack.
    EXPECT_THAT(Probe("ui_usercenter").resumes, IsEmpty());

    Manager().CloseUI();  // pops "ui_rule"; the user centre comes back from the stack
    // The resume gets 1, the parameter of the latest showing, not the empty list of the first.
    EXPECT_THAT(Probe("ui_usercenter").resumes, ElementsAre(engine::ValueList{1}));

    // The close above removed this view from the stack, so 3 belongs to a new opening and replaces
    // the earlier 2.
    Manager().ShowUI("ui_rule", {3});
    world.HostCallback("SDKManager", "GameQuit");
    world.Step();
    ASSERT_TRUE(world.Click("canvas/ui_gamequit/close"));
    EXPECT_EQ(CurrentName(), "ui_rule");
    EXPECT_THAT(Probe("ui_rule").resumes, ElementsAre(engine::ValueList{3}));
    // A resume is recorded as an entry too: 2 and 3 come from ShowUI, and the second 3 from the
    // return after the quit question.
    EXPECT_THAT(Probe("ui_rule").entries,
                ElementsAre(engine::ValueList{2}, engine::ValueList{3}, engine::ValueList{3}));
}

TEST_F(ViewScene, AViewThatClosesItselfOrOpensAnotherWhenResumedStaysHidden) {
    // What the view does when it is resumed, then the view that should be in front and the stack
    // that should remain.
    struct Case {
        const char* name;
        std::function<void()> onResume;
        const char* current;
        std::vector<std::string> open;
    };
    const Case cases[] = {
        {"closes itself", [this] { Manager().CloseUI(); }, "ui_usercenter", {"ui_usercenter"}},
        {"opens the settings",
         [this] { Manager().ShowUI("ui_setting"); },
         "ui_setting",
         {"ui_usercenter", "ui_rule", "ui_setting"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Manager().ShowUI("ui_usercenter");
        Manager().ShowUI("ui_rule", {2});
        world.HostCallback("SDKManager", "GameQuit");
        world.Step();
        // Set after the view's first entry, so the action runs only when the close below resumes
        // it. The stack is then ui_usercenter, ui_rule, and the action closes the top or puts the
        // settings on it.
        Probe("ui_rule").onEnter = c.onResume;
        ASSERT_TRUE(world.Click("canvas/ui_gamequit/close"));
        EXPECT_FALSE(world.IsActive("canvas/ui_rule"));
        EXPECT_EQ(CurrentName(), c.current);
        EXPECT_TRUE(world.IsActive(std::string("canvas/") + c.current));
        EXPECT_EQ(Manager().OpenNames(), c.open);

        // The action has to be removed before the stack is emptied. In the second case, closing
        // the settings would resume this view, which would open the settings again, and the loop
        // would never end.
        Probe("ui_rule").onEnter = nullptr;
        while (Manager().ShowingUI()) {
            Manager().CloseUI();
        }
    }
}

// What tells one opening of a view from the next: closing it and opening it again, even
// within one frame, is a new opening; hidden under another, resumed or shown by name again
// while it is lower on the stack, it is the same one.
TEST_F(ViewScene, EachOpeningOfAViewHasItsOwnNumberUntilItCloses) {
    // Zero means that the view is not open, so a real opening must have another number.
    EXPECT_EQ(Manager().OpeningOf("ui_rule"), 0u);
    Manager().ShowUI("ui_rule", {2});
    const std::uint64_t first = Manager().OpeningOf("ui_rule");
    EXPECT_NE(first, 0u);

    Manager().ShowUI("ui_usercenter");
    const std::uint64_t centre = Manager().OpeningOf("ui_usercenter");
    EXPECT_NE(centre, 0u);
    EXPECT_NE(centre, first);
    EXPECT_EQ(Manager().OpeningOf("ui_rule"), first) << "hidden under another view";
    Manager().ShowUI("ui_rule", {3});
    EXPECT_EQ(Manager().OpeningOf("ui_rule"), first) << "shown by name while lower on the stack";
    // At this point ui_rule is in front but ui_usercenter is the top name. The settings go above
    // that, so closing them brings back ui_usercenter and not the view that was last in front.
    Manager().ShowUI("ui_setting");
    Manager().CloseUI();
    EXPECT_EQ(CurrentName(), "ui_usercenter");
    EXPECT_EQ(Manager().OpeningOf("ui_setting"), 0u) << "closed";
    Manager().CloseUI();
    EXPECT_EQ(CurrentName(), "ui_rule");
    EXPECT_EQ(Manager().OpeningOf("ui_rule"), first) << "resumed from the stack";
    EXPECT_EQ(Manager().OpeningOf("ui_usercenter"), 0u);

    // Closed and opened again before any frame ran, as an opener that waits for no view does.
    Manager().CloseUI([this] { Manager().ShowUI("ui_rule", {4}); });
    // The callback opened the view inside CloseUI, with no step in between, so the new number
    // cannot rely on a frame passing.
    const std::uint64_t second = Manager().OpeningOf("ui_rule");
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    Manager().CloseUI();
    Manager().ShowUI("ui_rule");
    // A third opening matches neither earlier number, so a number from a closed opening does not
    // become valid again.
    EXPECT_NE(Manager().OpeningOf("ui_rule"), second);
    EXPECT_NE(Manager().OpeningOf("ui_rule"), first);
}

// Show<View>(...) takes exactly the kinds of View::Parms, in order: no conversion may turn a
// swapped float and bool into a valid call.
struct TwoParmView {
    static engine::ValueList Parms(float gold, bool playAd) { return {gold, playAd}; }
};
using TwoParms = view_parms::Kinds<decltype(&TwoParmView::Parms)>;
// Const and references are ignored, so a variable can be passed as well as a temporary.
static_assert(TwoParms::Match<float, bool>());
static_assert(TwoParms::Match<const float&, bool&>());
// C++ would convert bool to float and back without complaint, so the types must match exactly. A
// double in place of a float, a missing argument and an extra one are refused as well.
static_assert(!TwoParms::Match<bool, float>());
static_assert(!TwoParms::Match<double, bool>());
static_assert(!TwoParms::Match<float>());
static_assert(!TwoParms::Match<float, bool, bool>());

TEST(UIManagerViews, AreTheViewsUnderItsNodeAndTheFirstOfANameKeepsIt) {
    engine::TestWorld world(views_test::ViewAssets());
    // The world is built by hand here because a different scene is needed; the view types must be
    // registered before it is loaded.
    RegisterViewComponents(world->Types());
    MainSceneViews::Register(world->Types());
    world.LoadScene("duplicates", "scenes/duplicate_names.json");  // logs the duplicate
    ASSERT_EQ(world->ActiveScene().Name(), "duplicates");
    UIManager& manager = *UIManager::Instance();
    std::vector<std::string> held;
    for (const engine::Ref<UIBase>& view : manager.AllUI) {
        held.push_back(view->Owner().Name());
    }
    // Both views of the same name stay in the list. The duplicate only loses the lookup by name,
    // as the ShowUI below shows.
    EXPECT_THAT(held, ElementsAre("ui_tablead", "ui_cdview", "ui_cdview"));
    EXPECT_EQ(world.Log().CountContaining(engine::LogLevel::Error,
                                          "ui manager: two views are named ui_cdview"),
              1);

    manager.ShowUI("ui_cdview");
    // The first one is directly under the canvas and answers to the name; the one inside the box
    // stays hidden.
    EXPECT_TRUE(world.IsActive("canvas/ui_cdview"));
    EXPECT_FALSE(world.IsActive("canvas/box/ui_cdview"));
    manager.ShowUI("ui_gamequit");
    EXPECT_EQ(world.Log().CountContaining(engine::LogLevel::Error, "ui not exist : ui_gamequit"), 1)
        << "a view outside the manager's node is not registered";
}

TEST(UIManagerTraverse, VisitsEachNodeBeforeItsChildrenInChildOrder) {
    engine::TestWorld world;
    auto& root = world->CreateObject("root");
    auto& a = root.CreateChild("a");
    a.CreateChild("a1").CreateChild("a1x");
    // An inactive node is visited like the others, and so are the nodes below it.
    a.SetActive(false);
    root.CreateChild("b");
    std::vector<std::string> seen;
    UIManager::Traverse(root, [&](engine::GameObject& node) { seen.push_back(node.Name()); });
    // The walk goes down before it goes sideways: a1 and a1x come before b, the sibling of a.
    EXPECT_THAT(seen, ElementsAre("root", "a", "a1", "a1x", "b"));
}
