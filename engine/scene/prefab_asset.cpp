/*
 * Turns the text of a JSON file into a shared, read-only tree, and a template file into its root
 * object's node, both held through the asset folder's cache by path. PrefabAsset::Load goes
 * through LoadJsonAsset and adds only the check of the file's shape.
 */
#include "engine/scene/prefab_asset.h"

#include <string>

#include "engine/assets/asset_folder.h"
#include "engine/json/json_reader.h"

namespace engine {

std::shared_ptr<const nlohmann::json> LoadJsonAsset(const AssetFolder& assets,
                                                    const std::string& path, std::string& error) {
    // The "json:" and "prefab:" prefixes keep the two cached types of one path apart.
    return assets.Cached<nlohmann::json>(
        "json:" + path, [&]() -> std::shared_ptr<const nlohmann::json> {
            std::string text;
            if (!assets.Read(path, text, error)) {
                return nullptr;
            }
            // Deep nesting would overflow the stack when the tree is copied or built.
            if (detail::NestsTooDeep(text)) {
                error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
                return nullptr;
            }
            auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
            if (parsed.is_discarded()) {
                error = "not valid JSON";
                return nullptr;
            }
            return std::make_shared<const nlohmann::json>(std::move(parsed));
        });
}

bool PrefabAsset::Load(const AssetFolder& assets, std::string& error) {
    // An empty path is a template not set: it succeeds with null data, so callers check `data` as
    // well as the result.
    if (path.empty()) {
        data.reset();
        return true;
    }
    const auto json = LoadJsonAsset(assets, path, error);
    if (!json) {
        return false;
    }
    const auto object = json->find("object");
    if (!json->is_object() || object == json->end() || !object->is_object()) {
        error = "a template file holds one \"object\"";
        return false;
    }
    data = assets.Cached<PrefabData>("prefab:" + path, [&] {
        return std::make_shared<const PrefabData>(PrefabData{path, *object});
    });
    return true;
}

}  // namespace engine
