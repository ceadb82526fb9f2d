// A reference to a sprite file (SVG or PNG) by its path under the assets folder. Loading only
// makes sure the file is there; the renderer reads and caches the picture. An empty path is no
// sprite: the image draws as a plain rectangle of its colour.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/asset_file.h"

namespace engine {

struct SpriteAsset {
    static constexpr std::string_view kKind = "sprite";
    // A picture that cannot be read is drawn as nothing; the game plays on.
    static constexpr bool kOptional = true;

    std::string path;

    bool Load(const AssetFolder& assets, std::string& error) const {
        return CheckAssetFile(assets, kKind, path, error);
    }
    bool Empty() const { return path.empty(); }
    friend bool operator==(const SpriteAsset&, const SpriteAsset&) = default;
};

}  // namespace engine
