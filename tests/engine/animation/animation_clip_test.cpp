/*
 * Checks animation clips in three stages: reading a clip from the test fixtures, parsing clip text
 * directly, and sampling a track at a given time. Loading goes through an asset folder and fills
 * the clip's data pointer, while parsing writes into a plain data object without touching a file.
 * Both report failure by returning false with a message, and the tables of bad input compare that
 * message in full, so a changed wording fails here. Sampling needs neither file nor world: it
 * takes a track and a time and returns a vector.
 */
#include "engine/animation/animation_clip.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/animation/animation_clip_file.h"
#include "engine/assets/asset_folder.h"
#include "engine/log/log.h"

namespace {

using engine::AnimatedProperty;
using engine::Vector3;

// The log is declared before the folder because members are built in declaration order and the
// folder's initialiser takes the log.
struct AnimationClipFiles : ::testing::Test {
    engine::Log log;
    engine::AssetFolder assets{IDLETOWER_TEST_FIXTURES, log};
};

}  // namespace

TEST_F(AnimationClipFiles, AnimationClipLoadsSortedKeysAndEvents) {
    engine::AnimationClipAsset clip{"animation/move.json", nullptr};
    std::string error;
    ASSERT_TRUE(clip.Load(assets, error)) << error;
    // The reference points into data held by the clip, so the clip must outlive it. The assertion
    // on the load stops the test before an empty pointer could be dereferenced.
    const engine::AnimationClipData& data = *clip.data;
    EXPECT_EQ(data.name, "move");
    EXPECT_EQ(data.length, 1.0f);
    // Sizes are asserted rather than expected, since the indexing that follows would run past the
    // end of a shorter list.
    ASSERT_EQ(data.tracks.size(), 4u);
    const auto& position = data.tracks[0];
    EXPECT_EQ(position.property, AnimatedProperty::Position);
    ASSERT_EQ(position.keys.size(), 2u);
    EXPECT_EQ(position.keys[0].time, 0.0f);  // written second in the file
    EXPECT_EQ(position.keys[1].value, (Vector3{100, -50, 10}));
    EXPECT_EQ(data.tracks[1].path, "Child");
    EXPECT_EQ(data.tracks[1].keys[1].value, (Vector3{2, 3, 1}));  // a scale's missing z is 1
    ASSERT_EQ(data.events.size(), 2u);
    EXPECT_EQ(data.events[0].method, "Half");
    EXPECT_EQ(data.events[1].method, "Done");
}

// The message begins with the path exactly as it was asked for, and faults inside the file add the
// place after it. A folder given as a path counts as a file not found.
TEST_F(AnimationClipFiles, AnimationClipFileErrorsNameTheFile) {
    const struct {
        const char* path;
        const char* error;
    } cases[] = {
        {"animation/missing.json", "animation clip 'animation/missing.json': file not found"},
        {"animation", "animation clip 'animation': file not found"},
        {"../animation/move.json",
         "animation clip '../animation/move.json': not a path inside the assets folder"},
        {"animation/not_json.json",
         "animation clip 'animation/not_json.json': not valid JSON (at byte 31)"},
        {"animation/wrong_value.json",
         "animation clip 'animation/wrong_value.json': tracks[1].keys[0].value: expected a "
         "number, found a string"},
    };
    for (const auto& c : cases) {
        engine::AnimationClipAsset clip{c.path, nullptr};
        std::string error;
        EXPECT_FALSE(clip.Load(assets, error)) << c.path;
        EXPECT_EQ(error, c.error);
        // A failed load leaves the data pointer empty, so no half-read clip can be used by
        // mistake.
        EXPECT_FALSE(clip.data) << c.path;
    }
}

// With no name in the text, the fallback name passed to the parser is used. With no length, the
// latest moment of any key or event counts: the key is at 0.5 and the event at 0.75, so the clip
// lasts 0.75. A track without a path gets the empty one, and the unknown "comment" entry causes no
// error.
TEST(AnimationClip, NameAndLengthDefaultToFileNameAndLastMoment) {
    engine::AnimationClipData clip;
    std::string error;
    ASSERT_TRUE(engine::ParseAnimationClip(
        R"({"tracks": [{"property": "rotation", "keys": [{"time": 0.5, "value": 1}]}],
            "events": [{"time": 0.75, "method": "End"}], "comment": "ignored"})",
        "pop", clip, error))
        << error;
    EXPECT_EQ(clip.name, "pop");
    EXPECT_EQ(clip.length, 0.75f);
    EXPECT_EQ(clip.tracks[0].path, "");
}

