// A reference to a material file (a shader with its settings, such as a grey look for disabled
// art) by its path under the assets folder. Loading only makes sure the file is there; what a
// material does is the renderer's business. An empty path is no material: the default look.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/asset_file.h"

namespace engine {

struct MaterialAsset {
    static constexpr std::string_view kKind = "material";

    std::string path;

    bool Load(const AssetFolder& assets, std::string& error) const {
        return CheckAssetFile(assets, kKind, path, error);
    }
    bool Empty() const { return path.empty(); }
    friend bool operator==(const MaterialAsset&, const MaterialAsset&) = default;
};

}  // namespace engine
