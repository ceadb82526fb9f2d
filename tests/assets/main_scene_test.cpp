// The main scene as the game ships it: it loads after a real login without a complaint, holds one
// view under every name, labels only with keys of the string table, and every level's building
// template builds with its clips and bursts. With IDLETOWER_SCREENSHOTS set, the look tests write
// PNGs of the page there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/client_components.h"
#include "client/model/model.h"
#include "client/services/byte_reader.h"
#include "client/services/localization_manager.h"
#include "client/ui/building_controller.h"
#include "client/ui/play_once.h"
#include "client/ui/tips_view.h"
#include "client/ui/ui_localize.h"
#include "client/ui/views/ui_manager.h"
#include "client/ui/views/view_table_check.h"
#include "client/views/main/main_page.h"
#include "client/views/main_scene_views.h"
#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/animation/particle_system.h"
#include "engine/core/game_object.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "support/asset_files.h"
#include "support/game_session.h"
#include "support/list_geometry.h"
#include "support/scratch_folder.h"
#include "support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

using test::kAssets;
using test::ReadFile;

// Every level of the client's building table with the template it names.
std::vector<std::pair<int, std::string>> BuildingTemplates() {
    const auto table = nlohmann::json::parse(ReadFile(kAssets / "data/buildings.json"));
    std::vector<std::pair<int, std::string>> out;
    for (const auto& item : table.at("BuildingItems")) {
        out.emplace_back(item.at("Level").get<int>(), item.at("Prefab").get<std::string>());
    }
    return out;
}

std::vector<std::string> Lines(const engine::CaptureLogSink& log, engine::LogLevel atLeast) {
    std::vector<std::string> lines;
    for (const auto& entry : log.Entries()) {
        if (entry.level >= atLeast) {
            lines.push_back(entry.text);
        }
    }
    return lines;
}

// Every object of the scene's roots, shown or hidden.
template <class T>
std::vector<T*> AllOfType(const engine::Scene& scene) {
    std::vector<T*> found;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        for (T* item : scene.Root(i).template GetComponentsInChildren<T>(true)) {
            found.push_back(item);
        }
    }
    return found;
}

// One logged-in game on the shipped scenes, shared by the tests that only look.
class MainSceneTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        _game = std::make_unique<test::GameSession>();
        _game->LogIn();
    }
    static void TearDownTestSuite() { _game.reset(); }

    test::GameSession& Game() { return *_game; }

    // Closes the reward dialogs that a jump of the level opens.
    void CloseViews() {
        while (UIManager::Instance()->ShowingUI()) {
            UIManager::Instance()->CloseUI();
        }
        Game().Step();
    }

    static std::unique_ptr<test::GameSession> _game;
};

std::unique_ptr<test::GameSession> MainSceneTest::_game;

}  // namespace

TEST_F(MainSceneTest, LoadsAfterTheLoginWithoutAComplaint) {
    ASSERT_EQ(Game().Scene(), "main");
    Game().Pass(1.5);
    EXPECT_THAT(Lines(Game().World().Log(), engine::LogLevel::Warning), IsEmpty());
}

TEST_F(MainSceneTest, HoldsOneViewUnderEveryName) {
    EXPECT_THAT(CheckViewTable(Game().Engine().ActiveScene(), MainSceneViews::kNames), IsEmpty());
}

TEST_F(MainSceneTest, HoldsNoViewOutsideTheViewList) {
    EXPECT_THAT(ViewsOutsideTable(Game().Engine().ActiveScene(), MainSceneViews::kNames),
                IsEmpty());
}