// Indexes in the reported places count from zero, while the byte in a JSON error counts from one:
// the last text is 12 bytes long and breaks off at byte 13. The value 1e39 is a valid double but
// exceeds the largest float, about 3.4e38.
TEST(AnimationClip, MalformedClipsAreErrorsThatNameThePlace) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"[1]", "the file: expected an object, found an array"},
        {R"({"name": 3})", "name: expected a non-empty string, found a number"},
        {R"({"length": -1})", "length: a negative time"},
        {R"({"tracks": {}})", "tracks: expected an array, found an object"},
        {R"({"tracks": [{"keys": [{"time": 0, "value": 1}]}]})", "tracks[0].property: missing"},
        {R"({"tracks": [{"property": "colour", "keys": [{"time": 0, "value": 1}]}]})",
         "tracks[0].property: expected one of position, scale, rotation, alpha, active"},
        {R"({"tracks": [{"property": "alpha", "keys": []}]})",
         "tracks[0].keys: expected an array of at least one key"},
        {R"({"tracks": [{"property": "position", "keys": [{"time": 0, "value": [1]}]}]})",
         "tracks[0].keys[0].value: expected an array of 2 or 3 numbers, found an array"},
        {R"({"tracks": [{"property": "scale", "keys": [{"time": 0, "value": [1, "2"]}]}]})",
         "tracks[0].keys[0].value[1]: expected a number, found a string"},
        {R"({"tracks": [{"property": "alpha", "keys": [{"time": 0, "value": 1.5}]}]})",
         "tracks[0].keys[0].value: an alpha outside 0 to 1"},
        {R"({"tracks": [{"property": "active", "keys": [{"time": 0, "value": 1}]}]})",
         "tracks[0].keys[0].value: expected a boolean, found a number"},
        {R"({"tracks": [{"property": "rotation", "keys": [{"time": -0.1, "value": 0}]}]})",
         "tracks[0].keys[0].time: a negative time"},
        {R"({"tracks": [{"property": "rotation", "keys": [{"value": 0}]}]})",
         "tracks[0].keys[0].time: missing"},
        {R"({"tracks": [{"property": "rotation", "keys": [{"time": 0, "value": 1e39}]}]})",
         "tracks[0].keys[0].value: a number beyond the range of a float"},
        {R"({"length": 1, "events": [{"time": 1.5, "method": "Late"}]})",
         "events[0].time: beyond the clip's length"},
        {R"({"events": [{"time": 0}]})", "events[0].method: missing"},
        {R"({"events": [{"time": 0, "method": ""}]})",
         "events[0].method: expected a non-empty string, found a string"},
        {R"({"tracks": [)", "not valid JSON (at byte 13)"},
    };
    for (const auto& c : cases) {
        engine::AnimationClipData clip;
        // The marker name shows whether a failed parse wrote to its output; it must still be there
        // afterwards.
        clip.name = "untouched";
        std::string error;
        EXPECT_FALSE(engine::ParseAnimationClip(c.text, "x", clip, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(clip.name, "untouched");
    }
}

TEST(AnimationClip, SamplingBlendsBetweenKeysAndHoldsOutside) {
    // The two keys at 1.0 give the blend its target and the jump its result. At 0.99 the share is
    // 0.49 / 0.5 = 0.98, which leads towards 10, -20, 4 and gives 9.8, -19.6, 3.92.
    engine::AnimationTrack blend{"",
                                 AnimatedProperty::Position,
                                 {{0.5f, {0, 0, 0}}, {1.0f, {10, -20, 4}}, {1.0f, {50, 0, 0}}}};
    // An active flag travels in the x component as 1 or 0.
    engine::AnimationTrack step{
        "", AnimatedProperty::Active, {{0.5f, {1, 0, 0}}, {1.0f, {0, 0, 0}}}};
    const struct {
        float time;
        Vector3 blended;
        float active;
    } cases[] = {
        {0.0f, {0, 0, 0}, 1},     // before the first key: the first key's value
        {0.5f, {0, 0, 0}, 1},     //
        {0.75f, {5, -10, 2}, 1},  // halfway; the active flag steps
        {0.99f, {9.8f, -19.6f, 3.92f}, 1},
        {1.0f, {50, 0, 0}, 0},  // two keys at one moment: a jump to the later one
        {2.0f, {50, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        const Vector3 value = engine::SampleTrack(blend, c.time);
        // Shares such as 0.98 have no exact float form, so blended values are compared within a
        // tolerance. The stepped flag below is never blended and can be compared exactly.
        EXPECT_NEAR(value.x, c.blended.x, 1e-4) << c.time;
        EXPECT_NEAR(value.y, c.blended.y, 1e-4) << c.time;
        EXPECT_NEAR(value.z, c.blended.z, 1e-4) << c.time;
        EXPECT_EQ(engine::SampleTrack(step, c.time).x, c.active) << c.time;
    }
}
