// The client's own table of building levels: the display name and the template of the building
// visual of every level, shipped as a data asset ("data/buildings.json") and bound to Config in
// the scene data. The file is read once per run and shared; the templates it names are only
// paths here, loaded by whoever shows a building.
//
//   {"BuildingItems": [{"Level": 1, "Name": "茅草屋", "Prefab": "prefabs/buildings/level_1.json"},
//                      ...]}
//
// Entries may come in any order; a lookup takes the first entry of a level.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/prefab_asset.h"

namespace engine {
class AssetFolder;
}

class BuildingConfig {
  public:
    struct BuildingItem {
        std::int32_t Level = 0;
        /// Shown as it is, not a string-table key.
        std::string Name;
        /// The template of the building visual; holds its path only and is not loaded here.
        engine::PrefabAsset Prefab;
    };

    std::vector<BuildingItem> BuildingItems;

    /// The first entry of the level, or null when the table has none.
    const BuildingItem* GetItem(std::int32_t level) const;

    /// Reads a table from the JSON text of the file; false with a reason when it can't.
    static bool Parse(std::string_view text, BuildingConfig& out, std::string& error);
};

/// The asset reference that scene files bind: the table file's path and the table read from it.
struct BuildingConfigAsset {
    static constexpr std::string_view kKind = "building table";
    std::string path;
    std::shared_ptr<const BuildingConfig> table;

    /// Reads the file named by path (empty: no table); false with a reason when it can't.
    bool Load(const engine::AssetFolder& assets, std::string& error);
    /// The entry of a level, or null when there is no table or no such entry.
    const BuildingConfig::BuildingItem* GetItem(std::int32_t level) const {
        return table ? table->GetItem(level) : nullptr;
    }
};
