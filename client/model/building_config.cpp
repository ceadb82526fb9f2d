/*
 * Reads the building table from JSON and finds its entries by level. BuildingConfigAsset::Load
 * opens the file at its path and hands the text to Parse, which reads it into the private record
 * types and converts each record to an item; GetItem then searches those items.
 */
#include "client/model/building_config.h"

#include <fstream>
#include <iterator>

#include "engine/assets/asset_folder.h"
#include "engine/json/json_fields.h"
#include "engine/json/json_reader.h"

namespace {

// The file's form of an entry: the template is a path there.
struct BuildingItemRecord {
    std::int32_t Level = 0;
    std::string Name;
    std::string Prefab;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("Level", &BuildingItemRecord::Level),
                           engine::JsonField("Name", &BuildingItemRecord::Name),
                           engine::JsonField("Prefab", &BuildingItemRecord::Prefab));
};

struct BuildingConfigRecord {
    std::vector<BuildingItemRecord> BuildingItems;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("BuildingItems", &BuildingConfigRecord::BuildingItems));
};

}  // namespace

// Scans in file order, so the first of two entries with the same level wins. The pointer refers
// into BuildingItems and dangles once that vector changes; a level without an entry gives null.
const BuildingConfig::BuildingItem* BuildingConfig::GetItem(std::int32_t level) const {
    for (const BuildingItem& item : BuildingItems) {
        if (item.Level == level) {
            return &item;
        }
    }
    return nullptr;
}

bool BuildingConfig::Parse(std::string_view text, BuildingConfig& out, std::string& error) {
    const auto read = engine::FromJson<BuildingConfigRecord>(text);
    if (!read) {
        error = read.error;
        return false;
    }
    // Cleared only after a successful read, so bad JSON leaves out as it was.
    out.BuildingItems.clear();
    for (const BuildingItemRecord& record : read.value.BuildingItems) {
        out.BuildingItems.push_back(
            {record.Level, record.Name, engine::PrefabAsset{record.Prefab, {}}});
    }
    return true;
}

bool BuildingConfigAsset::Load(const engine::AssetFolder& assets, std::string& error) {
    // Dropped first, so that a failed load cannot leave the previous table in place.
    table.reset();
    if (path.empty()) {
        // An empty path succeeds with a null table, so true alone does not mean there is one.
        return true;
    }
    table = assets.Cached<BuildingConfig>(
        "buildings:" + path, [&]() -> std::shared_ptr<const BuildingConfig> {
            std::ifstream in;
            if (!assets.Open(path, in, error)) {
                return nullptr;
            }
            const std::string text{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
            auto parsed = std::make_shared<BuildingConfig>();
            if (!BuildingConfig::Parse(text, *parsed, error)) {
                return nullptr;
            }
            return parsed;
        });
    return table != nullptr;
}
