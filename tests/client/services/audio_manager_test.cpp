/*
 * Plays the build's real sound clips through AudioManager and checks its pool of players, its
 * lookup by name and its stored sound switch. A play request takes the first free player or adds
 * one, and stepping the world past a clip's length frees it again. The switch is kept in the
 * key-value store under "sound", where 0 means on and 1 means off, so the setting outlives a
 * world. Each test builds its own manager through MakeManager, after any stored value it needs has
 * been written.
 */
#include "client/services/audio_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_folder.h"
#include "engine/store/key_value_store.h"
#include "support/world_fixture.h"

namespace {

// Each name is both the file name under sounds/ without its ending and the key for GetClip. The
// numbers stop at 8, which the test of an unknown name relies on when it asks for "9".
constexpr const char* kShippedClips[] = {"click", "collect", "money", "1", "2", "3",
                                         "4",     "5",       "6",     "7", "8"};

// The shipped clips, read from the build's assets.
std::vector<engine::AudioClipAsset> ShippedClips(engine::Log& log) {
    const engine::AssetFolder assets(IDLETOWER_ASSETS_DIR, log);
    std::vector<engine::AudioClipAsset> clips;
    for (const char* name : kShippedClips) {
        engine::AudioClipAsset clip{std::string("sounds/") + name + ".wav", nullptr};
        std::string error;
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros need a function that returns
        // void. A clip that fails to load is still added, so users of `data` have to check it.
        EXPECT_TRUE(clip.Load(assets, error)) << error;
        clips.push_back(clip);
    }
    return clips;
}

// The clip list is filled while the batch is still open; the batch closes on return. The world
// owns the manager, so the reference is good only as long as that world.
AudioManager& MakeManager(engine::World& world) {
    engine::World::CreationBatch batch(world);
    auto& manager = world.CreateObject("audio").AddComponent<AudioManager>();
    manager.AudioClipList = ShippedClips(world.GetLog());
    return manager;
}

struct AudioManagerTest : ::testing::Test {
    test::WorldFixture world;

    int NotFoundLines(const std::string& name) {
        return world.log->Count(engine::LogLevel::Error, "audio is not found 404 : " + name);
    }
};

}  // namespace

TEST(AudioShippedClips, AreShortSmallSixteenBitMono) {
    engine::Log log;
    for (const auto& clip : ShippedClips(log)) {
        ASSERT_TRUE(clip.data) << clip.path;
        EXPECT_EQ(clip.data->format.channels, 1) << clip.path;
        EXPECT_EQ(clip.data->format.bitsPerSample, 16) << clip.path;
        EXPECT_GT(clip.data->length, 0.02) << clip.path;
        // Other tests depend on this bound: they step 1.0 and take it that the sound has ended.
        EXPECT_LT(clip.data->length, 0.5) << clip.path;
        EXPECT_LT(std::filesystem::file_size(clip.data->file), 16 * 1024) << clip.path;
    }
}

TEST_F(AudioManagerTest, SoundIsOnWithoutAStoredSwitchAndFindsClipsByName) {
    auto& audio = MakeManager(*world);
    EXPECT_EQ(AudioManager::Instance().Get(), &audio);
    EXPECT_EQ(audio.GetSoundInfo(), 0);
    for (const char* name : kShippedClips) {
        const auto* clip = audio.GetClip(name);
        ASSERT_NE(clip, nullptr) << name;
        // The clip's name comes from its path without folder and ending: "sounds/click.wav" is
        // found as "click".
        EXPECT_EQ(clip->data->name, name);
    }
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 0);
}

