// A logged-in game on the main page's own test scene (tests/fixtures/main_page/main.json: the
// main page with every element bound, the real building templates, a stand-in view (ViewProbe)
// under each view name that records what it was opened with, the toast, the avatar loader and
// the guide flags), against the reference server and the scripted host. Sounds are recorded by
// name. The helpers are the steps the main page's tests share: tapping by a path below the
// page, reading labels and views, answering ads, and waiting for the server. Built with
// BehindFaults, the game reaches the server through a fault server (support/fault_server.h)
// from the login on, so that a test can make chosen calls fail.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/model/config.h"
#include "client/model/model.h"
#include "client/net/network.h"
#include "client/ui/tips_view.h"
#include "client/ui/views/ui_base.h"
#include "client/ui/views/ui_manager.h"
#include "client/views/main/main_page.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/reflect.h"
#include "support/fault_server.h"
#include "support/game_session.h"

namespace main_test {

/// Stands for every view of the main scene: it records the parameters of each entry.
class ViewProbe : public UIBase {
  public:
    std::vector<engine::ValueList> entries;

    void OnEnter(const engine::ValueList& parms) override { entries.push_back(parms); }
    void Reflect(engine::FieldVisitor&) override {}
};

/// Plays nothing and ends every sound at once, keeping the names in the order asked.
class SoundLog final : public engine::AudioBackend {
  public:
    std::vector<std::string> played;

    engine::AudioVoice Play(const engine::AudioClipData& clip, float, bool) override {
        played.push_back(clip.name);
        return ++_next;
    }
    void Stop(engine::AudioVoice) override {}
    bool IsPlaying(engine::AudioVoice) const override { return false; }

  private:
    engine::AudioVoice _next = 0;
};

struct Setup {
    std::function<void(server::Balance&)> tuneBalance;
    std::function<void(server::ServerOptions&)> tuneServer;
};

inline test::GameSessionOptions MainOptions(Setup setup) {
    test::GameSessionOptions options;
    options.mainScene = std::string(IDLETOWER_TEST_FIXTURES) + "/main_page/main.json";
    options.tuneBalance = std::move(setup.tuneBalance);
    options.tuneServer = std::move(setup.tuneServer);
    return options;
}

/// Asks MainGame for a fault server in front of the game server.
struct BehindFaults {};

class MainGame {
  public:
    explicit MainGame(Setup setup = {}) : _game(MainOptions(std::move(setup))) { LogIn(); }
    MainGame(Setup setup, BehindFaults) : _game(MainOptions(std::move(setup))) {
        _faults = std::make_unique<test::FaultServer>(_game.Server());
        _game.Server().SetPublicUrl(_faults->Url(""));
        _game.SetWorldOption("login-url", _faults->Url("/"));
        LogIn();
    }

    /// The fault server of a game made BehindFaults.
    test::FaultServer& Faults() { return *_faults; }

    test::GameSession& Game() { return _game; }
    engine::TestWorld& World() { return _game.World(); }
    Model& GetModel() { return *Model::Instance(); }
    Player& GetPlayer() { return *Model::Instance()->GetPlayer(); }
    MainPage& Page() { return *World().Find("canvas/MainPage")->GetComponent<MainPage>(); }

    /// A path below the page ("buttons/collect").
    static std::string At(std::string_view path) { return "canvas/MainPage/" + std::string(path); }
    bool Shown(std::string_view path) { return World().IsActive(At(path)); }
    std::string Label(std::string_view path) {
        return World().Label(At(path)).value_or("<no label>");
    }
    void Tap(std::string_view path) { _game.Tap(At(path)); }
    void Step(double seconds = 1.0 / 60) { _game.Step(seconds); }

