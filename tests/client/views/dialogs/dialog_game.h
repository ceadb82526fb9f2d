// A logged-in game on the dialogs' own main scene (tests/fixtures/dialogs/main.json: the view
// manager with the seven dialogs, the quit question and a stand-in rules view (RuleProbeView),
// the toast and the avatar loader), against the reference server and the scripted host, with the
// few steps the dialog tests share: opening a view as an opener would, reading what a call carried,
// reading the toast, answering the video ad, and waiting for the server's answer.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/model/model.h"
#include "client/net/network.h"
#include "client/ui/tips_view.h"
#include "client/ui/views/ui_manager.h"
#include "engine/json/json_reader.h"
#include "support/game_session.h"
#include "tests/client/views/dialogs/rule_probe.h"

namespace dialogs_test {

struct SessionSetup {
    std::function<void(server::Balance&)> tuneBalance;
    /// The WeChat code of the login; its part before ":" is the nickname.
    std::string weChatCode = "tester:1";
};

/// The bodies of the calls the server received, as they were before enciphering.
class ServerCalls {
  public:
    void Add(std::string_view id, std::string_view plain) {
        std::lock_guard lock(_mutex);
        _calls.emplace_back(std::string(id), std::string(plain));
    }
    std::vector<std::string> BodiesOf(std::string_view id) {
        std::lock_guard lock(_mutex);
        std::vector<std::string> bodies;
        for (const auto& [callId, plain] : _calls) {
            if (callId == id) {
                bodies.push_back(plain);
            }
        }
        return bodies;
    }

  private:
    std::mutex _mutex;
    std::vector<std::pair<std::string, std::string>> _calls;
};

inline test::GameSessionOptions DialogOptions(SessionSetup setup,
                                              std::shared_ptr<ServerCalls> calls) {
    test::GameSessionOptions options;
    options.tuneServer = [calls](server::ServerOptions& server) {
        server.onCall = [calls](std::string_view id, std::string_view plain) {
            calls->Add(id, plain);
        };
    };
    options.mainScene = std::string(IDLETOWER_TEST_FIXTURES) + "/dialogs/main.json";
    options.tuneBalance = std::move(setup.tuneBalance);
    options.weChatCode = std::move(setup.weChatCode);
    return options;
}

/// The id of the latest video the game asked the host for, read from the AdData it sent, with
/// its ad type; empty when none was asked for.
struct VideoAsk {
    std::string adId;
    std::int32_t adType = 0;
};

class DialogGame {
  public:
    explicit DialogGame(SessionSetup setup = {})
        : _weChatCode(setup.weChatCode),
          _calls(std::make_shared<ServerCalls>()),
          _game(DialogOptions(std::move(setup), _calls)) {
        LogIn();
    }

    test::GameSession& Game() { return _game; }
    /// What the client sent with each call of this API id, in order.
    std::vector<std::string> SentWith(std::string_view id) { return _calls->BodiesOf(id); }
    engine::TestWorld& World() { return _game.World(); }
    Player& GetPlayer() { return *Model::Instance()->GetPlayer(); }

    /// Opens the view the way its opener does, and lets a frame pass.
    void Open(std::string_view name, engine::ValueList parms = {}) {
        UIManager::Instance()->ShowUI(name, std::move(parms));
        _game.Step();
    }
    std::string Current() {
        UIBase* current = UIManager::Instance()->CurrentUI();
        return current ? current->Owner().Name() : std::string();
    }
    // Paths below start at a view's name ("ui_getgold/frame/close"): the views stand under
    // the view manager's node.
    static std::string InScene(std::string_view path) {
        return "canvas/views/" + std::string(path);
    }
    bool Shown(std::string_view path) { return World().IsActive(InScene(path)); }
    std::string Label(std::string_view path) {
        return World().Label(InScene(path)).value_or("<no label>");
    }
    void Tap(std::string_view path) { _game.Tap(InScene(path)); }

    /// The toast's line while one shows; empty otherwise.
    std::string Toast() {
        const auto& tips = TipsView::Instance();
        return tips && tips->IsShowing() ? World().Label("canvas/tips/toast/line").value_or("")
                                         : std::string();
    }
    /// Lets a running toast end, so that the next one is not dropped.
    void WaitToastOut() {
        ASSERT_TRUE(_game.StepUntil([] { return !TipsView::Instance()->IsShowing(); }));
    }

    std::size_t VideoAsks() { return _game.Host().CallsTo("playVideoAd").size(); }
    VideoAsk LastVideoAsk() {
        const auto calls = _game.Host().CallsTo("playVideoAd");
        if (calls.empty() || calls.back().arguments.empty()) {
            return {};
        }
        const auto* json = std::get_if<std::string>(&calls.back().arguments.front());
        const auto parsed = json ? nlohmann::json::parse(*json, nullptr, false) : nlohmann::json();
        if (!parsed.is_object()) {
            return {};
        }
        return {parsed.value("adId", std::string()), parsed.value("adType", 0)};
    }
    /// The host's answer to the pending video: "Fail", or anything else for a completed one.
    void AnswerVideo(std::string msg = "complete") {
        World().HostCallback("SDKManager", "PlayVideoCallBack", std::move(msg));
        _game.Step();
    }
    std::vector<std::string> FeedAdCalls() {
        std::vector<std::string> calls;
        for (const auto& call : _game.Host().Calls()) {
            if (call.method == "showFeedAd" || call.method == "closeFeedAd") {
                calls.push_back(call.method);
            }
        }
        return calls;
    }

    /// Steps until the condition holds (the server's answer has come), failing the test if it
    /// does not within the session's limit.
    void Until(const std::function<bool()>& condition) {
        ASSERT_TRUE(_game.StepUntil(condition)) << _game.ErrorLines();
    }
    /// Sends a call the way a screen does, and waits for its answer's JSON text.
    std::string Call(std::string_view id, std::string_view json = "") {
        struct Outcome {
            std::string answer;
            bool done = false;
        };
        // Shared, since a call that outlives a failed wait still ends later.
        auto outcome = std::make_shared<Outcome>();
        Network::Instance()->Send(
            id, json,
            [outcome](const std::string& text) {
                outcome->answer = text;
                outcome->done = true;
            },
            [outcome] { outcome->done = true; });
        Until([&] { return outcome->done; });
        return outcome->answer;
    }

  private:
    // GameSession::LogIn, with the probe's type registered before the main scene loads.
    void LogIn() {
        _game.Start();
        _game.Engine().Types().Register<RuleProbeView>("RuleProbeView");
        _game.Tap("StartPage/login/agree");
        _game.Tap("StartPage/login/button");
        World().HostCallback("StartPage", "WLoginCallBack", _weChatCode);
        ASSERT_TRUE(_game.StepUntil([&] { return _game.Scene() == "main"; }))
            << "no main scene after the login; errors:\n"
            << _game.ErrorLines();
        _game.Step();
    }

    std::string _weChatCode;
    std::shared_ptr<ServerCalls> _calls;
    test::GameSession _game;
};

}  // namespace dialogs_test
