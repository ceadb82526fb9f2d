/*
 * Plays a building's show and hide clips by stepping the world and checks which burst effect
 * starts, when the end handler runs and which state is reported. The fixture builds the building
 * from parts: a House animation on the root, two effect children and a caption with two labels.
 * Each effect's Animation is kept in a pointer, so a test can see whether its burst is playing.
 */
#include "client/ui/building_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/world_fixture.h"

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; a bad clip is
// reported and the test goes on.
engine::AnimationClipAsset Clip(std::string_view text) {
    auto data = std::make_shared<engine::AnimationClipData>();
    std::string error;
    EXPECT_TRUE(engine::ParseAnimationClip(text, "clip", *data, error)) << error;
    // Braced initialisers are evaluated left to right, so the name is read before data is moved
    // away.
    return {"animations/" + data->name + ".json", std::move(data)};
}

// The show clip fires Emit 0.3 s in, as the scene data's clips do; hide does not.
constexpr std::string_view kShow = R"({"name": "show", "length": 0.5,
    "tracks": [{"property": "alpha",
                "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}]}],
    "events": [{"time": 0.3, "method": "Emit"}]})";
constexpr std::string_view kHide = R"({"name": "hide", "length": 0.5,
    "tracks": [{"property": "alpha",
                "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 0}]}]})";
// One second long, so a burst started 0.3 s into the show clip is still playing when the test
// looks at 0.5 s.
constexpr std::string_view kBurst = R"({"name": "burst", "length": 1,
    "tracks": [{"property": "scale", "keys": [{"time": 0, "value": [1, 1]}]}]})";

// A building whose House plays on its root, with a burst effect for show and one for hide.
struct BuildingControllerTest : ::testing::Test {
    // Must stay above root, whose initialiser creates an object in this world.
    test::WorldFixture world;
    engine::GameObject& root = world->CreateObject("building");
    BuildingController* building = nullptr;
    engine::Animation* showBurst = nullptr;
    engine::Animation* hideBurst = nullptr;
    engine::Text* levelLabel = nullptr;
    engine::Text* nameLabel = nullptr;

    // Builds an effect whose "emit" trigger plays the burst, and hands back its Animation through
    // the reference so that tests can watch it.
    engine::Animator& Effect(const char* name, engine::Animation*& animation) {
        auto& effect = root.CreateChild(name);
        animation = &effect.AddComponent<engine::Animation>();
        animation->Clips = {Clip(kBurst)};
        auto& animator = effect.AddComponent<engine::Animator>();
        animator.Triggers = {{"emit", "burst"}};
        return animator;
    }

    // The key passed in is itself the format: "{0}级" filled with 5 shows "5级".
    TextFiller& Caption(engine::GameObject& info, const char* name, const char* key,
                        engine::Text*& label) {
        auto& line = info.CreateChild(name);
        label = &line.AddComponent<engine::Text>();
        auto& filler = line.AddComponent<TextFiller>();
        filler.Key = key;
        return filler;
    }

    void SetUp() override {
        // The batch spans the whole wiring, so the references and clips are in place when the
        // creation completes.
        engine::World::CreationBatch batch(*world);
        auto& house = root.AddComponent<engine::Animation>();
        house.Clips = {Clip(kShow), Clip(kHide)};
        building = &root.AddComponent<BuildingController>();
        building->House = engine::Ref<engine::Animation>(house);
        // The controller gets the same clip assets the House holds, since a clip the House lacks
        // would not play.
        building->ShowClip = house.Clips[0];
        building->HideClip = house.Clips[1];
        building->ShowEffect = engine::Ref<engine::Animator>(Effect("show_fx", showBurst));
        building->HideEffect = engine::Ref<engine::Animator>(Effect("hide_fx", hideBurst));
        auto& info = root.CreateChild("info");
        building->Info = engine::Ref<engine::GameObject>(info);
        building->Level = engine::Ref<TextFiller>(Caption(info, "level", "{0}级", levelLabel));
        building->Name = engine::Ref<TextFiller>(Caption(info, "name", "{0}", nameLabel));
    }

    // Frames of a quarter second: two of them cover a show or hide clip of 0.5 s.
    void Quarters(int count) { world.Steps(count, 0.25); }
};

}  // namespace

TEST_F(BuildingControllerTest, FillShowsTheCaptionHiddenAtCreation) {
    EXPECT_FALSE(building->Info->ActiveSelf());
    building->Fill(5, "小木屋");
    EXPECT_TRUE(building->Info->ActiveSelf());
    EXPECT_EQ(levelLabel->Value(), "5级");
    EXPECT_EQ(nameLabel->Value(), "小木屋");
}

TEST_F(BuildingControllerTest, EmitDoesNothingWithNoClipRunning) {
    EXPECT_EQ(building->CurrentState(), BuildingController::State::None);
    building->Emit();
    EXPECT_FALSE(showBurst->IsPlaying());
    EXPECT_FALSE(hideBurst->IsPlaying());
}

TEST_F(BuildingControllerTest, TheShowClipFiresItsOwnBurstAndTheHandlerRunsAtItsEnd) {
    int shown = 0;
    building->Show([&] { ++shown; });
    EXPECT_EQ(building->CurrentState(), BuildingController::State::Show);
    Quarters(1);
    EXPECT_FALSE(showBurst->IsPlaying());
    Quarters(1);  // the clip's Emit event, and its end
    EXPECT_TRUE(showBurst->IsPlaying());
    EXPECT_FALSE(hideBurst->IsPlaying());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(building->CurrentState(), BuildingController::State::None);
    // Running on past the end shows that the handler is called once and not again.
    Quarters(2);
    EXPECT_EQ(shown, 1);
}

// Hide starts before a frame has passed, so the show clip never reaches its end and its handler is
// dropped. The hide clip has no event of its own, so Emit is called by hand and picks the effect
// by the current state.
TEST_F(BuildingControllerTest, ANewClipReplacesTheHandlerAndEmitFollowsTheState) {
    int shown = 0;
    int hidden = 0;
    building->Show([&] { ++shown; });
    building->Hide([&] { ++hidden; });
    building->Emit();
    EXPECT_TRUE(hideBurst->IsPlaying());
    EXPECT_FALSE(showBurst->IsPlaying());
    Quarters(2);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(hidden, 1);

    // A break clip the House lacks plays nothing; the check ends it at the next frame.
    building->Break([&] { ++hidden; });
    building->Emit();
    world.Step();
    EXPECT_EQ(hidden, 2);
}
