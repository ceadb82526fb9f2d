// The scene of tests/fixtures/views: a canvas with a UIManager over probe views that stand for
// the screens (user centre, settings, rules), two feed-ad views, the quit question, the
// interstitial holder and a placeholder; a button under the manager ("canvas/menu") and one on a
// canvas of its own ("hud/outside"); the SDKManager object with the GameQuit listener, and the
// sound service with the click clip. The host is scripted.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/platform/sdk_manager.h"
#include "client/services/audio_manager.h"
#include "client/services/service_components.h"
#include "client/ui/views/game_quit_listener.h"
#include "client/ui/views/ui_base.h"
#include "client/ui/views/ui_manager.h"
#include "client/ui/views/view_components.h"
#include "client/views/main_scene_views.h"
#include "engine/core/reflect.h"
#include "engine/testing/test_world.h"
#include "engine/ui/button.h"
#include "host/scripted_host.h"

namespace views_test {

/// A view that records what the manager does to it; Open shows the view named OpenName.
class ProbeView : public UIBase {
  public:
    engine::Ref<engine::Button> Close;
    engine::Ref<engine::Button> Open;
    std::string OpenName;

    /// The parameters of each OnEnter, re-entries from the stack included (the base OnResume
    /// enters again).
    std::vector<engine::ValueList> entries;
    /// The parameters of each re-entry from the stack.
    std::vector<engine::ValueList> resumes;
    /// Run at the end of each entry, when set.
    std::function<void()> onEnter;

    void Init() override { GetLog().Info("init " + Owner().Name()); }
    void OnEnter(const engine::ValueList& parms) override {
        entries.push_back(parms);
        if (onEnter) {
            onEnter();
        }
    }

    void OnResume(const engine::ValueList& lastParms) override {
        resumes.push_back(lastParms);
        UIBase::OnResume(lastParms);
    }

    void Reflect(engine::FieldVisitor& fields) override {
        fields.Field("Close", Close);
        fields.Field("Open", Open);
        fields.Field("OpenName", OpenName);
    }

  protected:
    void Awake() override {
        UIBase::Awake();
        BindClick(Close, [this] { OnClose(); });
        BindClick(Open, [this] { UIManager::Instance()->ShowUI(OpenName, {}); });
    }
};

inline engine::TestWorldOptions ViewAssets() {
    engine::TestWorldOptions options;
    options.assetsFolder = std::string(IDLETOWER_TEST_FIXTURES) + "/views";
    return options;
}

struct ViewScene : ::testing::Test {
    engine::TestWorld world{ViewAssets()};
    host::ScriptedHost* host = nullptr;

    void SetUp() override {
        auto scripted = std::make_unique<host::ScriptedHost>();
        host = scripted.get();
        world->SetHost(std::move(scripted));
        auto& types = world->Types();
        RegisterServiceComponents(types);
        RegisterViewComponents(types);
        MainSceneViews::Register(types);
        types.Register<SDKManager>("SDKManager");
        types.Register<ProbeView>("ProbeView");
        ASSERT_TRUE(world.LoadScene("views", "scenes/views.json"));
    }

    UIManager& Manager() { return *UIManager::Instance(); }
    ProbeView& Probe(std::string_view name) {
        return *world.Find("canvas/" + std::string(name))->GetComponent<ProbeView>();
    }
    std::string CurrentName() {
        UIBase* current = Manager().CurrentUI();
        return current ? current->Owner().Name() : std::string();
    }
    std::vector<std::string> HostMethods() const {
        std::vector<std::string> methods;
        for (const auto& call : host->Calls()) {
            methods.push_back(call.method);
        }
        return methods;
    }
};

}  // namespace views_test
