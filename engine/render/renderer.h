// The SDL2 renderer: draws a World's objects in draw order (draw_order.h) onto the 720 x 1280
// logical screen, fitted into the output with its aspect kept. The output is a window, or an
// offscreen surface when asked or when there is no display. A screenshot of the last frame can
// be saved at any moment, as PNG (or BMP, much quicker to write, for a name ending in ".bmp").
//
// Supported: images (SVG rasterized at the drawn size, PNG; plain rectangles without a sprite),
// colour and alpha times HierarchyAlpha, horizontal, vertical and radial fills, the "grey"
// material, labels through SDL2_ttf (alignment, wrapping, a chain of fonts so that Chinese,
// Latin, colour emoji and rare CJK characters all draw, a box for a character no font has, the
// overflow modes Visible, Ellipsis and Shrink, text textures cached), mesh modifiers on labels
// and the "outline" material they carry (OutlineEx: the material copy's colour and width, faded
// with the label), particles as small dots, rotation and scale of every object, and clipping:
// everything below a scroll view's viewport is drawn inside that viewport's rectangle only (an
// SDL clip rectangle through the letterbox fit; nested viewports intersect; a rotated viewport
// clips to its bounds), and what lies wholly outside its clip is not drawn at all, so a long list
// costs what it shows. Not yet: masks, other shaders, label rich text, right-to-left text,
// particle colours and sprites.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/render/material_file.h"
#include "engine/render/screen_space.h"
#include "engine/render/sprite_cache.h"
#include "engine/render/text_cache.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"

namespace engine {

class Image;
class ParticleSystem;

struct RendererSettings {
    /// Output size in pixels.
    int width = 720;
    int height = 1280;
    /// Draw offscreen even when a display is there.
    bool offscreen = false;
    /// Label fonts, tried in order for each character (font_chain.h).
    std::vector<std::string> fontPaths = DefaultFontChain();
    /// Where rasterized pictures are kept between runs (normally in the data folder); empty
    /// for none.
    std::filesystem::path rasterCacheFolder;
    /// The window's title, given by the program.
    std::string title;
    /// The colour of the bars around the logical screen and below everything drawn.
    Color background{0, 0, 0, 1};
};

/// What one frame sent to SDL, by kind of call.
struct FrameDraws {
    int fills = 0;          // one-colour rectangles
    int spriteCopies = 0;   // sprite and run-time pictures drawn as upright rectangles
    int textCopies = 0;     // label textures drawn as upright rectangles
    int triangleDraws = 0;  // anything else: rotated, filled radially, outlined, modified
    int particleDots = 0;

