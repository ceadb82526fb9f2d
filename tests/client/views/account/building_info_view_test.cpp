// The building catalogue through the game's template against the reference server: greying and
// locks by the player's level (hidden images included), the red-pocket markers, the detail panel
// with the server's progress, and reopening.
#include "client/views/account/building_info_view.h"

#include <gtest/gtest.h>

#include <string>

#include "client/model/config.h"
#include "client/net/server_call.h"
#include "client/services/format_utils.h"
#include "client/ui/bar_filler.h"
#include "client/views/account/building_info_item.h"
#include "client/views/account/rule_view.h"
#include "engine/animation/animation.h"
#include "support/list_geometry.h"
#include "tests/client/views/account/side_screen_session.h"
#include "wire/api_calls.h"

namespace {

// Both paths start at the scene's canvas, and the detail panel lies inside the catalogue, so
// leaving the catalogue hides the panel with it.
constexpr const char* kView = "canvas/ui_building_info";
constexpr const char* kDetail = "canvas/ui_building_info/detail";

// Levels count from 1, so slot_1 holds level 1. The path ends at the building_item inside the
// slot, which is the object that takes the tap and carries the lock, labels and marker.
std::string Slot(int level) {
    return std::string(kView) + "/list/content/slot_" + std::to_string(level) + "/building_item";
}

// Each test gets a fresh fixture, and with it a session and a log-in of its own, so a level
// reached or a panel opened in one test does not carry over through the fixture.
struct BuildingInfoViewTest : ::testing::Test, side_test::SideSession {
    BuildingInfoViewTest()
        : SideSession(side_test::SideOptions([](server::Balance& balance) {
              // The balance list counts from 0 while levels count from 1: at(1) is level 2 and
              // at(2) is level 3. The interval is in milliseconds, so 5000 and 120000 come out in
              // the detail of level 2 as 每5秒产出 12.0万. The tests below rely on these values and on
              // the red pocket of level 3.
              balance.levels.at(1).interval = 5000;
              balance.levels.at(1).income = 120000;
              balance.levels.at(2).hasRodPocket = true;
          })) {}

    // The log-in comes before each test body, since the bodies read the player and the building
    // configuration straight away.
    void SetUp() override { game.LogIn(); }

