/*
 * Loads one scene that holds the widgets by their registered names, then checks that numbers,
 * flags, strings and object paths from the data arrive in the right fields. The scene is written
 * to a scratch folder, RegisterUiWidgets makes the class names known, and LoadSceneFile builds the
 * objects. Some widgets are also used briefly, to show that their references work and that their
 * start-up code ran.
 */
#include "client/ui/ui_widgets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/ui/bar_filler.h"
#include "client/ui/building_controller.h"
#include "client/ui/fly_reward.h"
#include "client/ui/image_group.h"
#include "client/ui/play_once.h"
#include "client/ui/text_filler.h"
#include "client/ui/tips_view.h"
#include "client/ui/ui_localize.h"
#include "engine/scene/scene_file.h"
#include "support/scratch_folder.h"
#include "support/world_fixture.h"

// Every widget is named in scene data by its class name, with its fields as listed.
TEST(BuildingControllerSceneTest, WidgetsLoadFromASceneWithTheirFields) {
    test::ScratchFolder assets;
    // The fixture's data folder is the same scratch folder, emptied as it starts; the asset
    // files are written after it and read on first use.
    test::WorldFixture world(false, assets.Path());
    std::filesystem::create_directories(assets / "scenes");
    std::ofstream(assets / "scenes" / "widgets.json") << R"({"objects": [
        {"name": "building", "components": [
            {"type": "Animation"},
            {"type": "BuildingController", "House": "building", "Info": "building/info",
             "Level": "building/info/level", "Name": "building/info/name"}],
         "children": [{"name": "info", "children": [
            {"name": "level", "components": [{"type": "Text"},
                {"type": "TextFiller", "Key": "{0}级"}]},
            {"name": "name", "components": [{"type": "Text"},
                {"type": "TextFiller", "Key": "{0}"}]}]}]},
        {"name": "coin", "components": [{"type": "Animation"},
            {"type": "PlayOnce", "Animation": "coin", "ChangeActive": true}]},
        {"name": "box", "components": [{"type": "flyReward", "Speed": 80,
            "Points": ["p0", "p1", "p2"]}]},
        {"name": "p0"}, {"name": "p1"}, {"name": "p2"},
        {"name": "bar", "components": [{"type": "BarFiller", "Min": 10, "Max": 110}]},
        {"name": "group", "components": [{"type": "ImageGroup", "Alpha": 0.5}]},
        {"name": "title", "components": [{"type": "Text"},
            {"type": "UILocalize", "LanguageKey": "net_error"}]},
        {"name": "tips", "components": [{"type": "TipsView", "TipsText": "tips/line",
            "Bg": "tips/bg", "ShowTime": 1.5}],
         "children": [{"name": "line", "active": false, "components": [{"type": "Text"}]},
                      {"name": "bg", "active": false, "components": [{"type": "Image"}]}]}]})";

    // Registration has to come before the load, which looks up component types by the names in the
    // scene.
    RegisterUiWidgets(world->Types());
    // On failure the last log entry is printed as the likely reason, with a guard for an empty
    // log.
    ASSERT_TRUE(engine::LoadSceneFile(*world, "scenes/widgets.json"))
        << (world.log->Entries().empty() ? "" : world.log->Entries().back().text);
    const auto root = [&](const char* name) -> engine::GameObject& {
        engine::GameObject* found = world->ActiveScene().FindRoot(name);
        EXPECT_NE(found, nullptr) << name;
        // A missing root is recorded as a failure and replaced with a new empty object, so the
        // lambda can return a reference. GetComponent on that object then finds no widget, which
        // the ASSERT_NE checks below catch.
        return found ? *found : world->CreateObject("missing");
    };

    auto* building = root("building").GetComponent<BuildingController>();
    ASSERT_NE(building, nullptr);
    // The lookup also works backwards, from a live component to its registered name.
    EXPECT_EQ(*world->Types().NameOf(*building), "BuildingController");
    // The scene does not mark info as inactive, so it is the controller that hides it at start-up.
    EXPECT_FALSE(building->Info->ActiveSelf());
    building->Fill(3, "塔");
    // Fill hands each value to the filler on its own object, whose Key comes from the scene: 3
    // through the level pattern becomes 3级, while the name pattern adds nothing.
    EXPECT_EQ(building->Level->Owner().GetComponent<engine::Text>()->Value(), "3级");
    EXPECT_EQ(building->Name->Owner().GetComponent<engine::Text>()->Value(), "塔");

    auto* once = root("coin").GetComponent<PlayOnce>();
    ASSERT_NE(once, nullptr);
    EXPECT_TRUE(once->ChangeActive);
    // ChangeActive from the scene was already in place when the widget started, otherwise the coin
    // would still be active.
    EXPECT_FALSE(root("coin").ActiveSelf()) << "hidden until played";
    EXPECT_TRUE(once->Animation);
    auto* fly = root("box").GetComponent<flyReward>();
    ASSERT_NE(fly, nullptr);
    // The three points stand after the box in the scene, so paths have to be resolved once the
    // later objects exist.
    EXPECT_EQ(fly->Points.size(), 3u);
    EXPECT_FLOAT_EQ(fly->Speed, 80);
    auto* bar = root("bar").GetComponent<BarFiller>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->Max, 110);
    EXPECT_FLOAT_EQ(root("group").GetComponent<ImageGroup>()->Alpha, 0.5f);
    EXPECT_EQ(root("title").GetComponent<UILocalize>()->LanguageKey, "net_error");
    auto* tips = root("tips").GetComponent<TipsView>();
    ASSERT_NE(tips, nullptr);
    // Both targets are inactive children, and a path must still find them.
    EXPECT_TRUE(tips->TipsText);
    EXPECT_TRUE(tips->Bg);
    EXPECT_FLOAT_EQ(tips->ShowTime, 1.5f);
}