    int Total() const { return fills + spriteCopies + textCopies + triangleDraws + particleDots; }
};

/// Counters for tests and benchmarks.
struct RenderStats {
    std::int64_t frames = 0;
    std::int64_t textTexturesMade = 0;  // text laid out
    std::int64_t textCopiesMade = 0;    // baked colours and white textures from kept layouts
    std::int64_t spriteTexturesMade = 0;
    std::int64_t labelMeshesBuilt = 0;
    FrameDraws lastFrame;
};

/// One drawing call of a frame with what its texture was made from, kept while recording is on
/// (Renderer::RecordDraws) so that a benchmark can repeat the same work with SDL alone.
struct DrawCall {
    enum class Kind { Fill, Copy, Triangles, Dots, Clip };
    enum class Source { None, Sprite, Text, Picture };
    Kind kind = Kind::Fill;
    Source source = Source::None;
    /// Sprite: the file the texture was rasterized from; Text: the text as laid out.
    std::filesystem::path file;
    std::string text;
    bool grey = false;
    /// Text: the font size in pixels and the wrapped alignment given to SDL2_ttf.
    int pixelSize = 0;
    int align = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    /// Text: the label's colour on white glyphs, also when the renderer baked it into its texture.
    SDL_Color tint{255, 255, 255, 255};
    bool blend = true;
    // Copy: the parts of texture and output; Fill: the output rectangle.
    SDL_Rect from{};
    SDL_FRect to{};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    // Triangles: the vertices as sent; Dots: one rectangle each.
    std::vector<SDL_Vertex> vertices;
    std::vector<SDL_FRect> dots;
    /// Clip: the rectangle drawing is clipped to from here on.
    SDL_Rect clip{};
};

class Renderer {
  public:
    /// A renderer on a window, or offscreen; null with the reason in `error` when neither can
    /// be made. `log` hears about falling back to offscreen.
    static std::unique_ptr<Renderer> Create(RendererSettings settings, Log& log,
                                            std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool IsWindow() const { return _window != nullptr; }
    int Width() const { return _settings.width; }
    int Height() const { return _settings.height; }
    const RenderStats& Stats() const;

    /// Draws one frame of the world and shows it.
    void Render(World& world);
    /// Keeps every drawing call of the following frames in `calls`, emptied as each frame
    /// starts; null stops. Recording costs time, so it is for setting benchmarks up.
    void RecordDraws(std::vector<DrawCall>* calls) { _recording = calls; }
    /// Writes the last frame drawn (the background before the first) as a PNG file, or BMP for
    /// a name ending in ".bmp"; false, with the reason in `error` when given, when it cannot.
    bool SaveScreenshot(const std::filesystem::path& path, std::string* error = nullptr);
    /// The label's text as last drawn: made to fit by its overflow mode, with its line breaks,
    /// and the font size chosen; null before the label is first drawn.
    const FittedText* LaidOutLabel(const Text& label) const;
    /// The label text cache, whose fonts measure text as labels are measured.
    TextCache& Texts() { return *_texts; }

  private:
    struct LabelMesh {
        Ref<Text> label;
        // The label's text made to fit, and what it was made from.
        std::string fitFrom;
        FitRequest fitRequest;
        FittedText fit;
        bool fitted = false;
        // What the geometry was built for.
        std::string text;
        int pixelSize = 0;
        int wrapWidth = 0;
        TextAnchor anchor = TextAnchor::MiddleCenter;
        float pixelsPerUnit = 0;
        std::vector<TextVertex> vertices;
        // The colour drawn in the last frames, and for how many of them (up to kSteadyFrames).
        SDL_Color color{0, 0, 0, 0};
        int steadyFrames = 0;
    };
    /// Frames a label keeps its colour before it is drawn from a copy with the colour baked in.
    static constexpr int kSteadyFrames = 3;

    explicit Renderer(RendererSettings settings) : _settings(std::move(settings)) {}
    bool Open(Log& log, std::string& error);

    void DrawImage(World& world, const Image& image);
    /// The texture of a run-time picture, made on first use and dropped when unused for a while.
    SDL_Texture* RuntimeTexture(const std::shared_ptr<const Texture>& picture);
    void DrawLabel(World& world, Text& label);
    void DrawParticles(const ParticleSystem& particles);
    /// Clips what follows to `clip` (world units) within the logical screen, or to the screen
    /// alone; false when nothing of it shows.
    bool ClipTo(const Rect* clip);
    const Material* MaterialOf(World& world, const std::string& path);
    void Geometry(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices,
                  DrawCall::Source source = DrawCall::Source::None);
    std::vector<SDL_Vertex> _clamped;  // Geometry's working copy, kept to save allocations

    RendererSettings _settings;
    ScreenSpace _screen;
    SDL_Rect _screenArea{};  // the logical screen in pixels, inside the bars
    SDL_Window* _window = nullptr;
    SDL_Surface* _surface = nullptr;  // offscreen output
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _frame = nullptr;  // a window draws here first, so screenshots read it back
    bool _videoStarted = false;
    std::unique_ptr<SpriteCache> _sprites;
    std::unique_ptr<TextCache> _texts;
    std::map<const Text*, LabelMesh> _labels;
    struct RuntimeEntry {
        SDL_Texture* texture = nullptr;
        std::weak_ptr<const Texture> owner;
        std::int64_t lastUsed = 0;
    };
    static constexpr std::int64_t kKeepRuntimeFrames = 120;
    // Keyed by the picture's address; the weak owner tells a freed and reused address apart.
    std::map<const Texture*, RuntimeEntry> _runtime;
    std::map<std::string, std::optional<Material>, std::less<>> _materials;
    mutable RenderStats _stats;
    FrameDraws _draws;
    std::vector<DrawCall>* _recording = nullptr;
    DrawCall _pending;  // what the next Geometry call's texture was made from, when recording
};

/// Draws the world with `renderer` at every frame's render stage; remove the hook (with
/// World::RemoveFrameHook) before the renderer goes.
World::HookId InstallRenderer(World& world, Renderer& renderer);

}  // namespace engine