TEST_F(MainSceneTest, EveryLabelKeyIsInTheStringTable) {
    const std::string text = ReadFile(kAssets / "zhhans.txt");
    ByteReader reader(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    const auto table = reader.ReadDictionary();
    const auto labels = AllOfType<UILocalize>(Game().Engine().ActiveScene());
    ASSERT_GT(labels.size(), 20u);
    std::set<std::string> missing;
    for (const UILocalize* label : labels) {
        if (!table.contains(label->LanguageKey)) {
            missing.insert(label->LanguageKey + " (on " + label->Owner().Name() + ")");
        }
    }
    EXPECT_THAT(missing, IsEmpty());
}

TEST_F(MainSceneTest, NothingOfThePageIsAPlainBox) {
    // An Image without a sprite draws a flat rectangle: only shades and invisible hit areas.
    const engine::GameObject* page = Game().World().Find("MainPage");
    ASSERT_NE(page, nullptr);
    for (const engine::Image* image : page->GetComponentsInChildren<engine::Image>(true)) {
        if (image->Sprite().Empty()) {
            EXPECT_LT(image->GetColor().a, 0.8f) << image->Owner().Name() << " is a plain box";
        }
    }
}

// Nothing of the page covers its buttons: a tap in the middle of each reaches it. Views opened
// by a tap are closed again, and the answers of the bonus requests awaited, before the next tap.
TEST(MainScenePlayTest, EveryButtonOfThePageTakesATap) {
    test::GameSession game;
    game.LogIn();
    const engine::GameObject* mask = game.World().Find("MainPage/mask");
    ASSERT_NE(mask, nullptr);
    for (const char* path :
         {"MainPage/actions/collect", "MainPage/actions/levelup", "MainPage/gold_click/button",
          "MainPage/hud/user", "MainPage/hud/cash", "MainPage/nav/building_info",
          "MainPage/nav/rank", "MainPage/nav/strategy", "MainPage/nav/invite",
          "MainPage/sides/levelup_pocket", "MainPage/sides/online", "MainPage/sides/shake"}) {
        EXPECT_TRUE(game.World().Click(path)) << path;
        game.Step();
        game.StepUntil([&] { return !mask->ActiveSelf(); });
        while (UIManager::Instance()->ShowingUI()) {
            UIManager::Instance()->CloseUI();
        }
        game.Step();
    }
    // The rain waits for the host's video answer behind the blocker, so it comes last.
    EXPECT_TRUE(game.World().Click("MainPage/sides/rain"));
}

// The withdrawal hint bobs under the avatar: through its whole bob it keeps clear of the level
// tag above it and of the rain button below it.
TEST_F(MainSceneTest, TheWithdrawHintBobsClearOfTheLevelTag) {
    test::GameSession& game = Game();
    Player& player = *Model::Instance()->GetPlayer();
    const float cash = player.Rmb();
    player.SetRmb(50);
    game.Step();
    ASSERT_TRUE(game.World().IsActive("MainPage/hints/withdraw"));
    const engine::GameObject* bubble = game.World().Find("MainPage/hints/withdraw/bob/bubble");
    const engine::GameObject* tag = game.World().Find("MainPage/hud/user/level_tag");
    const engine::GameObject* rain = game.World().Find("MainPage/sides/rain");
    ASSERT_TRUE(bubble && tag && rain);
    float lowest = 1e9f;
    float highest = -1e9f;
    for (int frame = 0; frame < 120; ++frame) {
        game.Step(1.0 / 120);
        const engine::Rect place = bubble->WorldRect();
        lowest = std::min(lowest, place.y);
        highest = std::max(highest, place.y);
        EXPECT_FALSE(test::Overlap(place, tag->WorldRect())) << "frame " << frame;
        EXPECT_FALSE(test::Overlap(place, rain->WorldRect())) << "frame " << frame;
        if (frame == 42) {
            game.Screenshot("main_withdraw_hint_high");
        }
    }
    EXPECT_GT(highest - lowest, 20) << "the bubble bobs";
    player.SetRmb(cash);
    game.Step();
}

// The quit question comes with the host's GameQuit callback and goes with its stay button; the
// gold cool-down notice goes with its button.
TEST_F(MainSceneTest, TheSmallViewsCloseByTheirButtons) {
    test::GameSession& game = Game();
    game.World().HostCallback("SDKManager", "GameQuit");
    game.Step();
    ASSERT_TRUE(game.World().IsActive("UIRoot/ui_gamequit"));
    game.Tap("UIRoot/ui_gamequit/frame/content/stay");
    EXPECT_FALSE(game.World().IsActive("UIRoot/ui_gamequit"));

    UIManager::Instance()->Show<CDView>();
    game.Step();
    ASSERT_TRUE(game.World().IsActive("UIRoot/ui_cdview"));
    game.Tap("UIRoot/ui_cdview/frame/content/ok");
    EXPECT_FALSE(game.World().IsActive("UIRoot/ui_cdview"));
    EXPECT_FALSE(UIManager::Instance()->ShowingUI());
}

// Each level's template: the controller with its animation, clips held by that animation, both
// bursts answering "emit", and the caption; the show clip's Emit event starts the show burst.
TEST(BuildingTemplateTest, EveryLevelBuildsWithItsClipsAndBursts) {
    const auto templates = BuildingTemplates();
    ASSERT_EQ(templates.size(), 30u);
    for (const auto& [level, path] : templates) {
        SCOPED_TRACE(path);
        test::WorldFixture world;
        RegisterClientComponents(world->Types());
        engine::PrefabAsset prefab{path, {}};
        std::string error;
        ASSERT_TRUE(prefab.Load(world->Assets(), error)) << error;
        engine::GameObject* copy = engine::Instantiate(*world, prefab, nullptr);
        ASSERT_NE(copy, nullptr);
        auto* building = copy->GetComponent<BuildingController>();
        ASSERT_NE(building, nullptr);
        ASSERT_TRUE(building->House);
        for (const auto* clip : {&building->ShowClip, &building->HideClip, &building->BreakClip}) {
            ASSERT_TRUE(clip->data) << clip->path;
            bool held = false;
            for (const auto& own : building->House->Clips) {
                held = held || (own.data && own.data->name == clip->data->name);
            }
            EXPECT_TRUE(held) << clip->data->name << " is not on House";
        }
        ASSERT_TRUE(building->ShowEffect);
        ASSERT_TRUE(building->HideEffect);
        ASSERT_TRUE(building->Info && building->Level && building->Name);

        building->Fill(level, "name");
        EXPECT_EQ(building->Level->Owner().GetComponent<engine::Text>()->Value(),
                  std::to_string(level));
        const auto* showBurst =
            building->ShowEffect->Owner().GetComponent<engine::ParticleSystem>();
        const auto* hideBurst =
            building->HideEffect->Owner().GetComponent<engine::ParticleSystem>();
        ASSERT_TRUE(showBurst && hideBurst);
        int shown = 0;
        building->Show([&] { ++shown; });
        world.Steps(20, 0.02);
        EXPECT_TRUE(showBurst->IsPlaying());
        EXPECT_FALSE(hideBurst->IsPlaying());
        world.Steps(20, 0.02);
        EXPECT_EQ(shown, 1);
        building->Hide({});
        world.Steps(10, 0.02);
        EXPECT_TRUE(hideBurst->IsPlaying());
        int broken = 0;
        building->Break([&] { ++broken; });
        world.Steps(40, 0.02);
        EXPECT_EQ(broken, 1);
        EXPECT_THAT(Lines(*world.log, engine::LogLevel::Warning), IsEmpty());
    }
}

// The page at a low and a high level, with a full store and its hint, a coin popping, coins
// falling after a collect, a new building's burst, a toast, and the three small views. The
// levels are set in the client's model alone: these are pictures, not game rules.
TEST_F(MainSceneTest, LooksLikeAGame) {
    if (!std::getenv("IDLETOWER_SCREENSHOTS")) {
        GTEST_SKIP() << "set IDLETOWER_SCREENSHOTS to a folder to get the pictures";
    }
    test::GameSession& game = Game();
    game.Pass(3);
    game.Screenshot("main_level_1");

    auto* page = game.World().Find("MainPage")->GetComponent<MainPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(game.StepUntil([&] {
        for (const auto& pop : page->PopAnimations) {
            if (pop && pop->IsPlaying()) {
                return true;
            }
        }
        return false;
    }));
    game.Pass(0.12);
    game.Screenshot("main_coin_pop");

    Model::Instance()->Init(12, 86000, 0, 3600);
    game.Pass(0.25);
    game.Screenshot("main_building_burst");
    game.Pass(2);
    CloseViews();
    game.Screenshot("main_level_12");

    // A long offline time fills the store: the collect hint shows.
    Model::Instance()->Init(25, 4.2e6f, 1e6f, 3600);
    game.Pass(2);
    CloseViews();
    game.Screenshot("main_level_25_full");
    game.Tap("MainPage/actions/collect");
    game.Pass(0.2);
    game.Screenshot("main_collect_fall");

    page->SetMaskStates(true);
    game.Step();
    game.Screenshot("main_mask");
    page->SetMaskStates(false);

    TipsView::Instance()->Show(LocalizationManager::Instance()->GetString("net_error"));
    game.Pass(0.3);
    game.Screenshot("main_toast");
    game.Pass(2);

    for (std::string_view view :
         {CDView::kViewName, GameQuitView::kViewName, TableAdView::kViewName}) {
        UIManager::Instance()->ShowUI(view);
        game.Pass(0.5);
        game.Screenshot(view);
        UIManager::Instance()->CloseUI();
        game.Step();
    }
}