TEST_F(AudioManagerTest, PoolGrowsOnlyWhenEveryPlayerIsBusyAndReusesTheFirstFreeOne) {
    auto& audio = MakeManager(*world);
    world.Step();
    audio.PlayAudio("collect");
    audio.Click();
    // The first player was still busy with "collect" when the click came, so a second had to be
    // added.
    ASSERT_EQ(audio.PlayerCount(), 2u);
    EXPECT_TRUE(audio.Player(0)->IsPlaying());
    EXPECT_TRUE(audio.Player(1)->IsPlaying());
    EXPECT_EQ(audio.Player(0)->Clip.path, "sounds/collect.wav");
    EXPECT_EQ(audio.Player(1)->Clip.path, "sounds/click.wav");
    EXPECT_FLOAT_EQ(audio.Player(1)->Volume, 1.0f);
    EXPECT_FALSE(audio.Player(1)->Loop);
    EXPECT_EQ(audio.Player(1)->Owner().Parent(), &audio.Owner());

    world.Step(1.0);  // both clips are far shorter
    audio.PlayAudio("3");
    // Both players are free by now. The lower index is taken and the pool does not grow.
    EXPECT_EQ(audio.PlayerCount(), 2u);
    EXPECT_TRUE(audio.Player(0)->IsPlaying());
    EXPECT_EQ(audio.Player(0)->Clip.path, "sounds/3.wav");
    EXPECT_FALSE(audio.Player(1)->IsPlaying());
}

TEST_F(AudioManagerTest, UnknownNameLogsAndPlaysNothing) {
    auto& audio = MakeManager(*world);
    audio.PlayAudio("9");
    EXPECT_EQ(NotFoundLines("9"), 1);
    // A player is made ready even though the clip is not found, so the pool holds one that is not
    // playing.
    ASSERT_EQ(audio.PlayerCount(), 1u);
    EXPECT_FALSE(audio.Player(0)->IsPlaying());
    EXPECT_EQ(audio.GetClip("Click"), nullptr) << "names are exact";
    EXPECT_EQ(NotFoundLines("Click"), 1);
}

TEST_F(AudioManagerTest, SoundOffIsSilentAndWritesNothingToTheLog) {
    world->Store().SetInt("sound", 1);
    auto& audio = MakeManager(*world);
    EXPECT_EQ(audio.GetSoundInfo(), 1);
    // Removes whatever building the manager logged, so the final check sees only what the play
    // requests write.
    world.log->Clear();
    // The unknown name is included on purpose: with sound off not even its "not found" line is
    // written, and no player is made.
    for (const char* name : {"click", "collect", "no such clip"}) {
        audio.PlayAudio(name);
    }
    audio.Click();
    EXPECT_EQ(audio.PlayerCount(), 0u);
    EXPECT_TRUE(world.log->Entries().empty());
}

TEST_F(AudioManagerTest, SwitchingOffLetsAPlayingSoundFinishAndSurvivesARestart) {
    auto& audio = MakeManager(*world);
    audio.PlayAudio("money");
    // The argument says whether sound is on, while the stored number is the reverse: false is kept
    // as 1.
    audio.ChangeSoundStates(false);
    EXPECT_EQ(audio.GetSoundInfo(), 1);
    EXPECT_TRUE(audio.Player(0)->IsPlaying());
    world.Step(1.0);
    // The first sound has ended and sound is off, so this request must start nothing and leave the
    // pool at 1.
    audio.PlayAudio("money");
    EXPECT_FALSE(audio.Player(0)->IsPlaying());
    EXPECT_EQ(audio.PlayerCount(), 1u);

    // Written through at once: a store opened afresh on the same folder sees it.
    EXPECT_EQ(engine::KeyValueStore(world.data / "prefs.db", world->GetLog()).GetInt("sound", 0),
              1);
    engine::WorldSettings settings;
    // The second world opens the same data folder, so its manager starts from the value the first
    // one stored.
    settings.dataFolder = world.data.Path();
    settings.logToStderr = false;
    engine::World restarted(settings, std::make_unique<engine::ManualClock>());
    auto& again = MakeManager(restarted);
    EXPECT_EQ(again.GetSoundInfo(), 1);

    again.ChangeSoundStates(true);
    EXPECT_EQ(again.GetSoundInfo(), 0);
    // The default passed is the opposite of the value expected, so a key that was never written
    // fails the check.
    EXPECT_EQ(engine::KeyValueStore(world.data / "prefs.db", world->GetLog()).GetInt("sound", 1),
              0);
    again.Click();
    ASSERT_EQ(again.PlayerCount(), 1u);
    EXPECT_TRUE(again.Player(0)->IsPlaying());
}
