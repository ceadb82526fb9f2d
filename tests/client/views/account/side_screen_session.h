// A logged-in game whose main scene is tests/fixtures/side/main.json: the view manager over the
// ranking, catalogue, rules, settings and share templates of the game, a quit question and a
// feed-ad view, on the real assets, against the reference server and the scripted host.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "client/model/model.h"
#include "client/services/audio_manager.h"
#include "client/services/localization_manager.h"
#include "client/ui/views/ui_manager.h"
#include "engine/core/game_object.h"
#include "support/game_session.h"

namespace side_test {

inline test::GameSessionOptions SideOptions(
    std::function<void(server::Balance&)> tuneBalance = nullptr) {
    test::GameSessionOptions options;
    options.mainScene = std::string(IDLETOWER_TEST_FIXTURES) + "/side/main.json";
    options.tuneBalance = std::move(tuneBalance);
    return options;
}

struct SideSession {
    explicit SideSession(test::GameSessionOptions options = SideOptions()) : game(options) {}

    test::GameSession game;

    engine::TestWorld& World() { return game.World(); }
    UIManager& Manager() { return *UIManager::Instance(); }
    Player& GetPlayer() { return *Model::Instance()->GetPlayer(); }
    engine::GameObject& Object(std::string_view path) {
        engine::GameObject* found = World().Find(path);
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    template <class T>
    T& View(std::string_view name) {
        return *Object("canvas/" + std::string(name)).GetComponent<T>();
    }
    std::string Label(std::string_view path) { return World().Label(path).value_or("<none>"); }
    bool Active(std::string_view path) { return World().IsActive(path); }
    std::string Text(std::string_view key) {
        return LocalizationManager::Instance()->GetString(key);
    }
    /// Error lines of the string table, which must be none.
    int MissingKeys() {
        return World().Log().CountContaining(engine::LogLevel::Error, "can not find key");
    }
    /// Sound players busy now.
    int Sounding() {
        const auto& audio = AudioManager::Instance();
        int playing = 0;
        for (std::size_t i = 0; i < audio->PlayerCount(); ++i) {
            playing += audio->Player(i)->IsPlaying() ? 1 : 0;
        }
        return playing;
    }
};

}  // namespace side_test
