/*
 * Checks that guide flags are read from the key-value store when a GuideData is created, and that
 * later changes are written back under the listed names alone. GuideWorld owns a test world and
 * creates the component in it; a test that needs stored values starts with no names, fills the
 * store, then calls Make again. Giving two worlds the same data folder, one after the other,
 * stands for two runs of the game.
 */
#include "client/views/main/guide_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/store/key_value_store.h"
#include "engine/testing/test_world.h"

namespace {

// A GuideData on a fresh device (or the given data folder), created with these names.
class GuideWorld {
  public:
    explicit GuideWorld(std::vector<std::string> names, std::filesystem::path data = {}) {
        engine::TestWorldOptions options;
        options.dataFolder = std::move(data);
        _world = std::make_unique<engine::TestWorld>(options);
        Make(std::move(names));
    }

    // The batch stays open while Names is assigned, so that the component has its list before it
    // reads the store. Calling this again adds another GuideData, and Guide() then returns the
    // newest one.
    GuideData& Make(std::vector<std::string> names) {
        engine::World& world = _world->GetWorld();
        engine::World::CreationBatch batch(world);
        auto& guide = world.CreateObject("GuideData").AddComponent<GuideData>();
        guide.Names = std::move(names);
        _guide = &guide;
        return guide;
    }

    GuideData& Guide() { return *_guide; }
    engine::KeyValueStore& Store() { return _world->GetWorld().Store(); }
    engine::TestWorld& World() { return *_world; }

  private:
    std::unique_ptr<engine::TestWorld> _world;
    GuideData* _guide = nullptr;
};

TEST(GuideData, ReadsStoredFlagsAtCreationAndTreatsOthersAsUnset) {
    GuideWorld game({});
    game.Store().SetInt("guide_a", 1);
    game.Store().SetInt("guide_b", 0);
    game.Store().SetString("guide_c", "yes");  // a text is not a flag
    game.Store().SetInt("not_listed", 1);
    GuideData& guide = game.Make({"guide_a", "guide_b", "guide_c", "guide_d"});
    EXPECT_TRUE(guide.GetFlag("guide_a"));
    EXPECT_FALSE(guide.GetFlag("guide_b"));
    EXPECT_FALSE(guide.GetFlag("guide_c"));
    EXPECT_FALSE(guide.GetFlag("guide_d"));
    // The store holds 1 under this name, yet an unlisted name still reads as unset.
    EXPECT_FALSE(guide.GetFlag("not_listed"));
}

TEST(GuideData, SetFlagStoresListedNamesOnlyAndLastsAcrossRuns) {
    // The process id keeps test runs at the same time out of each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("guide_data_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    {
        // The inner scope destroys the first world before the second one opens the same folder.
        GuideWorld game({"guide_a", "guide_b"}, folder);
        game.Guide().SetFlag("guide_a", true);
        game.Guide().SetFlag("elsewhere", true);
        EXPECT_TRUE(game.Guide().GetFlag("guide_a"));
        EXPECT_FALSE(game.Guide().GetFlag("elsewhere"));
        EXPECT_FALSE(game.Store().HasKey("elsewhere"));
        EXPECT_EQ(game.Store().GetInt("guide_a"), 1);
    }
    {
        GuideWorld again({"guide_a", "guide_b"}, folder);
        EXPECT_TRUE(again.Guide().GetFlag("guide_a"));
        again.Guide().SetFlag("guide_a", false);
        EXPECT_FALSE(again.Guide().GetFlag("guide_a"));
        // The default of -1 tells a stored 0 from a missing key.
        EXPECT_EQ(again.Store().GetInt("guide_a", -1), 0);
    }
    std::filesystem::remove_all(folder);
}

TEST(GuideData, ClearUnsetsAndStoresEveryListedFlag) {
    GuideWorld game({});
    game.Store().SetInt("guide_a", 1);
    // Any number may be in the store; clearing must bring 7 down to 0 just as it does 1.
    game.Store().SetInt("guide_b", 7);
    game.Store().SetInt("other", 3);
    GuideData& guide = game.Make({"guide_a", "guide_b"});
    guide.Clear();
    EXPECT_FALSE(guide.GetFlag("guide_a"));
    EXPECT_FALSE(guide.GetFlag("guide_b"));
    EXPECT_EQ(game.Store().GetInt("guide_a", -1), 0);
    EXPECT_EQ(game.Store().GetInt("guide_b", -1), 0);
    EXPECT_EQ(game.Store().GetInt("other"), 3);
    // Cleared flags can be set again.
    guide.SetFlag("guide_b", true);
    EXPECT_TRUE(guide.GetFlag("guide_b"));
}

TEST(GuideData, RefusesNamesThatAreOtherSettingsKeys) {
    GuideWorld game({});
    game.Store().SetString("playerId", "p-1");
    game.Store().SetInt("sound", 1);
    // Three of the four names are refused with one error line each; guide_a is still accepted and
    // works normally.
    GuideData& guide = game.Make({"playerId", "sound", "", "guide_a"});
    guide.SetFlag("sound", false);
    // If refused names stayed in the list, this would overwrite the player's id and the sound
    // setting with 0.
    guide.Clear();
    EXPECT_EQ(game.Store().GetString("playerId"), "p-1");
    EXPECT_EQ(game.Store().GetInt("sound"), 1);
    EXPECT_FALSE(guide.GetFlag("sound"));
    EXPECT_EQ(game.Store().GetInt("guide_a", -1), 0);
    EXPECT_EQ(game.World().Log().CountContaining(engine::LogLevel::Error, "guide flag name"), 3);
}

}  // namespace
