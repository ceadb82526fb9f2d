/*
 * Turns the JSON text of a material into a Material, giving up on the whole text at the first
 * entry it cannot use. LoadMaterial fetches the text through the asset folder and hands it to
 * ParseMaterial, which passes each property that is not a number to ColorOf. Both return nothing
 * on failure with the reason in `error`, and LoadMaterial puts the material's path in front of it.
 */
#include "engine/render/material_file.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/assets/asset_folder.h"
#include "engine/json/json_reader.h"

namespace engine {

namespace {

std::optional<Color> ColorOf(const nlohmann::json& value) {
    if (!value.is_array() || value.size() < 3 || value.size() > 4) {
        return std::nullopt;
    }
    // Alpha starts at 1, so [1, 0, 0] becomes (1, 0, 0, 1). Values outside 0 to 1 pass through
    // unclamped.
    float channels[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) {
            return std::nullopt;
        }
        channels[i] = value[i].get<float>();
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

std::optional<Material> ParseMaterial(std::string_view text, std::string& error) {
    // The nesting check runs before the parse, so text it refuses never reaches the parser.
    if (detail::NestsTooDeep(text)) {
        error = "a material file is a JSON object of a few levels";
        return std::nullopt;
    }
    // With exceptions turned off, malformed JSON comes back as a discarded value instead of a
    // throw.
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "a material file is a JSON object";
        return std::nullopt;
    }
    // Both keys are optional: {} gives an empty shader name and no properties. Other top-level
    // keys are ignored.
    Material material;
    if (const auto shader = root.find("shader"); shader != root.end()) {
        if (!shader->is_string()) {
            error = "\"shader\" is not a text";
            return std::nullopt;
        }
        material.shader = shader->get<std::string>();
    }
    if (const auto properties = root.find("properties"); properties != root.end()) {
        if (!properties->is_object()) {
            error = "\"properties\" is not an object";
            return std::nullopt;
        }
        for (const auto& [name, value] : properties->items()) {
            if (value.is_number()) {
                material.SetFloat(name, value.get<float>());
            } else if (const auto color = ColorOf(value)) {
                material.SetColor(name, *color);
            } else {
                error = "property \"" + name + "\" is neither a number nor a colour";
                return std::nullopt;
            }
        }
    }
    return material;
}

std::optional<Material> LoadMaterial(const AssetFolder& assets, std::string_view path,
                                     std::string& error) {
    std::string text;
    if (!assets.Read(path, text, error)) {
        error = "material " + std::string(path) + ": " + error;
        return std::nullopt;
    }
    auto material = ParseMaterial(text, error);
    if (!material) {
        error = "material " + std::string(path) + ": " + error;
    }
    return material;
}

}  // namespace engine
