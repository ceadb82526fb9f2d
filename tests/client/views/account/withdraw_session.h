// A logged-in game on the cash screens' fixture scene (tests/fixtures/cash/main.json): the user
// centre, the withdrawal and the records views as the game ships them, under a view manager
// whose other views (gold reward, red pocket, settings, rules) are probes recording the
// parameters they were opened with, and the toast. The server's calls are recorded with their
// deciphered bodies. Helpers open views, read labels and sprites, and wait for answers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "client/model/model.h"
#include "client/net/network.h"
#include "client/ui/tips_view.h"
#include "client/ui/views/ui_base.h"
#include "client/ui/views/ui_manager.h"
#include "engine/core/game_object.h"
#include "engine/scene/component_types.h"
#include "engine/ui/image.h"
#include "support/game_session.h"

namespace cash_test {

/// A stand-in view that records the parameters of every entry.
class ProbeView : public UIBase {
  public:
    std::vector<engine::ValueList> entries;

    void OnEnter(const engine::ValueList& parms) override { entries.push_back(parms); }
};

/// What the server was sent, call by call (its handler runs on the server's threads).
class SentCalls {
  public:
    void Add(std::string_view id, std::string_view body) {
        const std::lock_guard lock(_mutex);
        _calls.push_back({std::string(id), std::string(body)});
    }
    /// The bodies of every call of this id so far, in order.
    std::vector<std::string> Bodies(std::string_view id) const {
        const std::lock_guard lock(_mutex);
        std::vector<std::string> bodies;
        for (const auto& [callId, body] : _calls) {
            if (callId == id) {
                bodies.push_back(body);
            }
        }
        return bodies;
    }

    /// Every body sent so far, whatever its call.
    std::vector<std::string> AllBodies() const {
        const std::lock_guard lock(_mutex);
        std::vector<std::string> bodies;
        for (const auto& call : _calls) {
            bodies.push_back(call.second);
        }
        return bodies;
    }

  private:
    mutable std::mutex _mutex;
    std::vector<std::pair<std::string, std::string>> _calls;
};

inline test::GameSessionOptions Options(std::function<void(server::Balance&)> tune,
                                        std::shared_ptr<SentCalls> sent) {
    test::GameSessionOptions options;
    options.mainScene = std::string(IDLETOWER_TEST_FIXTURES) + "/cash/main.json";
    options.tuneBalance = std::move(tune);
    options.tuneServer = [sent](server::ServerOptions& server) {
        server.onCall = [sent](std::string_view id, std::string_view body) { sent->Add(id, body); };
    };
    options.registerTypes = [](engine::ComponentTypes& types) {
        types.Register<ProbeView>("CashProbeView");
    };
    options.weChatCode = "金币大亨:1";
    return options;
}

class CashGame {
  public:
    explicit CashGame(std::function<void(server::Balance&)> tune = {})
        : sent(std::make_shared<SentCalls>()), game(Options(std::move(tune), sent)) {}

    std::shared_ptr<SentCalls> sent;
    test::GameSession game;

    /// How many calls of this id the server has been sent, once the client has settled.
    std::size_t SentCount(std::string_view id) {
        Settle();
        return sent->Bodies(id).size();
    }

    /// The first login of a new device, ending in the fixture's main scene.
    void LogIn() { game.LogIn(); }

    Player& GetPlayer() { return *Model::Instance()->GetPlayer(); }

    void Open(std::string_view view) {
        UIManager::Instance()->ShowUI(view, {});
        game.Step();
    }
    std::string Current() {
        UIBase* current = UIManager::Instance()->CurrentUI();
        return current ? current->Owner().Name() : std::string();
    }
    ProbeView& Probe(std::string_view view) {
        return *game.World().Find("UIRoot/" + std::string(view))->GetComponent<ProbeView>();
    }

    std::string Label(std::string_view path) {
        return game.World().Label("UIRoot/" + std::string(path)).value_or("<no label>");
    }
    bool Shown(std::string_view path) {
        return game.World().IsActive("UIRoot/" + std::string(path));
    }
    std::string Sprite(std::string_view path) {
        auto* object = game.World().Find("UIRoot/" + std::string(path));
        auto* image = object ? object->GetComponent<engine::Image>() : nullptr;
        return image ? image->Sprite().path : std::string("<no image>");
    }
    void Tap(std::string_view path) { game.Tap("UIRoot/" + std::string(path)); }

    /// The toast line once a toast shows; empty when none does within a second of game time.
    std::string Toast() {
        for (int frame = 0; frame < 60 && !TipsView::Instance()->IsShowing(); ++frame) {
            game.Step();
        }
        return TipsView::Instance()->IsShowing()
                   ? game.World().Label("Tips/toast/line").value_or("")
                   : std::string();
    }
    /// Lets the toast run out, so that the next one shows.
    void ClearToast() { game.Pass(3); }

    /// Gives the server time to answer anything still out, then takes the queued failure.
    std::optional<NetError> Settle() {
        for (int frame = 0; frame < 40; ++frame) {
            game.Step(0.001);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Network::Instance()->ConsumeError();
    }

    /// Every file of the device's data folder, as bytes.
    std::string StoredBytes() {
        std::string all;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(game.Engine().DataFolder())) {
            if (entry.is_regular_file()) {
                std::ifstream file(entry.path(), std::ios::binary);
                all.append(std::istreambuf_iterator<char>(file), {});
            }
        }
        return all;
    }
    std::string LoggedText() {
        std::string all;
        for (const auto& entry : game.World().Log().Entries()) {
            all += entry.text + "\n";
        }
        return all;
    }
};

}  // namespace cash_test
