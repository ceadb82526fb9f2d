/*
 * Draws a JSON object tree onto an SDL surface. The walk starts at the root, turns each node's
 * centre and size into a pixel rectangle, and paints the node's components before its children, so
 * children lie on top. DrawPrefab runs one walk through a Painter, which borrows the caller's
 * sheet and paths and keeps the opened fonts and the ok flag. A sprite that fails to load clears
 * the flag and the walk goes on; a JSON exception ends the walk and leaves on the sheet what was
 * drawn so far.
 */
#include "tools/gallery/prefab_preview.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace gallery {

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct FontClose {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};

struct Painter {
    SDL_Surface& sheet;
    float scale;
    const std::filesystem::path& assets;
    const std::string& fontPath;
    std::map<int, std::unique_ptr<TTF_Font, FontClose>> fonts;
    bool ok = true;

    // Fonts are cached by pixel size for the life of the Painter, which is one DrawPrefab call. A
    // failed open leaves a null entry, so the next text of that size tries again.
    TTF_Font* Font(int size) {
        auto& font = fonts[size];
        if (!font) {
            font.reset(TTF_OpenFont(fontPath.c_str(), size));
        }
        return font.get();
    }

    // The fallback applies unless Color is an array of exactly four elements. Within such an array
    // a channel that is not a number counts as 1, and the others are clamped to 0..1 before
    // scaling, so 0.5 becomes 128 and 1.7 becomes 255.
    static SDL_Color ColorOf(const nlohmann::json& component, SDL_Color fallback) {
        const auto found = component.find("Color");
        if (found == component.end() || !found->is_array() || found->size() != 4) {
            return fallback;
        }
        const auto channel = [&](int i) {
            const float value = (*found)[i].is_number() ? (*found)[i].get<float>() : 1.0f;
            return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
        };
        return SDL_Color{channel(0), channel(1), channel(2), channel(3)};
    }