    /// Every entry of the named view, each with its parameters.
    std::vector<engine::ValueList>& Entries(std::string_view view) {
        return World()
            .Find("canvas/views/" + std::string(view))
            ->GetComponent<ViewProbe>()
            ->entries;
    }
    std::string CurrentView() {
        UIBase* current = UIManager::Instance()->CurrentUI();
        return current ? current->Owner().Name() : std::string();
    }
    void CloseView() {
        UIManager::Instance()->CloseUI();
        Step();
    }

    /// The toast's line while one shows; empty otherwise.
    std::string Toast() {
        const auto& tips = TipsView::Instance();
        return tips && tips->IsShowing() ? World().Label("canvas/tips/toast/line").value_or("")
                                         : std::string();
    }
    void WaitToastOut() {
        ASSERT_TRUE(_game.StepUntil([] { return !TipsView::Instance()->IsShowing(); }));
    }

    std::vector<std::string>& Sounds() { return _sounds->played; }
    std::size_t CountSound(std::string_view name) {
        std::size_t count = 0;
        for (const std::string& sound : _sounds->played) {
            count += sound == name ? 1 : 0;
        }
        return count;
    }

    std::size_t HostCalls(std::string_view method) { return _game.Host().CallsTo(method).size(); }
    /// The host's answer to the pending video: "Fail", or anything else for a completed one.
    void AnswerVideo(std::string msg = "complete") {
        World().HostCallback("SDKManager", "PlayVideoCallBack", std::move(msg));
        Step();
    }
    void AnswerFullScreen(std::string msg = "false") {
        World().HostCallback("SDKManager", "PlayFullScreenCallBack", std::move(msg));
        Step();
    }

    void Until(const std::function<bool()>& condition) {
        ASSERT_TRUE(_game.StepUntil(condition)) << _game.ErrorLines();
    }
    /// Waits for the building's running clip to end.
    void UntilBuildingIdle() {
        Until([&] {
            BuildingController* building = Page().CurrentBuilding();
            return building && building->CurrentState() == BuildingController::State::None;
        });
    }
    /// Short frames until the building completes a cycle (the page plays "money" for it).
    void StepUntilCycle() {
        const std::size_t before = CountSound("money");
        for (int i = 0; i < 100000 && CountSound("money") == before; ++i) {
            Step(0.05);
        }
        ASSERT_GT(CountSound("money"), before) << "no production cycle completed";
    }
    /// Production until the store is full, then one collect, answered.
    void CollectFull() {
        _game.Pass(static_cast<double>(GetModel().GetBuilding()->Limit()) /
                       std::max(1.0f, Income()) * Interval() +
                   1);
        const float before = GetPlayer().Money();
        Tap("buttons/collect");
        Until([&] { return GetPlayer().Money() > before; });
    }

  private:
    float Income() const {
        const auto* info =
            Config::Instance()->GetBuildingInfo(Model::Instance()->GetPlayer()->Level());
        return info ? info->income : 1.0f;
    }
    float Interval() const { return Model::Instance()->GetBuilding()->Interval(); }

    // GameSession::LogIn, with the probe's type registered before the main scene loads.
    void LogIn() {
        _game.Start();
        _game.Engine().Types().Register<ViewProbe>("ViewProbe");
        _game.Tap("StartPage/login/agree");
        _game.Tap("StartPage/login/button");
        World().HostCallback("StartPage", "WLoginCallBack", "tester:1");
        ASSERT_TRUE(_game.StepUntil([&] { return _game.Scene() == "main"; }))
            << "no main scene after the login; errors:\n"
            << _game.ErrorLines();
        auto sounds = std::make_unique<SoundLog>();
        _sounds = sounds.get();
        _game.Engine().SetAudio(std::move(sounds));
        _game.Step();
    }

    test::GameSession _game;
    // Stops before the session's server it forwards to.
    std::unique_ptr<test::FaultServer> _faults;
    SoundLog* _sounds = nullptr;
};

/// The calls of `id` the game made.
inline std::int64_t Requests(MainGame& game, std::string_view id) {
    return game.Game().Engine().GetCounters().Get("request:" + std::string(id));
}

}  // namespace main_test
