// The mixer backend on SDL's dummy audio driver, which opens like a device and consumes samples
// at the device's pace without making sound.
#include "engine/audio/sdl_mixer_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "support/world_fixture.h"

namespace {

/// A mono 16-bit 22050 Hz WAV file of a quiet tone, `seconds` long.
engine::AudioClipData WriteWav(const std::filesystem::path& file, double seconds) {
    const std::uint32_t rate = 22050;
    // The fraction is dropped: 0.05 seconds give 1102.5, so 1102 frames are written.
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    // WAV numbers are stored with the lowest byte first, so the bytes are shifted out one at a
    // time.
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 8 + 16 for the format chunk and 8
    // for the data chunk's header make 36, plus 2 bytes for each frame.
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    // The 16 bytes of the format chunk follow: PCM code, one channel, frames per second, bytes per
    // second, bytes per frame and bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // A square wave that changes sign every 25 frames, so a period is 50 frames, or 441 Hz.
        // The cast keeps the two's complement bits of -1000, which is how WAV stores signed 16-bit
        // samples.
        u16(static_cast<std::uint16_t>((i / 25) % 2 ? 1000 : -1000));
    }
    // Describes the file just written, with values known here, so the backend is tested without
    // going through the WAV reader.
    engine::AudioClipData clip;
    clip.name = file.stem().string();
    clip.file = file;
    clip.format = {1, rate, 16, frames};
    clip.length = seconds;
    return clip;
}

// Opens a new mixer backend for each test and closes it afterwards. The clips are written to the
// world's own data folder.
struct SdlMixerBackendTest : ::testing::Test {
    test::WorldFixture world;
    std::unique_ptr<engine::SdlMixerBackend> backend;

    // The driver has to be in the environment before Open, because SDL chooses it when audio
    // starts. If the backend does not open, the fatal assertion keeps the test body from running
    // with a null pointer.
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        backend = engine::SdlMixerBackend::Open(world->GetLog());
        ASSERT_TRUE(backend) << "the dummy audio driver did not open";
    }
    void TearDown() override {
        // Closed before the variable is cleared, and while the world whose log it received still
        // exists.
        backend.reset();
        ::unsetenv("SDL_AUDIODRIVER");
    }
    std::filesystem::path Folder() const { return world.data.Path(); }
};

TEST_F(SdlMixerBackendTest, PlaysStopsAndTellsVoicesApart) {
    // Thirty seconds are far more than the test needs, so a voice that is not playing was stopped
    // and did not run out.
    const auto long_clip = WriteWav(Folder() / "long.wav", 30);
    const engine::AudioVoice once = backend->Play(long_clip, 0.5f, false);
    // A volume above 1 must still give a playing voice.
    const engine::AudioVoice looping = backend->Play(long_clip, 2.0f, true);
    ASSERT_NE(once, engine::kNoVoice);
    ASSERT_NE(looping, engine::kNoVoice);
    EXPECT_NE(once, looping);
    EXPECT_TRUE(backend->IsPlaying(once));
    EXPECT_TRUE(backend->IsPlaying(looping));

    backend->Stop(once);
    EXPECT_FALSE(backend->IsPlaying(once));
    EXPECT_TRUE(backend->IsPlaying(looping));
    // A new voice may take the freed channel; the stopped voice stays stopped.
    const engine::AudioVoice next = backend->Play(long_clip, 1, false);
    EXPECT_TRUE(backend->IsPlaying(next));
    EXPECT_FALSE(backend->IsPlaying(once));
    backend->Stop(once);  // again: ignored
    EXPECT_TRUE(backend->IsPlaying(next));
    // A number that belongs to no voice here must be ignored as well.
    backend->Stop(987654);
    EXPECT_FALSE(backend->IsPlaying(engine::kNoVoice));
}

TEST_F(SdlMixerBackendTest, MoreVoicesThanChannelsAllGetOne) {
    const auto clip = WriteWav(Folder() / "tick.wav", 30);
    std::vector<engine::AudioVoice> voices;
    // The clips loop, so none can end and free its channel for a later one.
    for (int i = 0; i < 40; ++i) {
        voices.push_back(backend->Play(clip, 1, true));
    }
    // Checked only after all 40 have started, which shows that no earlier voice was cut off to
    // make room.
    for (const engine::AudioVoice voice : voices) {
        EXPECT_TRUE(backend->IsPlaying(voice));
    }
}

TEST_F(SdlMixerBackendTest, AShortClipEndsByItself) {
    const auto clip = WriteWav(Folder() / "blip.wav", 0.05);
    const engine::AudioVoice voice = backend->Play(clip, 1, false);
    ASSERT_NE(voice, engine::kNoVoice);
    // The device consumes samples at its own pace; this only bounds a hang.
    for (int i = 0; i < 1000 && backend->IsPlaying(voice); ++i) {
        // At most 1000 waits of 10 milliseconds, so a voice that never ends fails the test after
        // about ten seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(backend->IsPlaying(voice));
    // The ended voice's channel is free again; the new voice there is not the ended one.
    const engine::AudioVoice next = backend->Play(WriteWav(Folder() / "long.wav", 30), 1, false);
    EXPECT_TRUE(backend->IsPlaying(next));
    EXPECT_FALSE(backend->IsPlaying(voice));
}

TEST_F(SdlMixerBackendTest, AFileThatDoesNotLoadPlaysNothingAndIsLoggedOnce) {
    engine::AudioClipData missing;
    missing.file = Folder() / "missing.wav";
    std::ofstream(Folder() / "broken.wav") << "not a wav file";
    engine::AudioClipData broken;
    broken.file = Folder() / "broken.wav";
    // Both files are tried twice, which makes four failed plays.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(backend->Play(missing, 1, false), engine::kNoVoice);
        EXPECT_EQ(backend->Play(broken, 1, true), engine::kNoVoice);
    }
    int warnings = 0;
    for (const auto& entry : world.log->Entries()) {
        warnings += entry.level == engine::LogLevel::Warning ? 1 : 0;
    }
    // One warning for each file, not one for each attempt.
    EXPECT_EQ(warnings, 2);
}

TEST(SdlMixerInstall, AHeadlessRunKeepsTheSilentBackend) {
    test::WorldFixture world;
    // Keeps the address of the first backend, so that comparing pointers later shows whether it
    // was exchanged.
    engine::AudioBackend* silent = &world->Audio();
    EXPECT_FALSE(engine::InstallDeviceAudio(*world, true));
    EXPECT_EQ(&world->Audio(), silent);
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // A driver that cannot open must leave the old backend in place, so the game goes on without
    // sound.
    EXPECT_FALSE(engine::InstallDeviceAudio(*world, false));
    EXPECT_EQ(&world->Audio(), silent);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(engine::InstallDeviceAudio(*world, false));
    EXPECT_NE(&world->Audio(), silent);
    // Takes the device backend out of the world again before the driver setting is removed.
    world->SetAudio(nullptr);
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
