/*
 * Checks when an AudioSource counts as playing, using the silent backend, which measures a clip by
 * game time and not by real sound. Tests give the source a clip of known length, call Play and
 * step the world in quarter seconds, which floating point represents exactly. This lets them test
 * the very frame in which a clip ends. Later tests share one backend between sources and check the
 * names that reflection exposes.
 */
#include "engine/audio/audio_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio_components.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/reflect.h"
#include "engine/scene/component_types.h"
#include "support/world_fixture.h"

namespace {

// The data is filled in directly, so no sound file is needed; the length is what decides how long
// a source plays.
engine::AudioClipAsset ClipOf(double seconds) {
    auto data = std::make_shared<engine::AudioClipData>();
    data->name = "click";
    data->length = seconds;
    return {"sounds/click.wav", std::move(data)};
}

// The references below come from the world, so it must remain the first member.
struct AudioSourceTest : ::testing::Test {
    test::WorldFixture world;
    engine::GameObject& speaker = world->CreateObject("Speaker");
    engine::AudioSource& source = speaker.AddComponent<engine::AudioSource>();

    // Frames of a quarter second, so that game time adds up exactly.
    void Quarters(int count) { world.Steps(count, 0.25); }
};

}  // namespace

TEST_F(AudioSourceTest, PlaysForExactlyTheClipLengthOnGameTime) {
    source.Clip = ClipOf(1.0);
    // Play starts at 0.25 and not at zero, so the end has to be measured from Play and not from
    // the start of the game.
    Quarters(1);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    for (int quarter = 1; quarter <= 3; ++quarter) {
        Quarters(1);
        EXPECT_TRUE(source.IsPlaying()) << quarter;
    }
    // At exactly the clip length the source has already stopped.
    Quarters(1);  // one second after Play
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, FollowsTheTimeScale) {
    source.Clip = ClipOf(1.0);
    source.Play();
    // Set after Play, so the scale must affect a clip that is already running. A quarter second
    // now advances game time by 0.125: seven frames reach 0.875 and the eighth reaches 1.0.
    world->GetTime().SetTimeScale(0.5f);
    Quarters(7);
    EXPECT_TRUE(source.IsPlaying());
    Quarters(1);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, LoopingPlaysUntilStopped) {
    source.Clip = ClipOf(0.5);
    source.Loop = true;
    source.Play();
    // A hundred seconds cover the half-second clip 200 times.
    world.Steps(100, 1.0);
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsAndNoClipPlaysNothing) {
    source.Clip = ClipOf(1.0);
    source.Play();
    Quarters(3);
    // Restarted at 0.75, the clip now ends at 1.75. Three more quarters lead to 1.5, where it
    // still plays; without the restart it would have ended at 1.0.
    source.Play();
    Quarters(3);
    EXPECT_TRUE(source.IsPlaying());
    Quarters(1);
    EXPECT_FALSE(source.IsPlaying());

    source.Clip = {};
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    source.Clip = ClipOf(0);
    source.Loop = true;
    source.Play();
    EXPECT_FALSE(source.IsPlaying());  // nothing to loop
}

TEST_F(AudioSourceTest, SharedBackendCountsVoicesAndDestroyEndsThem) {
    // This local is destroyed before the fixture's world, so both sources that use it have to be
    // destroyed within the test.
    engine::NullAudioBackend backend(world->GetTime());
    auto& other = world->CreateObject("Other").AddComponent<engine::AudioSource>();
    for (engine::AudioSource* each : {&source, &other}) {
        each->UseBackend(backend);
        each->Clip = ClipOf(10);
        each->Play();
    }
    EXPECT_EQ(backend.PlayingCount(), 2u);
    world->Destroy(other.Owner());
    // Destroy takes effect at the end of a frame, so the count is only right after a step.
    Quarters(1);
    EXPECT_EQ(backend.PlayingCount(), 1u);
    EXPECT_TRUE(source.IsPlaying());
    world->Destroy(speaker);  // before the backend goes, which must outlive its sources
    Quarters(1);
    EXPECT_EQ(backend.PlayingCount(), 0u);
}

TEST(AudioComponents, AudioSourceIsRegisteredWithItsFields) {
    test::WorldFixture world;
    engine::ComponentTypes types;
    engine::RegisterAudioComponents(types);
    // Create looks the type up by its registered name and attaches it to the object; the cast then
    // proves that the right class was made.
    auto* source = types.Create("AudioSource", world->CreateObject("Speaker"));
    ASSERT_TRUE(dynamic_cast<engine::AudioSource*>(source));

    // Notes the names of fields and methods.
    struct Names final : engine::FieldVisitor {
        // Holds the names in the order in which Reflect reports them.
        std::vector<std::string> seen;
        void Visit(std::string_view name, bool&) override { seen.emplace_back(name); }
        void Visit(std::string_view name, std::int32_t&) override { seen.emplace_back(name); }
        void Visit(std::string_view name, std::int64_t&) override { seen.emplace_back(name); }
        void Visit(std::string_view name, float&) override { seen.emplace_back(name); }
        void Visit(std::string_view name, double&) override { seen.emplace_back(name); }
        void Visit(std::string_view name, std::string&) override { seen.emplace_back(name); }
        void Visit(std::string_view name, engine::Vector2&) override { seen.emplace_back(name); }
        void Visit(std::string_view name, engine::Vector3&) override { seen.emplace_back(name); }
        void Visit(std::string_view name, engine::Color&) override { seen.emplace_back(name); }
        void Visit(std::string_view name, const engine::ObjectSlot&) override {
            seen.emplace_back(name);
        }
        // Adds the asset kind after a colon, so the test also sees that Clip takes audio:
        // "Clip:audio".
        void Visit(std::string_view name, const engine::AssetSlot& slot) override {
            seen.push_back(std::string(name) + ":" + std::string(slot.kind));
        }
        void Visit(std::string_view name, const engine::ListSlot&) override {
            seen.emplace_back(name);
        }
        void Visit(std::string_view name, const engine::RecordSlot&) override {
            seen.emplace_back(name);
        }
        // The parentheses tell methods from fields in the list.
        void Method(std::string_view name, std::function<void()>) override {
            seen.push_back(std::string(name) + "()");
        }
    } names;
    source->Reflect(names);
    // Order counts here as well as the names.
    EXPECT_THAT(names.seen,
                ::testing::ElementsAre("Clip:audio", "Volume", "Loop", "Play()", "Stop()"));
}
