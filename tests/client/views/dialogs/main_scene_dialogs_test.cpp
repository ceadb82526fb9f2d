// The dialogs inside the game's own main scene: each opens under its name with its parameters
// and shows without a fault of the scene data.
#include <gtest/gtest.h>

#include "client/ui/views/ui_manager.h"
#include "client/views/dialogs/red_pocket_type.h"
#include "support/game_session.h"

namespace {

// Logs in to a game session and takes each dialog in the table through one round: shown by
// UIManager with its parameters, given half a second, checked to be current and active, captured
// in a screenshot and closed before the next one. The error count is taken after the login and
// compared at the end, so errors logged earlier do not fail the test.
TEST(MainSceneDialogs, EachDialogOpensUnderItsName) {
    test::GameSession game;
    game.LogIn();
    ASSERT_TRUE(UIManager::Instance()) << game.ErrorLines();
    const std::size_t errorsAtStart = game.World().Log().CountAtLevel(engine::LogLevel::Error);
    const std::pair<const char*, engine::ValueList> dialogs[] = {
        {"ui_getgold", {150.0f, true}}, {"ui_levelup_reward", {200.0f}},
        {"ui_no_money", {120.0f}},      {"ui_fail_reward", {200.0f}},
        {"ui_shakeredpocket", {0.35f}}, {"ui_showredpocket", {0.25f, RedPocketType::RedRain}},
        {"ui_redpocketdetail", {}},
    };
    for (const auto& [name, parms] : dialogs) {
        SCOPED_TRACE(name);
        UIManager::Instance()->ShowUI(name, parms);
        game.Pass(0.5);
        UIBase* current = UIManager::Instance()->CurrentUI();
        // Stops the test here, since the next lines dereference the view.
        ASSERT_TRUE(current);
        EXPECT_EQ(current->Owner().Name(), name);
        EXPECT_TRUE(current->Owner().ActiveInHierarchy());
        game.Screenshot(std::string("main_scene_") + name);
        UIManager::Instance()->CloseUI();
        game.Step();
    }
    EXPECT_EQ(game.World().Log().CountAtLevel(engine::LogLevel::Error), errorsAtStart)
        << game.ErrorLines();
}

}  // namespace
