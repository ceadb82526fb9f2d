/*
 * Checks that a material's JSON becomes a shader name and typed properties with fallbacks, and
 * that a failure comes back empty with a reason in `error`. Parsing is tried on text held in the
 * test itself, loading on fixture files read through an asset folder.
 */
#include "engine/render/material_file.h"

#include <gtest/gtest.h>

#include "engine/assets/asset_folder.h"
#include "engine/log/log.h"

namespace {

TEST(MaterialFileTest, ReadsShaderNumbersAndColours) {
    std::string error;
    const auto material = engine::ParseMaterial(
        R"({"shader": "outline", "properties": {"_OutlineColor": [1, 0.5, 0], "_OutlineWidth": 3}})",
        error);
    ASSERT_TRUE(material) << error;
    EXPECT_EQ(material->shader, "outline");
    // Three numbers are enough for a colour, and alpha is then 1. The table in the next test has
    // two and five numbers refused.
    EXPECT_EQ(material->GetColor("_OutlineColor", {}), (engine::Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(material->GetFloat("_OutlineWidth", 0), 3);
    EXPECT_EQ(material->GetFloat("_Missing", 7), 7);
    EXPECT_TRUE(engine::ParseMaterial("{}", error));
}

TEST(MaterialFileTest, RejectsMalformedFilesWithAReason) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"not json", "JSON object"},
        {"[1, 2]", "JSON object"},
        {R"({"shader": 3})", "\"shader\""},
        {R"({"properties": []})", "\"properties\""},
        {R"({"properties": {"_Width": "wide"}})", "_Width"},
        {R"({"properties": {"_Color": [1, 2]}})", "_Color"},
        {R"({"properties": {"_Color": [1, 0, 0, 1, 1]}})", "_Color"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        // Starts empty for each case, so a reason found in it comes from this call and not from
        // the one before.
        std::string error;
        EXPECT_FALSE(engine::ParseMaterial(test.text, error));
        EXPECT_NE(error.find(test.reason), std::string::npos) << error;
    }
}

TEST(MaterialFileTest, LoadNamesTheFileInItsError) {
    engine::Log log;
    const engine::AssetFolder assets(std::string(IDLETOWER_TEST_FIXTURES) + "/render", log);
    std::string error;
    ASSERT_TRUE(engine::LoadMaterial(assets, "materials/grey.json", error));
    EXPECT_FALSE(engine::LoadMaterial(assets, "materials/none.json", error));
    EXPECT_NE(error.find("materials/none.json"), std::string::npos);
    // This file is found but has a property that does not parse, so the reason has to carry the
    // property's name.
    EXPECT_FALSE(engine::LoadMaterial(assets, "materials/bad.json", error));
    EXPECT_NE(error.find("_OutlineWidth"), std::string::npos);
}

}  // namespace