    void DrawImage(const nlohmann::json& image, const SDL_Rect& rect) {
        const SDL_Color color = ColorOf(image, SDL_Color{255, 255, 255, 255});
        const std::string sprite = image.value("Sprite", std::string());
        Surface picture;
        if (sprite.empty()) {
            picture.reset(
                SDL_CreateRGBSurfaceWithFormat(0, rect.w, rect.h, 32, SDL_PIXELFORMAT_RGBA32));
            if (picture) {
                // The colour and its alpha go straight into the pixels here, whereas a sprite is
                // tinted through the surface modulation below.
                SDL_FillRect(picture.get(), nullptr,
                             SDL_MapRGBA(picture->format, color.r, color.g, color.b, color.a));
            }
        } else {
            const std::string file = (assets / sprite).string();
            SDL_RWops* stream = SDL_RWFromFile(file.c_str(), "rb");
            if (stream) {
                // The SVG is rasterised for the target size, which keeps it sharper than scaling a
                // finished bitmap. The loader does not close the stream, so it is closed here
                // whether or not the load worked.
                picture.reset(IMG_LoadSizedSVG_RW(stream, rect.w, rect.h));
                SDL_RWclose(stream);
            }
            if (!picture) {
                std::fprintf(stderr, "gallery: sprite %s does not load\n", file.c_str());
                ok = false;
                return;
            }
            SDL_SetSurfaceColorMod(picture.get(), color.r, color.g, color.b);
            SDL_SetSurfaceAlphaMod(picture.get(), color.a);
        }
        if (!picture) {
            return;
        }
        SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_BLEND);
        // A horizontal fill shows the left part only, as the renderer does.
        SDL_Rect from{0, 0, picture->w, picture->h};
        SDL_Rect at = rect;
        if (image.value("FillMethod", 0) == 1) {
            const float amount = std::clamp(image.value("FillAmount", 1.0f), 0.0f, 1.0f);
            // Source and target shrink by the same fraction, so the picture is cut off and not
            // squeezed: at 0.25, a picture 80 wide drawn 80 wide shows its left 20 pixels.
            from.w = static_cast<int>(std::lround(from.w * amount));
            at.w = static_cast<int>(std::lround(at.w * amount));
        }
        if (from.w > 0) {
            SDL_BlitScaled(picture.get(), &from, &sheet, &at);
        }
    }

    void DrawText(const nlohmann::json& text, const std::string& name, const SDL_Rect& rect) {
        std::string value = text.value("Value", std::string());
        if (value.empty()) {
            value = name;
        }
        // Small scales would make text vanish, so six is the floor: size 14 at scale 0.25 rounds
        // to 4 and is drawn at 6.
        const int size =
            std::max(6, static_cast<int>(std::lround(text.value("FontSize", 14) * scale)));
        TTF_Font* font = Font(size);
        if (!font) {
            // Text without a usable font is left out and does not change the result; only sprites
            // clear ok.
            return;
        }
        Surface label(
            TTF_RenderUTF8_Blended(font, value.c_str(), ColorOf(text, SDL_Color{0, 0, 0, 255})));
        if (!label) {
            return;
        }
        // Anchors run upper, middle, lower rows of left, centre, right.
        const int alignment = text.value("Alignment", 4);
        // Column and row are 0, 1 or 2 halves of the spare space. Alignment 5 gives column 2 and
        // row 1: flush right, vertically centred. A label wider than the rectangle makes the spare
        // space negative, so a centred one sticks out on both sides.
        const int column = alignment % 3;
        const int row = alignment / 3;
        SDL_Rect at{rect.x + (rect.w - label->w) * column / 2,
                    rect.y + (rect.h - label->h) * row / 2, label->w, label->h};
        SDL_BlitSurface(label.get(), nullptr, &sheet, &at);
    }

    void Draw(const nlohmann::json& node, float centreX, float centreY) {
        const SDL_Point size = PrefabSize(node);
        const SDL_Rect rect{static_cast<int>(std::lround(centreX - size.x * scale / 2)),
                            static_cast<int>(std::lround(centreY - size.y * scale / 2)),
                            static_cast<int>(std::lround(size.x * scale)),
                            static_cast<int>(std::lround(size.y * scale))};
        // A node without a size paints nothing itself but still passes its centre on to its
        // children.
        if (node.value("active", true) && rect.w > 0 && rect.h > 0) {
            for (const nlohmann::json& component :
                 node.value("components", nlohmann::json::array())) {
                const std::string type = component.value("type", std::string());
                if (type == "Image") {
                    DrawImage(component, rect);
                } else if (type == "Text") {
                    DrawText(component, node.value("name", std::string()), rect);
                }
            }
        }
        for (const nlohmann::json& child : node.value("children", nlohmann::json::array())) {
            float x = 0;
            float y = 0;
            if (const auto position = child.find("position");
                position != child.end() && position->is_array() && position->size() >= 2 &&
                (*position)[0].is_number() && (*position)[1].is_number()) {
                x = (*position)[0].get<float>();
                y = (*position)[1].get<float>();
            }
            // JSON y points up and surface y points down, hence the minus: with the parent at 100,
            // y 20 and scale 0.5, the child is centred at 90.
            Draw(child, centreX + x * scale, centreY - y * scale);
        }
    }
};

}  // namespace

SDL_Point PrefabSize(const nlohmann::json& root) {
    const auto size = root.find("size");
    // Both elements must be numbers, and fractions are cut off, so 10.9 becomes 10.
    if (size == root.end() || !size->is_array() || size->size() != 2 || !(*size)[0].is_number() ||
        !(*size)[1].is_number()) {
        return SDL_Point{0, 0};
    }
    return SDL_Point{(*size)[0].get<int>(), (*size)[1].get<int>()};
}

bool DrawPrefab(SDL_Surface& sheet, const nlohmann::json& root, float centreX, float centreY,
                float scale, const std::filesystem::path& assets, const std::string& fontPath) {
    Painter painter{sheet, scale, assets, fontPath, {}};
    try {
        painter.Draw(root, centreX, centreY);
    } catch (const nlohmann::json::exception& error) {
        std::fprintf(stderr, "gallery: a template has a field of the wrong kind: %s\n",
                     error.what());
        return false;
    }
    return painter.ok;
}

}  // namespace gallery
