/*
 * Fills text patterns with values and reads the result back from the label on the same object.
 * Fill takes effect at once, so no frame is stepped. A missing label is reported once and does not
 * stop later calls.
 */
#include "client/ui/text_filler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/world_fixture.h"

namespace {

struct TextFillerTest : ::testing::Test {
    test::WorldFixture world;
    engine::GameObject& object = world->CreateObject("caption");
};

}  // namespace

TEST_F(TextFillerTest, FillsThePatternFromTheValues) {
    auto& label = object.AddComponent<engine::Text>();
    auto& filler = object.AddComponent<TextFiller>();
    const struct {
        std::string key;
        std::vector<engine::Value> args;
        std::string shown;
    } cases[] = {
        {"{0}", {"1.5万"}, "1.5万"},       {"{0}", {7}, "7"},
        {"Lv.{0}", {12}, "Lv.12"},         {"{0:00}:{1:00}", {3, 9}, "03:09"},
        {"{1}/{0}", {2.5f, "a"}, "a/2.5"},
    };
    for (const auto& c : cases) {
        filler.Key = c.key;
        filler.Fill(c.args);
        EXPECT_EQ(label.Value(), c.shown) << c.key;
    }
}

TEST_F(TextFillerTest, WithoutALabelLogsOnceAndKeepsGoing) {
    auto& filler = object.AddComponent<TextFiller>();
    filler.Key = "{0}";
    filler.Fill({1});
    filler.Fill({2});
    EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Error, "has no Text"), 1);
    // A label added after the failed calls is picked up by the next Fill, so the failure is not
    // remembered as final.
    auto& label = object.AddComponent<engine::Text>();
    filler.Fill({3});
    EXPECT_EQ(label.Value(), "3");
}
