#include "client/services/service_components.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "client/services/audio_manager.h"
#include "client/services/head_icon.h"
#include "engine/scene/scene_file.h"
#include "support/scratch_folder.h"
#include "support/world_fixture.h"

// The clip list is scene data: clips named by asset path, asked for by clip name.
TEST(AudioManagerSceneTest, ServicesLoadFromASceneWithTheirClipList) {
    test::ScratchFolder assets;
    // The fixture's data folder is the same scratch folder, emptied as it starts; the asset
    // files are written after it and read on first use.
    test::WorldFixture world(false, assets.Path());
    std::filesystem::create_directories(assets / "sounds");
    std::filesystem::create_directories(assets / "scenes");
    for (const char* name : {"click.wav", "money.wav"}) {
        std::filesystem::copy_file(std::filesystem::path(IDLETOWER_ASSETS_DIR) / "sounds" / name,
                                   assets / "sounds" / name);
    }
    std::ofstream(assets / "scenes" / "services.json") << R"({"objects": [
        {"name": "audio", "components": [{"type": "AudioManager",
            "AudioClipList": ["sounds/click.wav", "sounds/money.wav"]}]},
        {"name": "icons", "components": [{"type": "HeadIcon"}]}]})";

    RegisterServiceComponents(world->Types());
    ASSERT_TRUE(engine::LoadSceneFile(*world, "scenes/services.json"));
    ASSERT_TRUE(AudioManager::Instance());
    ASSERT_TRUE(HeadIcon::Instance());
    EXPECT_EQ(*world->Types().NameOf(*AudioManager::Instance()), "AudioManager");
    EXPECT_EQ(*world->Types().NameOf(*HeadIcon::Instance()), "HeadIcon");

    AudioManager& audio = *AudioManager::Instance();
    ASSERT_NE(audio.GetClip("money"), nullptr);
    EXPECT_EQ(audio.GetClip("money")->path, "sounds/money.wav");
    audio.Click();
    ASSERT_EQ(audio.PlayerCount(), 1u);
    EXPECT_TRUE(audio.Player(0)->IsPlaying());
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 0);
}
