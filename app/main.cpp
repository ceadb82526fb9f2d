// idletower: starts the engine and runs the game. Until the screens exist, a run shows what the
// foundation can do (scenes switching, the string table, the amount formats) and then quits.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "client/app/dont_destroy.h"
#include "client/app/scene_loader.h"
#include "client/services/format_utils.h"
#include "client/services/localization_manager.h"
#include "engine/core/world.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/device_id.h"
#include "engine/store/key_value_store.h"

namespace {

constexpr const char* kUsage =
    "usage: idletower [options]\n"
    "  --data-dir DIR   where the game keeps its data (default: $XDG_DATA_HOME/idletower)\n"
    "  --assets DIR     where the game reads its assets (default: the build's assets folder)\n"
    "  --dev            development run\n"
    "  --help           this text\n";

// Shows one line per foundation feature, then goes on to the main scene and quits there.
class FoundationTour : public engine::Component {
  public:
    explicit FoundationTour(bool inStart) : _inStart(inStart) {}

  protected:
    void Start() override {
        if (!_inStart) {
            std::printf("scene \"main\" loaded after %llu frames; quitting.\n",
                        static_cast<unsigned long long>(GetTime().FrameCount()));
            GetWorld().GetApplication().Quit();
            return;
        }
        auto& store = GetWorld().Store();
        const int runs = store.GetInt("foundation_runs") + 1;
        store.SetInt("foundation_runs", runs);
        store.Save();
        std::printf(
            "idletower: the game screens are not built yet; this run shows the foundation.\n");
        const bool hasDeviceId =
            !engine::DeviceId(GetWorld().Settings().dataFolder, GetLog()).empty();
        std::printf("  run %d on this device%s (counted in the key-value store)\n", runs,
                    hasDeviceId ? ", which has its device id" : "");
        std::printf("  string table: net_error = %s\n",
                    LocalizationManager::Instance()->GetString("net_error").c_str());
        std::printf("  gold 123456 -> %s, cash 1.239 -> %s, progress 45.67 -> %s%%\n",
                    FormatUtils::Money(123456).c_str(), FormatUtils::Rmb(1.239f).c_str(),
                    FormatUtils::Percent(45.67f).c_str());
        StartSequence("load main", LoadMainSoon());
    }

  private:
    engine::Sequence LoadMainSoon() {
        co_await engine::Seconds{0.5f};
        SceneLoader::Instance()->Load();
    }

    bool _inStart;
};

void RegisterScenes(engine::World& world) {
    world.RegisterScene("start", [](engine::World& w) {
        auto& services = w.CreateObject("services");
        services.AddComponent<SceneLoader>();
        auto& strings = services.AddComponent<LocalizationManager>();
        if (auto text = w.Assets().LoadText("zhhans.txt")) {
            strings.Text = *text;
        }
        w.CreateObject("tour").AddComponent<FoundationTour>(true);
    });
    world.RegisterScene("main", [](engine::World& w) {
        w.CreateObject("tour").AddComponent<FoundationTour>(false);
    });
}

}  // namespace

int main(int argc, char** argv) {
    engine::WorldSettings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--dev") {
            settings.developmentRun = true;
        } else if (arg == "--data-dir" && hasValue) {
            settings.dataFolder = argv[++i];
        } else if (arg == "--assets" && hasValue) {
            settings.assetsFolder = argv[++i];
        } else {
            std::fprintf(stderr, "idletower: unknown option or missing value: %s\n%s", argv[i],
                         kUsage);
            return 2;
        }
    }
    if (settings.dataFolder.empty()) {
        settings.dataFolder = engine::DefaultDataFolder();
    }

    engine::World world(settings);
    RegisterScenes(world);
    world.LoadScene("start");
    constexpr int kFrameLimit = 60 * 60;
    for (int frame = 0; frame < kFrameLimit && !world.GetApplication().QuitRequested(); ++frame) {
        world.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return 0;
}
