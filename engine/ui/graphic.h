// Base of everything the renderer draws from an object's rectangle (images and labels): a colour
// with alpha, an optional material, whether it takes pointer input, and a tint through which a
// Selectable shows its state without touching the colour that screens and animations set.
// Changes that alter the geometry mark it dirty; the renderer rebuilds it and clears the mark.
#pragma once

#include <utility>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/material_asset.h"

namespace engine {

class Graphic : public Component {
  public:
    Color GetColor() const { return _color; }
    void SetColor(Color color);
    const MaterialAsset& Material() const { return _material; }
    void SetMaterial(MaterialAsset material) { _material = std::move(material); }
    /// Whether the graphic takes pointer input, and so blocks whatever is drawn below it.
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool raycastTarget) { _raycastTarget = raycastTarget; }

    /// Multiplied into the colour when drawn; white unless a Selectable shows a state.
    Color Tint() const { return _tint; }
    void SetTint(Color tint) { _tint = tint; }
    /// The colour to draw with: colour times tint, channel by channel.
    Color DrawColor() const;

    /// Asks for the geometry to be rebuilt before it is next drawn.
    void SetVerticesDirty() { _verticesDirty = true; }
    bool VerticesDirty() const { return _verticesDirty; }
    /// For the renderer, once it has rebuilt the geometry.
    void ClearVerticesDirty() { _verticesDirty = false; }

  protected:
    Graphic(Color color, bool raycastTarget) : _color(color), _raycastTarget(raycastTarget) {}

    Color _color;
    MaterialAsset _material;
    bool _raycastTarget;

  private:
    Color _tint;
    bool _verticesDirty = true;  // never built yet
};

}  // namespace engine
