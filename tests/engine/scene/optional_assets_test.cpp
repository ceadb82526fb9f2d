// Sounds and pictures are assets the game can do without: one that cannot be read is logged
// once and the scene loads without it; an asset the scene cannot do without still fails it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/ui_components.h"
#include "support/fifo.h"
#include "support/scratch_folder.h"
#include "support/world_fixture.h"

namespace {

// Two objects name the same sound and a third names a picture, so one broken sound is met by two
// fields in a single load and a broken picture by one.
constexpr char kScene[] = R"({"objects": [
    {"name": "a", "components": [{"type": "AudioSource", "Clip": "sounds/beep.wav"}]},
    {"name": "b", "components": [{"type": "AudioSource", "Clip": "sounds/beep.wav"}]},
    {"name": "c", "components": [{"type": "Image",
        "Sprite": "sprites/coin.svg"}]}]})";

}  // namespace

TEST(OptionalAssets, AnUnreadableSoundOrPictureIsLoggedOnceAndTheSceneLoadsWithoutIt) {
    struct Case {
        const char* label;
        const char* file;
        // Gets the full path of the asset, whose original has been removed by then. It returns
        // nothing, which ASSERT_TRUE inside the lambdas requires.
        std::function<void(const std::filesystem::path&)> damage;
    } cases[] = {
        {"a sound that is not one", "sounds/beep.wav",
         [](const auto& file) { test::WriteFile(file, "noise"); }},
        {"a missing sound", "sounds/beep.wav", [](const auto&) {}},
        {"a FIFO as the sound", "sounds/beep.wav",
         [](const auto& file) { ASSERT_TRUE(test::MakeFifo(file)); }},
        {"a folder as the sound", "sounds/beep.wav",
         [](const auto& file) { std::filesystem::create_directories(file); }},
        {"a FIFO as the picture", "sprites/coin.svg",
         [](const auto& file) { ASSERT_TRUE(test::MakeFifo(file)); }},
        {"a folder as the picture", "sprites/coin.svg",
         [](const auto& file) { std::filesystem::create_directories(file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::ScratchFolder assets(c.label);
        test::WorldFixture world(false, assets.Path());
        // Component types have to be known to the world before the scene that names them is
        // loaded, as an unknown type fails the whole file.
        engine::RegisterUiComponents(world->Types());
        std::filesystem::create_directories(assets / "sounds");
        std::filesystem::create_directories(assets / "sprites");
        std::filesystem::create_directories(assets / "scenes");
        // A real sound is put in place for every case, so that when only the picture is damaged
        // the clip can still be expected to load.
        std::filesystem::copy_file(std::filesystem::path(IDLETOWER_ASSETS_DIR) / "sounds/click.wav",
                                   assets / "sounds/beep.wav");
        test::WriteFile(assets / "sprites/coin.svg", "<svg/>");
        test::WriteFile(assets / "scenes/s.json", kScene);
        // Clears the path before the damage is done. A folder cannot be created over a file, and
        // the missing sound case relies on this removal alone, since its lambda does nothing.
        std::filesystem::remove(assets / c.file);
        c.damage(assets / c.file);

        bool loaded = false;
        // Opening a FIFO to read waits until somebody writes to it, so a loader that just opened
        // the path would hang. The time limit turns such a hang into a failure.
        ASSERT_TRUE(test::EndsWithin(
            [&] {
                loaded = engine::LoadSceneFile(*world, "scenes/s.json");
                // The second load asks for the same broken asset again, which must add no further
                // log line. The && keeps the result true only if both loads succeeded.
                loaded = loaded && engine::LoadSceneFile(*world, "scenes/s.json");
            },
            assets / c.file));
        EXPECT_TRUE(loaded);
        // For the sound, two AudioSource fields times two loads make the four uses; the picture
        // has one field and so two uses.
        EXPECT_EQ(world.log->Entries().size(), 1u) << "once, for four fields naming it";
        EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Warning, c.file), 1);
        const bool soundBroken = std::string(c.file).starts_with("sounds");
        auto* source = world->ActiveScene().FindRoot("a")->GetComponent<engine::AudioSource>();
        ASSERT_NE(source, nullptr);
        // Checks both directions: the clip is absent if the sound was damaged, and present if only
        // the picture was.
        EXPECT_EQ(source->Clip.data == nullptr, soundBroken);
        source->Play();  // plays nothing when the clip is not there
        world.Step();
    }
}
