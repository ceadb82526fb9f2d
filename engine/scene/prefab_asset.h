// A template file (assets/prefabs/*.json): one object tree that Instantiate copies. Parsed once
// per run and shared by every copy.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

class AssetFolder;

struct PrefabData {
    std::string path;
    nlohmann::json object;  // the root object's node
};

struct PrefabAsset {
    static constexpr std::string_view kKind = "prefab";
    std::string path;
    std::shared_ptr<const PrefabData> data;

    bool Load(const AssetFolder& assets, std::string& error);
};

/// Reads and parses a JSON asset, cached by path; null with a reason when it can't.
std::shared_ptr<const nlohmann::json> LoadJsonAsset(const AssetFolder& assets,
                                                    const std::string& path, std::string& error);

}  // namespace engine