    BuildingInfoView& Catalogue() { return View<BuildingInfoView>("ui_building_info"); }
    // Sets the level first and shows the view afterwards, because the catalogue takes the player's
    // level when it is entered. The player's present money is passed back in so that only the
    // level is meant to change. The step then lets the opened view run a frame before anything is
    // read or tapped.
    void OpenAt(std::int32_t level) {
        GetPlayer().LevelUp(level, GetPlayer().Money());
        Manager().Show<BuildingInfoView>();
        game.Step();
    }
    BuildingItem& Item(int level) { return *Object(Slot(level)).GetComponent<BuildingItem>(); }
    // Counts the pictures under the detail's root without those already marked for destruction. A
    // replaced picture can still hang under its parent after the request, so ChildCount alone
    // could report 2 where one picture is live.
    std::size_t Pictures() {
        std::size_t live = 0;
        engine::GameObject& root = Object(std::string(kDetail) + "/frame/content/building_root");
        for (std::size_t i = 0; i < root.ChildCount(); ++i) {
            live += root.Child(i).IsDestroyRequested() ? 0 : 1;
        }
        return live;
    }
};

TEST_F(BuildingInfoViewTest, ReachedLevelsAreInColourAndHigherOnesGreyBehindALock) {
    OpenAt(3);
    const auto& items = Catalogue().Items();
    ASSERT_EQ(items.size(), 30u);
    EXPECT_EQ(Label(std::string(kView) + "/level_banner/text"), "当前等级 Lv.3");
    for (int level = 1; level <= 30; ++level) {
        SCOPED_TRACE(level);
        BuildingItem& item = Item(level);
        // The boundary belongs to the reached side: at player level 3, slot 3 is in colour and
        // slot 4 is the first one grey and locked.
        const bool reached = level <= 3;
        EXPECT_EQ(item.ShownLevel(), level);
        EXPECT_EQ(item.Enabled(), reached);
        EXPECT_EQ(Active(Slot(level) + "/lock"), !reached);
        EXPECT_EQ(Label(Slot(level) + "/level"), "Lv." + std::to_string(level));
        EXPECT_EQ(Label(Slot(level) + "/name"), Config::Instance()->GetBuildingConfig(level)->Name);
        // Every picture image, the hidden broken one among them, has the look of the level.
        ASSERT_FALSE(item.Images().empty());
        // Starts again for each level, so every one of the thirty pictures has to contribute at
        // least one hidden image. A collection that skipped inactive objects would leave this
        // false and fail the check after the loop.
        bool hidden = false;
        for (const auto& image : item.Images()) {
            ASSERT_TRUE(image);
            hidden = hidden || !image->Owner().ActiveInHierarchy() || !image->Owner().ActiveSelf();
            // An empty material path is the normal look of a reached level; a locked one must have
            // the grey material on each image, the hidden ones too.
            EXPECT_EQ(image->Material().path, reached ? "" : "materials/grey.json");
        }
        EXPECT_TRUE(hidden) << "the hidden images are collected too";
        // The pictures are pictures only: their caption stays hidden.
        EXPECT_FALSE(Active(Slot(level) + "/picture/building_" + std::to_string(level) + "/info"));
    }
    game.Screenshot("ui_building_info");
    EXPECT_EQ(MissingKeys(), 0);
}

TEST_F(BuildingInfoViewTest, TheRedPocketMarkerShowsOnItsLevelsReachedOrNot) {
    OpenAt(3);
    for (int level = 1; level <= 30; ++level) {
        // The marker is compared with the configuration alone, without regard to the player's
        // level.
        const bool marked = Config::Instance()->GetBuildingInfo(level)->hasRodPocket;
        EXPECT_EQ(Active(Slot(level) + "/pocket"), marked) << level;
    }
    // These three fixed levels keep the loop above from passing on a configuration without
    // markers: 3 is reached and marked, 5 is locked and marked, 4 is locked and unmarked.
    EXPECT_TRUE(Active(Slot(3) + "/pocket")) << "reached";
    EXPECT_TRUE(Active(Slot(5) + "/pocket")) << "locked";
    EXPECT_FALSE(Active(Slot(4) + "/pocket"));
}

TEST_F(BuildingInfoViewTest, ALockedLevelIgnoresTapsAndAReachedOneOpensItsDetail) {
    OpenAt(3);
    // The progress arrives in an answer from the server some steps after the opening. Waiting for
    // it first means the label checked below is filled with a real value and not with the initial
    // 0.
    ASSERT_TRUE(game.StepUntil([&] { return Catalogue().Progress() > 0; }));
    game.Tap(Slot(4));
    EXPECT_FALSE(Active(kDetail));

    game.Tap(Slot(2));
    ASSERT_TRUE(Active(kDetail));
    const std::string content = std::string(kDetail) + "/frame/content";
    EXPECT_EQ(Label(std::string(kDetail) + "/frame/title"), "木板房");
    EXPECT_EQ(Label(content + "/level_pill/level"), "Lv.2");
    // The limit is formatted from the configuration, while the income is written out in full, so
    // the conversion of interval and amount is tested against fixed text.
    const auto* info = Config::Instance()->GetBuildingInfo(2);
    EXPECT_EQ(Label(content + "/stats/limit"), FormatUtils::Money(info->limit));
    EXPECT_EQ(Label(content + "/stats/income"), "每5秒产出 12.0万");
    // The server's progress: the player's server level of 30 levels.
    EXPECT_EQ(Label(content + "/progress/label"),
              FormatUtils::Percent(Catalogue().Progress()) + "%");
    game.Pass(0.5);  // the pop-in
    game.Screenshot("ui_building_info_detail");

    game.Tap(content + "/ok");
    EXPECT_FALSE(Active(kDetail));
    // The panel has been opened once and closed, so this tap tests that the animation starts
    // again. It is checked directly after the tap, before the clip has time to end.
    game.Tap(Slot(1));
    EXPECT_TRUE(
        Object(std::string(kDetail) + "/frame").GetComponent<engine::Animation>()->IsPlaying())
        << "the pop-in plays at every opening";
    game.Tap(std::string(kDetail) + "/frame/close");
    EXPECT_FALSE(Active(kDetail));
}

TEST_F(BuildingInfoViewTest, TheDetailShowsTheLastProgressAndOnePicture) {
    OpenAt(5);
    // The server's own answer has to be in before the one fed below; if it came later it would
    // replace 45.67.
    ASSERT_TRUE(game.StepUntil([&] { return Catalogue().Progress() > 0; }));
    // Hands the JSON to the view's handler without a request, which gives a value with two
    // decimals to test.
    HandleAnswer(wire::api::GetBonusBuildingSchedule{}, Catalogue(),
                 &BuildingInfoView::ReadProgressInfo, R"({"schedule":45.67})");
    game.Tap(Slot(2));
    const std::string content = std::string(kDetail) + "/frame/content";
    // The fill starts as a round cap (Min) and takes the rest of the track in proportion.
    const BarFiller& bar = *Object(content + "/progress/fill").GetComponent<BarFiller>();
    // The schedule is a percentage, so 45.67 becomes the fraction 0.4567. With a Min of 20 and a
    // Max of 120, the width would be 20 + 0.4567 * 100 = 65.67.
    EXPECT_FLOAT_EQ(Object(content + "/progress/fill").Transform().size.x,
                    bar.Min + 0.4567f * (bar.Max - bar.Min));
    // The label cuts after one decimal and does not round: 45.67 reads 45.6, where rounding would
    // give 45.7.
    EXPECT_EQ(Label(content + "/progress/label"), "45.6%");
    EXPECT_EQ(Pictures(), 1u);

    game.Tap(content + "/ok");
    game.Tap(Slot(5));
    game.Step();
    EXPECT_EQ(Pictures(), 1u) << "the first picture is destroyed";
    EXPECT_EQ(Label(std::string(kDetail) + "/frame/title"), "四合院");
    game.Pass(0.5);
    game.Screenshot("ui_building_info_detail_5");
}

TEST_F(BuildingInfoViewTest, ReenteringHidesTheDetailPutsTheContentBackAndRefreshesTheLevel) {
    OpenAt(1);
    game.Tap(Slot(1));
    ASSERT_TRUE(Active(kDetail));
    engine::GameObject& content = Object(std::string(kView) + "/list/content");
    // Moves the list away from its starting place, so that the return to height 0 below is the
    // work of the re-entry.
    content.SetWorldPosition({0, 300, 0});
    // The quit question over the open detail; its close enters the catalogue again.
    World().HostCallback("SDKManager", "GameQuit");
    game.Step();
    game.Tap("canvas/ui_gamequit/close");
    ASSERT_TRUE(Active(kView));
    EXPECT_FALSE(Active(kDetail));
    EXPECT_FLOAT_EQ(content.WorldPosition().y, 0);

    game.Tap(std::string(kView) + "/back");
    EXPECT_FALSE(Manager().ShowingUI());
    // Taken while the catalogue is closed, to compare with the count after the next opening.
    const std::size_t children = Object(Slot(4)).ChildCount();
    OpenAt(4);
    EXPECT_TRUE(Item(4).Enabled());
    EXPECT_FALSE(Active(Slot(4) + "/lock"));
    // Slot 4 was grey at level 1, so the refresh has to take the grey material off again as well
    // as hide the lock.
    EXPECT_EQ(Item(4).Images().front()->Material().path, "");
    EXPECT_FALSE(Item(5).Enabled());
    EXPECT_EQ(Object(Slot(4)).ChildCount(), children) << "entries are not rebuilt";
}

// The thirty slots lie apart in a content of their rows' height. The catalogue opens at its top,
// which is where Content stands at world height 0; a finger takes it to the last level, which
// takes a tap, and the next opening is back at the top.
TEST_F(BuildingInfoViewTest, TheSlotsScrollFromTheTopToTheLastLevel) {
    // At level 30 every slot is unlocked, so a tap on the last one can fail only because of the
    // scrolling.
    OpenAt(30);
    const std::string list = std::string(kView) + "/list";
    engine::GameObject& content = Object(list + "/content");
    EXPECT_EQ(test::ListRows(content).size(), 30u);
    // The helper returns a description of the first misfit, so an empty string means that the rows
    // fit.
    EXPECT_EQ(test::RowsFitContent(content, 4.5f), "");
    engine::ScrollView& scroll = *test::ScrollViewAt(World(), list);
    EXPECT_FLOAT_EQ(scroll.NormalizedPosition(), 0);
    EXPECT_FLOAT_EQ(content.WorldPosition().y, 0);
    EXPECT_FLOAT_EQ(content.WorldRect().y + content.WorldRect().height,
                    Object(list).WorldRect().y + Object(list).WorldRect().height)
        << "at world height 0 the content's top meets the viewport's";
    EXPECT_TRUE(test::WithinViewport(Object(Slot(1))));
    EXPECT_FALSE(test::WithinViewport(Object(Slot(30))));
    // A click on a slot outside the viewport must find no target, though the slot itself is active
    // and unlocked.
    EXPECT_FALSE(World().Click(Slot(30))) << "out of view";

    ASSERT_TRUE(test::SwipeToEnd(World(), list));
    EXPECT_TRUE(test::WithinViewport(Object(Slot(30))));
    game.Screenshot("ui_building_info_end");
    game.Tap(Slot(30));
    ASSERT_TRUE(Active(kDetail));
    EXPECT_EQ(Label(std::string(kDetail) + "/frame/content/level_pill/level"), "Lv.30");
    game.Tap(std::string(kDetail) + "/frame/close");

    // The catalogue is left while scrolled to its end, so the next opening has a position to
    // reset. The scroll and content references are used again, which relies on the view being
    // hidden and not rebuilt.
    game.Tap(std::string(kView) + "/back");
    OpenAt(30);
    EXPECT_FLOAT_EQ(scroll.NormalizedPosition(), 0);
    EXPECT_TRUE(test::WithinViewport(Object(Slot(1))));
}

TEST_F(BuildingInfoViewTest, StrategyOpensTheGuideRules) {
    OpenAt(2);
    // The rule view serves several rule types, so the type is checked as well as the opening.
    // Closing it must lead back to the catalogue underneath.
    game.Tap(std::string(kView) + "/strategy");
    EXPECT_TRUE(Active("canvas/ui_rule"));
    EXPECT_EQ(View<RuleView>("ui_rule").Type(), RuleType::Guide);
    game.Tap("canvas/ui_rule/close");
    EXPECT_TRUE(Active(kView)) << "back to the catalogue";
}

}  // namespace
