// The shipped art: every shared UI template builds, every clip parses, and every sprite is an SVG
// the renderer's loader draws, written with only what that loader understands.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/animation_clip_file.h"
#include "engine/assets/asset_folder.h"
#include "engine/core/game_object.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/image.h"
#include "support/asset_files.h"
#include "support/scratch_folder.h"
#include "support/world_fixture.h"

namespace {

namespace fs = std::filesystem;

using test::kAssets;
using test::ReadFile;

// Asset paths (relative to the assets folder) of the files below `folder` with `extension`.
std::vector<std::string> FilesUnder(const std::string& folder, const std::string& extension) {
    std::vector<std::string> out;
    // A missing folder makes the iterator throw, which fails the calling test instead of giving an
    // empty list.
    for (const auto& item : fs::recursive_directory_iterator(kAssets / folder)) {
        // The extension is compared with its dot and case-sensitively, so callers pass ".svg", not
        // "svg".
        if (item.is_regular_file() && item.path().extension() == extension) {
            out.push_back(fs::relative(item.path(), kAssets).generic_string());
        }
    }
    // Directory order is unspecified; sorting keeps the order of failures the same on every
    // machine.
    std::sort(out.begin(), out.end());
    return out;
}

// Lets unique_ptr own SDL surfaces, so an ASSERT that leaves a test early still frees them.
struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

// True when any pixel of the surface is not fully transparent.
bool DrawsSomething(SDL_Surface& surface) {
    // RGBA32 means the bytes R, G, B, A in memory whatever the machine's byte order, so alpha is
    // at offset 3 of each pixel. The copy is owned here; the caller keeps its own surface.
    std::unique_ptr<SDL_Surface, SurfaceFree> rgba(
        SDL_ConvertSurfaceFormat(&surface, SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        return false;
    }
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        for (int x = 0; x < rgba->w; ++x) {
            // Rows are pitch bytes apart, which may exceed width times 4. With a pitch of 384, the
            // alpha of x = 2, y = 1 is at 384 + 8 + 3 = 395.
            if (pixels[y * rgba->pitch + x * 4 + 3] != 0) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

TEST(ArtTest, EverySharedUiTemplateBuildsWithoutComplaint) {
    const std::vector<std::string> prefabs = FilesUnder("prefabs/ui", ".json");
    // Guards against a moved or emptied folder, with which the loop would check nothing and pass.
    ASSERT_GE(prefabs.size(), 6u);
    for (const std::string& path : prefabs) {
        SCOPED_TRACE(path);
        // A new world for each template, so that its log holds only what this template caused.
        test::WorldFixture world;
        engine::PrefabAsset prefab{path, {}};
        std::string error;
        ASSERT_TRUE(prefab.Load(world->Assets(), error)) << error;
        engine::GameObject* copy = engine::Instantiate(*world, prefab, nullptr);
        ASSERT_NE(copy, nullptr);
        // Complaints may come only once the components run, so the world steps before its log is
        // read. Any entry then counts as a failure, whatever its kind.
        world.Steps(2);
        for (const engine::LogEntry& entry : world.log->Entries()) {
            ADD_FAILURE() << entry.text;
        }
    }
}

TEST(ArtTest, TheProgressBarFillsFromTheLeft) {
    test::WorldFixture world;
    engine::GameObject* bar = engine::Instantiate(
        *world, engine::PrefabAsset{"prefabs/ui/progress_bar.json", {}}, nullptr);
    ASSERT_NE(bar, nullptr);
    // The child is looked up by name, so renaming it in the template fails here.
    engine::GameObject* fill = bar->Find("fill");
    ASSERT_NE(fill, nullptr);
    const engine::Image* image = fill->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetFillMethod(), engine::FillMethod::Horizontal);
}

TEST(ArtTest, EveryAnimationClipParses) {
    const std::vector<std::string> clips = FilesUnder("animations", ".json");
    ASSERT_GE(clips.size(), 8u);
    test::WorldFixture world;
    for (const std::string& path : clips) {
        engine::AnimationClipAsset clip{path, {}};
        std::string error;
        // EXPECT, not ASSERT, so one run reports every broken clip.
        EXPECT_TRUE(clip.Load(world->Assets(), error)) << path << ": " << error;
    }
}

TEST(ArtTest, TheBuildingClipsMarkTheirBursts) {
    test::WorldFixture world;
    for (const char* path : {"animations/building_show.json", "animations/building_hide.json",
                             "animations/building_break.json", "animations/red_pocket_open.json"}) {
        engine::AnimationClipAsset clip{path, {}};
        std::string error;
        ASSERT_TRUE(clip.Load(world->Assets(), error)) << error;
        // The data is there only after a successful load, hence the ASSERT above. A clip that lost
        // its Emit event would still parse, so the test before this one would not notice.
        const auto& events = clip.data->events;
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const engine::AnimationEvent& e) {
            return e.method == "Emit";
        })) << path;
    }
}

