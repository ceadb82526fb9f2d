// The scene and template loader with every component of the game registered: the input is a
// scene file, optionally followed by a NUL byte and a template file. Both go into a temporary
// assets folder that otherwise holds the game's own assets (as links), the scene as
// "scenes/fuzz.json" and the template as "prefabs/fuzz/template.json", so a scene may use the
// fuzzed template as well as the game's. A fresh world then loads the scene, runs a few frames
// and copies the template once more on its own. The server addresses point at a closed port
// of 127.0.0.1, so a scene that places the network service never leaves the machine.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "client/client_components.h"
#include "engine/assets/asset_folder.h"
#include "engine/scene/prefab_asset.h"
#include "engine/scene/scene_file.h"
#include "engine/testing/test_world.h"
#include "engine/ui/ui_components.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr char kScenePath[] = "scenes/fuzz.json";
constexpr char kTemplatePath[] = "prefabs/fuzz/template.json";

void LinkEntries(const std::filesystem::path& from, const std::filesystem::path& to,
                 std::string_view except) {
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        if (entry.path().filename() != except) {
            std::filesystem::create_symlink(entry.path(), to / entry.path().filename());
        }
    }
}

/// The temporary assets folder of this process: made on first use, removed at exit (the links
/// go, not what they point at).
class TemporaryAssets {
  public:
    TemporaryAssets()
        : _root(std::filesystem::temp_directory_path() /
                ("idletower-fuzz-assets-" + std::to_string(::getpid()))) {
        const std::filesystem::path game = IDLETOWER_ASSETS_DIR;
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root / "scenes");
        std::filesystem::create_directories(_root / "prefabs" / "fuzz");
        for (const auto& entry : std::filesystem::directory_iterator(game)) {
            const auto name = entry.path().filename();
            if (name != "scenes" && name != "prefabs") {
                std::filesystem::create_symlink(entry.path(), _root / name);
            }
        }
        LinkEntries(game / "prefabs", _root / "prefabs", "fuzz");
        LinkEntries(game / "scenes", _root / "scenes", "fuzz.json");
    }
    ~TemporaryAssets() {
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
    }
    TemporaryAssets(const TemporaryAssets&) = delete;
    TemporaryAssets& operator=(const TemporaryAssets&) = delete;

    const std::filesystem::path& Root() const { return _root; }

  private:
    std::filesystem::path _root;
};

const std::filesystem::path& Assets() {
    static const TemporaryAssets assets;
    return assets.Root();
}

void Write(const std::filesystem::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::AsText(data, size);
    const std::size_t split = input.find('\0');
    const std::string_view scene = input.substr(0, split);
    const std::string_view prefab =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    Write(Assets() / kScenePath, scene);
    Write(Assets() / kTemplatePath, prefab);

    engine::TestWorldOptions options;
    options.assetsFolder = Assets();
    options.options["login-url"] = "http://127.0.0.1:9/";
    options.options["ad-callback-url"] = "http://127.0.0.1:9/adcallback";
    engine::TestWorld world(std::move(options));
    engine::RegisterUiComponents(world->Types());
    RegisterClientComponents(world->Types());

    world.LoadScene("fuzz", kScenePath);
    world.Step();
    world.Step(0.5);

    engine::PrefabAsset asset{kTemplatePath, nullptr};
    std::string error;
    if (asset.Load(world->Assets(), error)) {
        engine::Instantiate(world.GetWorld(), asset, nullptr);
        world.Step();
    }
    return 0;
}
