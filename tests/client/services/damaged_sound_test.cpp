// A damaged sound in the installed assets: the start scene of the game still loads, headless,
// and plays on without that sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "client/client_components.h"
#include "client/services/audio_manager.h"
#include "engine/testing/test_world.h"
#include "engine/ui/ui_components.h"
#include "support/fifo.h"
#include "support/scratch_folder.h"

// Each case works on its own copy of the whole assets folder and damages click.wav there, so the
// installed assets stay as they are and no damage carries over to the next case.
TEST(DamagedSound, TheStartSceneLoadsAndPlaysOnWithoutIt) {
    struct Case {
        const char* label;
        std::function<void(const std::filesystem::path&)> damage;
    } cases[] = {
        {"not a WAV file", [](const auto& file) { test::WriteFile(file, "not a sound at all"); }},
        {"cut short", [](const auto& file) { test::WriteFile(file, "RIFF\x10\0\0\0WAVE"); }},
        {"empty", [](const auto& file) { test::WriteFile(file, ""); }},
        {"missing", [](const auto& file) { std::filesystem::remove(file); }},
        {"a FIFO", [](const auto& file) { ASSERT_TRUE(test::MakeFifo(file)); }},
        {"a folder", [](const auto& file) { std::filesystem::create_directories(file / "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::ScratchFolder scratch(c.label);
        const auto assets = scratch / "assets";
        std::filesystem::copy(IDLETOWER_ASSETS_DIR, assets,
                              std::filesystem::copy_options::recursive);
        const auto click = assets / "sounds" / "click.wav";
        // The path has to be free first: neither a FIFO nor a folder can be created over an
        // existing file. In the "missing" case the second remove finds nothing and simply returns
        // false.
        std::filesystem::remove(click);
        c.damage(click);

        engine::TestWorldOptions options;
        options.assetsFolder = assets;
        options.dataFolder = scratch / "data";
        options.options["login-url"] = "http://127.0.0.1:9/";
        bool loaded = false;
        // Declared outside the lambda so that the world survives the load and its log and
        // components can be examined afterwards.
        std::unique_ptr<engine::TestWorld> world;
        // Opening a FIFO for reading can block until a writer appears, so the load runs inside
        // EndsWithin and a false result ends the test.
        ASSERT_TRUE(test::EndsWithin(
            [&] {
                world = std::make_unique<engine::TestWorld>(options);
                // The component types are registered before LoadScene, which needs them to build
                // the components named in the scene.
                engine::RegisterUiComponents((*world)->Types());
                RegisterClientComponents((*world)->Types());
                loaded = world->LoadScene("start", "scenes/start.json");
            },
            click));
        // Gathered before the assertion so that a failed load prints the whole log.
        std::string lines;
        for (const auto& entry : world->Log().Entries()) {
            lines += entry.text + "\n";
        }
        ASSERT_TRUE(loaded) << lines;
        EXPECT_EQ(world->Log().CountContaining(engine::LogLevel::Warning, "sounds/click.wav"), 1);

        AudioManager* audio = AudioManager::Instance().Get();
        ASSERT_NE(audio, nullptr);
        // The damaged clip is absent while another from the same folder is there, so one bad file
        // does not cost the rest.
        EXPECT_EQ(audio->GetClip("click"), nullptr);
        EXPECT_NE(audio->GetClip("collect"), nullptr);
        world->Step();
        world.reset();
    }
}