TEST(ArtTest, EverySpriteIsAnSvgTheLoaderDraws) {
    const std::vector<std::string> sprites = FilesUnder("sprites", ".svg");
    ASSERT_GE(sprites.size(), 100u);
    for (const std::string& path : sprites) {
        SCOPED_TRACE(path);
        const std::string text = ReadFile(kAssets / path);
        // What the loader would silently drop or flatten.
        for (const char* unsupported :
             {"<text", "<use", "<filter", "<image", "objectBoundingBox"}) {
            EXPECT_EQ(text.find(unsupported), std::string::npos) << unsupported;
        }
        std::size_t gradients = 0;
        std::size_t userSpace = 0;
        // The search text matches the opening tags of both linear and radial gradients, provided
        // id is their first attribute. Each tag is cut at its closing bracket, so the units of a
        // later gradient can't count for this one. A tag with userSpaceOnUse adds one to both
        // counters; one without it adds only to gradients, and the comparison below fails.
        for (std::size_t at = text.find("Gradient id="); at != std::string::npos;
             at = text.find("Gradient id=", at + 1)) {
            ++gradients;
            const std::size_t close = text.find('>', at);
            userSpace += text.substr(at, close - at).find("gradientUnits=\"userSpaceOnUse\"") !=
                         std::string::npos;
        }
        EXPECT_EQ(userSpace, gradients) << "a gradient in bounding-box units draws flat";

        // The stream reads straight from the string without copying, so text must outlive it. An
        // empty file gives a null stream and stops at the ASSERT.
        SDL_RWops* stream = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        ASSERT_NE(stream, nullptr);
        std::unique_ptr<SDL_Surface, SurfaceFree> surface(IMG_LoadSizedSVG_RW(stream, 96, 96));
        // The loader leaves the stream open. It is closed before the surface is checked, so a
        // failed ASSERT doesn't leak it.
        SDL_RWclose(stream);
        ASSERT_NE(surface, nullptr) << IMG_GetError();
        // A file can load without error and still come out blank, which only the pixels show.
        EXPECT_TRUE(DrawsSomething(*surface));
    }
}

TEST(ArtTest, EveryLevelHasABuildingAndItsBrokenState) {
    const nlohmann::json table = nlohmann::json::parse(ReadFile(kAssets / "data/buildings.json"));
    const nlohmann::json& items = table.at("BuildingItems");
    ASSERT_FALSE(items.empty());
    for (const nlohmann::json& item : items) {
        const int level = item.at("Level").get<int>();
        char name[64];
        // Levels are padded to two digits: level 3 needs building_03.svg and
        // building_03_broken.svg, level 12 needs building_12.svg. The prefix takes 27 characters
        // and an int at most 11, so the name fits the buffer.
        std::snprintf(name, sizeof name, "sprites/buildings/building_%02d", level);
        EXPECT_TRUE(fs::is_regular_file(kAssets / (std::string(name) + ".svg"))) << name;
        EXPECT_TRUE(fs::is_regular_file(kAssets / (std::string(name) + "_broken.svg"))) << name;
    }
}
