// The sprite gallery: draws every SVG and PNG under a sprites folder onto one cream sheet, each
// in a cell of its own with its name below, then the shared UI templates (prefabs/ui beside the
// sprites folder) at half size, and saves the sheet as a PNG. Sprites are rasterised at a size
// fitted to their cell (backgrounds and buildings get taller cells), so the sheet shows what the
// renderer's loader makes of each file, flat gradients and clipped shapes included.
//
//   idletower_gallery [sprites folder] [output.png] [columns] [font file]
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tools/gallery/prefab_preview.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultColumns = 10;
// Width of a cell and height of a one-row cell, in pixels. With the label strip below it, one row
// takes 180 + 22 = 202 pixels.
constexpr int kCell = 180;
constexpr int kLabel = 22;
// Space kept free on each side of a sprite, so a one-row cell offers a box of 180 - 16 = 164
// pixels square.
constexpr int kPad = 8;
constexpr float kPrefabScale = 0.5f;
// Margin around the templates and between them; unlike the sprites, they are not bound to the
// grid.
constexpr int kPrefabGap = 24;

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The font has to be closed before TTF_Quit, so main resets the pointer by hand instead of waiting
// for the end of scope.
struct FontClose {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};

// One sprite to draw. After sorting, its index also finds its rectangle in cells, so the order
// must not change once the layout starts.
struct Entry {
    std::string name;
    fs::path path;
    int rows = 1;  // cells this sprite spans downwards
};

// Reads the width and height attributes of an SVG's root so the sprite keeps its proportions.
bool SvgSize(const fs::path& path, double& width, double& height) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    const auto read = [&](const std::string& key, double& out) {
        // The leading space keeps "stroke-width" from matching a search for "width". An absent
        // attribute leaves the caller's value as it was.
        const std::size_t at = body.find(" " + key + "=\"");
        if (at == std::string::npos) {
            return false;
        }
        // Skips the key and the three characters around it: the space, the equals sign and the
        // quote. atof stops at the first character that isn't part of a number, so "64px" gives
        // 64.
        out = std::atof(body.c_str() + at + key.size() + 3);
        return out > 0;
    };
    return read("width", width) && read("height", height);
}

