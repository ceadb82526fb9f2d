// The main page on its own, without the game server: its handling of failed requests, against a
// small server of the test's own that refuses every call with the action named by its API id
// ("fail2" answers action 2; the session is the pipeline's plain one, so the refusals can be
// written here), and what it shows of a player the test makes up.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/app/scene_loader.h"
#include "client/model/model.h"
#include "client/net/network.h"
#include "client/ui/tips_view.h"
#include "client/ui/views/ui_manager.h"
#include "client/views/main/main_page.h"
#include "engine/json/json_writer.h"
#include "engine/testing/test_world.h"
#include "support/http_test_server.h"
#include "support/step_until.h"
#include "wire/envelope.h"

namespace {

constexpr std::int32_t kRefusalCode = 5;

class ErrorWorld {
  public:
    /// `prepare` fills the player in before the page starts.
    explicit ErrorWorld(std::function<void(Player&)> prepare = {}) {
        _http.Routes().Post("/", [](const httplib::Request& request, httplib::Response& response) {
            const std::string id = request.get_header_value("url");
            const std::int32_t action = std::stoi(id.substr(4));
            const wire::NetError error{kRefusalCode, "message " + std::to_string(action), action};
            response.set_content(
                engine::ToJson(wire::Request::Response{"fail", engine::ToJson(error)}),
                "application/json");
        });
        _http.Start();
        engine::TestWorldOptions options;
        options.options["login-url"] = _http.Url("/");
        _world = std::make_unique<engine::TestWorld>(options);
        engine::World& world = _world->GetWorld();
        world.RegisterScene("start", [](engine::World&) {});
        world.RegisterScene("main", [this](engine::World& w) { Build(w); });
        world.LoadScene("main");
        _world->Step();
        Model::Instance()->Init(1, 0, 0, 1000);
        if (prepare) {
            prepare(*Model::Instance()->GetPlayer());
        }
        SetPageActive(true);
        _world->Step();
    }

    std::vector<std::string> Digits() {
        std::vector<std::string> digits;
        for (engine::Text* label : _digits) {
            digits.push_back(label->Value());
        }
        return digits;
    }

    engine::TestWorld& World() { return *_world; }
    std::string Scene() { return _world->GetWorld().ActiveScene().Name(); }
    void SetPageActive(bool active) { _page->Owner().SetActive(active); }
    std::string Toast() {
        return TipsView::Instance()->IsShowing() ? _line->Value() : std::string();
    }

    /// Sends a call refused with this action and waits until its failure is queued.
    void Refuse(std::int32_t action) {
        auto& counters = _world->GetWorld().GetCounters();
        const std::string key = "error:" + std::to_string(kRefusalCode);
        const std::int64_t before = counters.Get(key);
        Network::Instance()->Send("fail" + std::to_string(action), "", nullptr);
        test::StepUntilPaced(
            _world->GetWorld().Http(), [this](double frame) { _world->Step(frame); },
            [&] { return counters.Get(key) != before; });
        ASSERT_EQ(counters.Get(key), before + 1) << "the refusal did not arrive";
    }

  private:
    void Build(engine::World& world) {
        engine::World::CreationBatch batch(world);
        auto& services = world.CreateObject("services");
        services.AddComponent<Network>();
        services.AddComponent<Model>();
        services.AddComponent<SceneLoader>();
        services.AddComponent<UIManager>();
        auto& tipsObject = world.CreateObject("tips");
        auto& toast = world.CreateObject("toast", &tipsObject);
        auto& line = world.CreateObject("line", &toast);
        _line = &line.AddComponent<engine::Text>();
        auto& tips = tipsObject.AddComponent<TipsView>();
        tips.TipsText = engine::Ref<engine::Text>(_line);
        tips.Bg = engine::Ref<engine::Image>(&toast.AddComponent<engine::Image>());
        auto& pageObject = world.CreateObject("MainPage");
        pageObject.SetActive(false);
        _page = &pageObject.AddComponent<MainPage>();
        for (int i = 0; i < 4; ++i) {
            auto& label = world.CreateObject("digit", &pageObject).AddComponent<engine::Text>();
            label.SetValue("-");
            _digits.push_back(&label);
            _page->TodayPerMoney.emplace_back(&label);
        }
    }

    test::HttpTestServer _http;
    std::unique_ptr<engine::TestWorld> _world;
    MainPage* _page = nullptr;
    engine::Text* _line = nullptr;
    std::vector<engine::Text*> _digits;
};

TEST(MainPageAlone, YesterdaysIncomeFillsOneLabelPerDigit) {
    const struct {
        float income;
        std::vector<std::string> digits;
    } cases[] = {
        {12.5f, {"1", "2", "5", "-"}},
        {0, {"0", "-", "-", "-"}},
        {0.36f, {"0", "3", "6", "-"}},
        {123.45f, {"1", "2", "3", "4"}},  // one digit more than labels: what fits is shown
    };
    for (const auto& c : cases) {
        ErrorWorld game([&c](Player& player) { player.SetOneBuildingYesterdayIncome(c.income); });
        EXPECT_EQ(game.Digits(), c.digits) << c.income;
    }
}

TEST(MainPageErrors, TakesOneQueuedFailurePerFrameInOrder) {
    ErrorWorld game;
    game.SetPageActive(false);
    game.Refuse(3);
    game.Refuse(1);
    game.Refuse(2);
    game.SetPageActive(true);

    game.World().Step();  // action 3: dropped without a trace
    EXPECT_EQ(game.Toast(), "");
    EXPECT_EQ(game.Scene(), "main");

    game.World().Step();  // action 1: its message as a toast
    EXPECT_EQ(game.Toast(), "message 1");
    EXPECT_EQ(game.Scene(), "main");

    game.World().Step();  // action 2: back to the start screen, from the next frame
    game.World().Step();
    EXPECT_EQ(game.Scene(), "start");
}

TEST(MainPageErrors, ActionsOtherThanToastAndReloadAreDropped) {
    for (const std::int32_t action : {0, 3, 4, -1}) {
        ErrorWorld game;
        game.Refuse(action);
        game.World().Step();
        game.World().Step();
        EXPECT_EQ(game.Toast(), "") << action;
        EXPECT_EQ(game.Scene(), "main") << action;
    }
}

TEST(MainPageErrors, ReloadTimeBelowZeroReturnsToTheStartScreen) {
    ErrorWorld game;
    game.World().Step();
    ASSERT_EQ(game.Scene(), "main");
    Model::Instance()->Init(1, 0, 0, -0.01f);
    game.World().Step();
    game.World().Step();
    EXPECT_EQ(game.Scene(), "start");
}

}  // namespace
