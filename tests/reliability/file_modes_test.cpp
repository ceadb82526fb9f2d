// Every file the game writes in its data folder is the player's alone (0600), and the folders it
// makes there too (0700), whatever the umask; a file an older version left readable by others is
// made owner-only when the game next writes it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/log/log.h"
#include "engine/platform/device_id.h"
#include "engine/render/renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/testing/test_world.h"
#include "host/automatic_host.h"
#include "support/scratch_folder.h"

namespace {

unsigned ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

/// Sets the umask for the life of the object.
class Umask {
  public:
    explicit Umask(mode_t mask) : _previous(::umask(mask)) {}
    ~Umask() { ::umask(_previous); }

  private:
    mode_t _previous;
};

}  // namespace

TEST(FileModes, EveryFileOfTheDataFolderIsOwnerOnly) {
    struct Case {
        const char* file;  // under the data folder
        std::function<void(const std::filesystem::path& data, engine::Log& log)> write;
    } cases[] = {
        {"prefs.db",
         [](const auto& data, engine::Log& log) {
             engine::KeyValueStore store(data / "prefs.db", log);
             store.SetInt("sound", 1);
             ASSERT_TRUE(store.Save());
         }},
        {"device_id", [](const auto& data, engine::Log& log) { engine::DeviceId(data, log); }},
        {"events.log",
         [](const auto& data, engine::Log&) {
             engine::TestWorldOptions options;
             options.dataFolder = data;
             engine::TestWorld world(options);
             host::AutomaticHostSettings settings;
             settings.eventLog = data / "events.log";
             host::AutomaticHost automatic(world.GetWorld(), settings);
             automatic.Call("levelUp", {std::int32_t{7}});
             EXPECT_EQ(world.Log().CountAtLevel(engine::LogLevel::Warning), 0);
         }},
        {"screenshots/shot.png",
         [](const auto& data, engine::Log& log) {
             engine::RendererSettings settings;
             settings.offscreen = true;
             settings.width = 36;
             settings.height = 64;
             std::string error;
             auto renderer = engine::Renderer::Create(settings, log, error);
             ASSERT_TRUE(renderer) << error;
             EXPECT_TRUE(renderer->SaveScreenshot(data / "screenshots" / "shot.png", &error))
                 << error;
         }},
    };
    const Umask open(0);  // what the game writes must not depend on it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::ScratchFolder scratch(c.file);
        const auto data = scratch / "data";
        const auto file = data / c.file;
        engine::Log log;
        c.write(data, log);
        EXPECT_EQ(ModeOf(file), 0600u);
        for (auto folder = file.parent_path(); folder != scratch.Path();
             folder = folder.parent_path()) {
            EXPECT_EQ(ModeOf(folder), 0700u) << folder;
        }

        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        c.write(data, log);
        EXPECT_EQ(ModeOf(file), 0600u) << "a file readable by others is made owner-only";
    }
}