// Returns an empty pointer on failure. An SVG is rasterised to fit the box with its proportions
// kept: 100 by 200 in a 164 by 366 box scales by min(1.64, 1.83) and becomes 164 by 328. A PNG
// keeps its own pixel size.
Surface LoadSprite(const fs::path& path, int boxWidth, int boxHeight) {
    SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
    if (!stream) {
        return nullptr;
    }
    if (path.extension() != ".svg") {
        // The 1 hands the stream over to SDL_image, which closes it even when loading fails.
        Surface loaded(IMG_Load_RW(stream, 1));
        return loaded;
    }
    // Starting from the box size means that an SVG without a width attribute is drawn at scale 1
    // and fills the box.
    double width = boxWidth;
    double height = boxHeight;
    SvgSize(path, width, height);
    const double scale = std::min(boxWidth / width, boxHeight / height);
    Surface loaded(IMG_LoadSizedSVG_RW(stream, static_cast<int>(width * scale),
                                       static_cast<int>(height * scale)));
    // The sized SVG loader leaves the stream open, unlike the call above, so it is closed here
    // whether or not loading worked.
    SDL_RWclose(stream);
    return loaded;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? argv[1] : "assets/sprites";
    const fs::path output = argc > 2 ? argv[2] : "build/gallery.png";
    // Text that isn't a number gives 0 from atoi and is raised to 1, so the layout never has zero
    // columns.
    const int columns = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 40) : kDefaultColumns;
    const std::string fontPath =
        argc > 4 ? argv[4] : "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    std::vector<Entry> entries;
    std::error_code error;
    // With the error code passed in, a folder that can't be opened gives an empty loop instead of
    // an exception, and is reported below.
    for (const auto& item : fs::recursive_directory_iterator(folder, error)) {
        const fs::path& path = item.path();
        if (!item.is_regular_file() || (path.extension() != ".svg" && path.extension() != ".png")) {
            continue;
        }
        // The label is the path below the folder without its extension, so ui/coin.svg becomes
        // ui/coin.
        Entry entry{fs::relative(path, folder).replace_extension().string(), path};
        double width = 1;
        double height = 1;
        // An SVG more than 1.3 times as tall as it is wide gets two rows: 100 by 200 does, 100 by
        // 120 does not. If no size can be read, it stays at one row.
        if (SvgSize(path, width, height) && height > width * 1.3) {
            entry.rows = 2;
        }
        entries.push_back(std::move(entry));
    }
    if (error || entries.empty()) {
        std::fprintf(stderr, "gallery: no sprites under %s\n", folder.c_str());
        return 1;
    }
    // Buildings and backgrounds first, in name order, so levels sit side by side.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.rows != b.rows) {
            return a.rows > b.rows;
        }
        return a.name < b.name;
    });

    // Lay out row by row; a two-row sprite takes its cell and the one below.
    std::vector<SDL_Rect> cells;
    // Grid of used cells by row and column. It grows downwards on demand, and its final row count
    // sets the height of the sprite area.
    std::vector<std::vector<bool>> taken;
    int column = 0;
    int row = 0;
    // A row beyond the grid counts as free, so the search for a free cell always ends.
    const auto isTaken = [&](int r, int c) {
        return r < static_cast<int>(taken.size()) && taken[r][c];
    };
    const auto take = [&](int r, int c) {
        while (static_cast<int>(taken.size()) <= r) {
            taken.emplace_back(columns, false);
        }
        taken[r][c] = true;
    };
    for (const Entry& entry : entries) {
        // Steps over the lower halves of two-row sprites. With 10 columns and 12 tall sprites, ten
        // fill rows 0 and 1, two start in row 2, and the one-row sprites continue at row 2, column
        // 2; in row 3 they again begin at column 2.
        while (isTaken(row, column)) {
            if (++column == columns) {
                column = 0;
                ++row;
            }
        }
        for (int r = 0; r < entry.rows; ++r) {
            take(row + r, column);
        }
        // A tall cell also covers the label strip between its rows: 2 * 202 - 22 = 382 pixels. Its
        // own label goes below that.
        cells.push_back({column * kCell, row * (kCell + kLabel), kCell,
                         entry.rows * (kCell + kLabel) - kLabel});
        if (++column == columns) {
            column = 0;
            ++row;
        }
    }

    // The templates, in name order, left to right in rows under the sprites.
    struct Template {
        std::string name;
        nlohmann::json root;
        // Position and size on the sheet in pixels, already scaled.
        SDL_Rect place;
    };
    std::vector<Template> templates;
    const fs::path assets = folder.parent_path();
    std::vector<fs::path> prefabFiles;
    // The templates are optional: without the folder the loop doesn't run and the sheet holds just
    // the sprites.
    for (const auto& item : fs::directory_iterator(assets / "prefabs" / "ui", error)) {
        if (item.is_regular_file() && item.path().extension() == ".json") {
            prefabFiles.push_back(item.path());
        }
    }
    std::sort(prefabFiles.begin(), prefabFiles.end());
    const int sheetWidth = columns * kCell;
    int cursorX = kPrefabGap;
    int cursorY = static_cast<int>(taken.size()) * (kCell + kLabel) + kPrefabGap;
    int rowHeight = 0;
    for (const fs::path& path : prefabFiles) {
        std::ifstream in(path);
        // With exceptions turned off, broken JSON gives a discarded value, which is no object and
        // so is skipped below with a message.
        const nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
        if (!file.is_object() || !file.contains("object")) {
            std::fprintf(stderr, "gallery: %s is not a template file\n", path.c_str());
            continue;
        }
        const SDL_Point size = gallery::PrefabSize(file["object"]);
        const int w = static_cast<int>(size.x * kPrefabScale);
        const int h = static_cast<int>(size.y * kPrefabScale);
        // Starts a new row when the template and its margin don't fit. The second condition keeps
        // a template wider than the sheet from leaving an empty row behind it.
        if (cursorX + std::max(w, kCell) + kPrefabGap > sheetWidth && cursorX > kPrefabGap) {
            cursorX = kPrefabGap;
            cursorY += rowHeight + kLabel + kPrefabGap;
            rowHeight = 0;
        }
        templates.push_back({"prefabs/ui/" + path.stem().string(), file["object"],
                             SDL_Rect{cursorX, cursorY, w, h}});
        cursorX += std::max(w, kCell) + kPrefabGap;  // room for the name below
        rowHeight = std::max(rowHeight, h);
    }
    // Zero without templates, so the sprite area alone decides the sheet's height.
    const int prefabsBottom = templates.empty() ? 0 : cursorY + rowHeight + kLabel + kPrefabGap;

    // No SDL subsystem is requested: drawing happens on surfaces in memory and needs no window or
    // display.
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "gallery: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    const int sheetHeight =
        std::max(static_cast<int>(taken.size()) * (kCell + kLabel), prefabsBottom);
    Surface sheet(
        SDL_CreateRGBSurfaceWithFormat(0, sheetWidth, sheetHeight, 32, SDL_PIXELFORMAT_RGBA32));
    if (!sheet) {
        std::fprintf(stderr, "gallery: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(sheet.get(), nullptr, SDL_MapRGBA(sheet->format, 0xFF, 0xF6, 0xE0, 0xFF));
    // A font that doesn't open leaves this empty. The labels drawn here are then left out, which
    // doesn't count as a failure.
    std::unique_ptr<TTF_Font, FontClose> font(TTF_OpenFont(fontPath.c_str(), 13));

    int failures = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SDL_Rect cell = cells[i];
        SDL_Rect frame{cell.x + 2, cell.y + 2, cell.w - 4, cell.h - 4};
        SDL_FillRect(sheet.get(), &frame, SDL_MapRGBA(sheet->format, 0xF3, 0xE2, 0xBC, 0xFF));
        // One pixel further in than the frame, which leaves a one-pixel border of the darker
        // colour.
        SDL_Rect inner{cell.x + 3, cell.y + 3, cell.w - 6, cell.h - 6};
        SDL_FillRect(sheet.get(), &inner, SDL_MapRGBA(sheet->format, 0xFF, 0xFB, 0xF0, 0xFF));
        Surface sprite = LoadSprite(entries[i].path, cell.w - 2 * kPad, cell.h - 2 * kPad);
        if (!sprite) {
            std::fprintf(stderr, "gallery: %s does not load: %s\n", entries[i].path.c_str(),
                         IMG_GetError());
            // The empty cell stays on the sheet and the rest is still drawn; the count makes the
            // exit status non-zero.
            ++failures;
            continue;
        }
        SDL_SetSurfaceBlendMode(sprite.get(), SDL_BLENDMODE_BLEND);
        SDL_Rect place{cell.x + (cell.w - sprite->w) / 2, cell.y + (cell.h - sprite->h) / 2,
                       sprite->w, sprite->h};
        SDL_BlitSurface(sprite.get(), nullptr, sheet.get(), &place);
        if (font) {
            Surface label(TTF_RenderUTF8_Blended(font.get(), entries[i].name.c_str(),
                                                 SDL_Color{0x6B, 0x3A, 0x1E, 0xFF}));
            if (label) {
                // A name wider than its cell starts at the left edge, so its beginning stays in
                // place and it runs out to the right.
                SDL_Rect at{cell.x + std::max(0, (cell.w - label->w) / 2), cell.y + cell.h + 3,
                            label->w, label->h};
                SDL_BlitSurface(label.get(), nullptr, sheet.get(), &at);
            }
        }
    }

    for (const Template& item : templates) {
        const SDL_Rect& place = item.place;
        // DrawPrefab takes the centre of the template, while place holds its top left corner.
        if (!gallery::DrawPrefab(*sheet, item.root, place.x + place.w / 2.0f,
                                 place.y + place.h / 2.0f, kPrefabScale, assets, fontPath)) {
            ++failures;
        }
        if (font) {
            Surface label(TTF_RenderUTF8_Blended(font.get(), item.name.c_str(),
                                                 SDL_Color{0x6B, 0x3A, 0x1E, 0xFF}));
            if (label) {
                SDL_Rect at{place.x, place.y + place.h + 3, label->w, label->h};
                SDL_BlitSurface(label.get(), nullptr, sheet.get(), &at);
            }
        }
    }

    // A bare file name has an empty parent path, so the current folder is used. A failure here
    // isn't checked, but shows up when the sheet can't be saved.
    fs::create_directories(output.parent_path().empty() ? "." : output.parent_path(), error);
    const bool saved = IMG_SavePNG(sheet.get(), output.c_str()) == 0;
    if (!saved) {
        std::fprintf(stderr, "gallery: cannot write %s: %s\n", output.c_str(), IMG_GetError());
    } else {
        std::printf("gallery: %zu sprites and %zu templates on %s\n", entries.size(),
                    templates.size(), output.c_str());
    }
    font.reset();
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    // A saved sheet still gives exit status 1 if a sprite or template failed, so a script can
    // notice it.
    return saved && failures == 0 ? 0 : 1;
}
