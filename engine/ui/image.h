// A picture drawn over its object's rectangle: a sprite (or a plain rectangle without one), a
// colour, an optional material and an optional fill. A fill shows only part of the picture:
// Horizontal from the left edge, Vertical from the bottom edge, Radial clockwise from the top,
// each by FillAmount (0 to 1, clamped). A picture made at run time (a downloaded avatar) can
// take the sprite's place: while set it is drawn instead; it is not scene data, so copies start
// without it. Images take pointer input unless told not to.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ui/graphic.h"
#include "engine/ui/sprite_asset.h"
#include "engine/ui/texture.h"

namespace engine {

enum class FillMethod : std::int32_t { None, Horizontal, Vertical, Radial };

class Image : public Graphic {
  public:
    Image() : Graphic(Color{}, true) {}

    const SpriteAsset& Sprite() const { return _sprite; }
    void SetSprite(SpriteAsset sprite);
    /// Drawn instead of Sprite while set; empty (or a sprite without pixels) gives Sprite back.
    void SetTextureSprite(std::optional<TextureSprite> sprite);
    const std::optional<TextureSprite>& GetTextureSprite() const { return _textureSprite; }
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method);
    float FillAmount() const { return _fillAmount; }
    /// Clamped to 0..1.
    void SetFillAmount(float amount);

    void Reflect(FieldVisitor& fields) override;

  private:
    SpriteAsset _sprite;
    std::optional<TextureSprite> _textureSprite;
    FillMethod _fillMethod = FillMethod::None;
    float _fillAmount = 1;
};

}  // namespace engine
