// A decoded picture in memory: width by height pixels, four bytes each (red, green, blue, alpha),
// rows from the top. A plain value; a sprite shares one through a shared pointer, so copies of a
// sprite never copy the pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct Texture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    /// width * height * 4 bytes, RGBA8.
    std::vector<std::uint8_t> pixels;
};

/// A part of a texture to draw, with the pivot as a fraction of that part's size.
struct TextureSprite {
    std::shared_ptr<const Texture> texture;
    /// In pixels, from the texture's lower-left corner.
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};

    /// The whole texture.
    static TextureSprite Whole(std::shared_ptr<const Texture> texture, Vector2 pivot) {
        const Rect all{0, 0, texture ? static_cast<float>(texture->width) : 0.0f,
                       texture ? static_cast<float>(texture->height) : 0.0f};
        return {std::move(texture), all, pivot};
    }
};

}  // namespace engine
