// Material files (materials/*.json): a shader name and its properties, read by the renderer and
// copied by effects that set properties of their own.
//
//   {"shader": "grey"}
//   {"shader": "outline", "properties": {"_OutlineColor": [1, 0, 0, 1], "_OutlineWidth": 2}}
//
// A property is a number or a colour ([r, g, b] or [r, g, b, a], 0 to 1). The renderer knows the
// shaders "grey" (pictures drawn in shades of grey) and "outline" (labels outlined, see
// outline_ex.h); any other shader name draws as the default look. A file that is not valid is an
// error with a reason, never a crash.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

class AssetFolder;

struct Material {
    static constexpr std::string_view kGreyShader = "grey";
    static constexpr std::string_view kOutlineShader = "outline";

    std::string shader;
    std::map<std::string, float, std::less<>> numbers;
    std::map<std::string, Color, std::less<>> colors;

    void SetFloat(std::string_view name, float value) {
        numbers.insert_or_assign(std::string(name), value);
    }
    void SetColor(std::string_view name, Color value) {
        colors.insert_or_assign(std::string(name), value);
    }
    float GetFloat(std::string_view name, float fallback) const {
        const auto found = numbers.find(name);
        return found == numbers.end() ? fallback : found->second;
    }
    Color GetColor(std::string_view name, Color fallback) const {
        const auto found = colors.find(name);
        return found == colors.end() ? fallback : found->second;
    }
    friend bool operator==(const Material&, const Material&) = default;
};

/// The material in a file's text, or nothing with the reason in `error`.
std::optional<Material> ParseMaterial(std::string_view text, std::string& error);
/// The material file at `path` under the assets folder, or nothing with the reason in `error`.
std::optional<Material> LoadMaterial(const AssetFolder& assets, std::string_view path,
                                     std::string& error);

}  // namespace engine
