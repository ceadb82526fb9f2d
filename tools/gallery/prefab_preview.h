// A review drawing of a template file: each object's Image (its sprite, or a plain rectangle of
// its colour) and Text (its value, or its object's name when empty) at the object's position and
// size, scaled, onto a sheet. It follows the engine's layout only as far as review needs: a
// position is measured between centres (the default pivots), y up; a horizontal fill is shown;
// scale, rotation, other fills, materials and nested template uses are not drawn.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace gallery {

/// The root object's size in logical units; zero when the file gives none.
SDL_Point PrefabSize(const nlohmann::json& root);

/// Draws `root` (a template file's "object" node) centred on (centreX, centreY) of `sheet`.
/// Sprite paths are read under `assets`; false when a sprite does not load.
bool DrawPrefab(SDL_Surface& sheet, const nlohmann::json& root, float centreX, float centreY,
                float scale, const std::filesystem::path& assets, const std::string& fontPath);

}  // namespace gallery
