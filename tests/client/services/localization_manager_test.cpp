/*
 * Gives LocalizationManager small string tables and checks lookups, formatting and the error
 * logged for a missing key. Load builds the component from text, and MissingLines counts that
 * error for one key. The last test reads the shipped table directly through ByteReader.
 */
#include "client/services/localization_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_folder.h"
#include "support/world_fixture.h"

namespace {

// The bytes are copied into shared storage, so text may go away after the call.
engine::TextAsset Asset(std::string_view text) {
    return {"zhhans.txt",
            std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end())};
}

struct LocalizationTest : ::testing::Test {
    test::WorldFixture world;

    LocalizationManager& Load(std::string_view text) {
        // The batch lasts until Load returns, so Text is already set when the creation completes.
        engine::World::CreationBatch batch(*world);
        auto& manager = world->CreateObject("strings").AddComponent<LocalizationManager>();
        manager.Text = Asset(text);
        return manager;
    }

    int MissingLines(const std::string& key) {
        return world.log->Count(engine::LogLevel::Error,
                                "can not find key in zhhans.txt, key : " + key);
    }
};

}  // namespace

TEST_F(LocalizationTest, LooksUpValuesAndShowsTheKeyWhenMissing) {
    // The space after "blank=" matters: it makes an entry with an empty value, while "blank="
    // alone would make no entry.
    auto& strings = Load("net_error=网络错误\nblank= \n");
    EXPECT_EQ(LocalizationManager::Instance().Get(), &strings);
    EXPECT_EQ(strings.GetString("net_error"), "网络错误");
    EXPECT_EQ(strings.GetString("blank"), "");
    EXPECT_EQ(MissingLines("blank"), 0);
    EXPECT_EQ(strings.GetString("nope"), "nope");
    EXPECT_EQ(MissingLines("nope"), 1);
}

// Parameters are placed by number, so "{1}-{0}" with 1 and "b" gives "b-1". With no parameters the
// key comes back without a lookup. A missing key serves as the format itself, and an empty value
// counts as missing here, unlike in GetString.
TEST_F(LocalizationTest, FormatsWithParameters) {
    auto& strings = Load("gift=恭喜获得{0}元\npair={1}-{0}\nblank= \n");
    EXPECT_EQ(strings.GetStringFormat("gift", {engine::Value(0.5f)}), "恭喜获得0.5元");
    EXPECT_EQ(strings.GetStringFormat("pair", {1, "b"}), "b-1");
    EXPECT_EQ(strings.GetStringFormat("gift", {}), "gift");
    EXPECT_EQ(strings.GetStringFormat("", {1}), "");
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 0) << "no lookup, no log";

    EXPECT_EQ(strings.GetStringFormat("missing {0}", {7}), "missing 7");
    EXPECT_EQ(MissingLines("missing {0}"), 1);
    EXPECT_EQ(strings.GetStringFormat("blank", {7}), "blank");
    EXPECT_EQ(MissingLines("blank"), 1);
}

TEST(ShippedStringTable, HasTheKeysInUse) {
    engine::Log log;
    const auto file = engine::AssetFolder(IDLETOWER_ASSETS_DIR, log).LoadText("zhhans.txt");
    ASSERT_TRUE(file);
    const StringTable table = ByteReader(file->Bytes()).ReadDictionary();
    for (const char* key : {"net_error"}) {
        EXPECT_TRUE(table.contains(key)) << key;
    }
}
