/*
 * Setters store a value and mark the vertices dirty for what changes the drawn shape. All but the
 * texture sprite setter skip this when the new value equals the old one. Reflect goes through the
 * fields directly, without the setters, so it repeats the clamp itself.
 */
#include "engine/ui/image.h"

#include "engine/ui/field_checks.h"

namespace engine {

void Image::SetSprite(SpriteAsset sprite) {
    if (sprite != _sprite) {
        _sprite = std::move(sprite);
        SetVerticesDirty();
    }
}

void Image::SetTextureSprite(std::optional<TextureSprite> sprite) {
    // A sprite without a texture counts as none, so a set optional always holds something to draw.
    if (sprite && !sprite->texture) {
        sprite.reset();
    }
    _textureSprite = std::move(sprite);
    SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod method) {
    if (method != _fillMethod) {
        _fillMethod = method;
        SetVerticesDirty();
    }
}

void Image::SetFillAmount(float amount) {
    amount = Clamp01(amount);
    if (amount != _fillAmount) {
        _fillAmount = amount;
        SetVerticesDirty();
    }
}

void Image::Reflect(FieldVisitor& fields) {
    fields.Field("Sprite", _sprite);
    fields.Field("Color", _color);
    EnumField(fields, "FillMethod", _fillMethod, FillMethod::Radial, FillMethod::None, GetLog());
    fields.Field("FillAmount", _fillAmount);
    // The visitor may have written the field, past SetFillAmount: 1.5 becomes 1 here.
    _fillAmount = Clamp01(_fillAmount);
    fields.Field("Material", _material);
    fields.Field("RaycastTarget", _raycastTarget);
}

}  // namespace engine
