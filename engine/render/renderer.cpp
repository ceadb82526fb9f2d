/*
 * Draws a World with SDL, into a window by way of a target texture or, without one, into a memory
 * surface through the software renderer. Create opens the output and the sprite and text caches;
 * Render then walks the clipped draw order, and images and labels become triangle lists that
 * Geometry turns into a fill, a copy or triangles. Particles bypass Geometry as plain filled
 * squares. Run-time textures, label meshes and materials are kept from frame to frame, the first
 * two being pruned at the end of Render. While a recording is attached, the draws and clip changes
 * are also written to it.
 */
#include "engine/render/renderer.h"

#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <system_error>

#include "engine/animation/particle_system.h"
#include "engine/assets/asset_folder.h"
#include "engine/core/affine.h"
#include "engine/platform/private_file.h"
#include "engine/render/label_mesh.h"
#include "engine/render/outline_ex.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/draw_order.h"
#include "engine/ui/image.h"

namespace engine {

namespace {

constexpr float kParticleSize = 6;  // logical units

// Climbs the parent chain on each call, joining each ancestor's transform to what is collected so
// far. Affine maps do not commute, so the order of the join matters. Callers compute it once per
// draw and hand it on in a Placement.
Affine WorldMap(const GameObject& object) {
    Affine map = Affine::Of(object.Transform());
    for (const GameObject* up = object.Parent(); up; up = up->Parent()) {
        map = Affine::Of(up->Transform()).Then(map);
    }
    return map;
}

// Clamps before scaling: a channel of 1.2 would otherwise become 306 and wrap to 50 in eight bits.
// Values round to the nearest step, so 0.5 gives 128.
SDL_Color ToSdl(Color color) {
    const auto channel = [](float value) {
        return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    };
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

/// Maps points of an object's own rectangle to output pixels.
struct Placement {
    Affine map;
    // Held by reference: a Placement is made for one draw and must not outlive the ScreenSpace it
    // points at.
    const ScreenSpace& screen;

    // The map comes first and the screen conversion second, so rotation and scale act in logical
    // units, before the flip to pixels that run downward.
    SDL_Vertex Vertex(float x, float y, Vector2 uv, SDL_Color color) const {
        const Vector2 pixel = screen.ToPixels(map.Apply({x, y, 0}));
        return {{pixel.x, pixel.y}, color, {uv.x, uv.y}};
    }
};

/// The corners of a fraction (fx, fy from the lower-left corner) of a rectangle, with texture
/// coordinates running down from the top as SDL expects.
struct FractionRect {
    // In the object's own units, measured from its pivot: a 100 x 40 rectangle with its pivot in
    // the middle has left -50 and bottom -20.
    float left, bottom, width, height;

    // Position and texture coordinate come from the same fraction, so a cut shape shows the
    // matching cut of its texture. The lower-left corner (0, 0) gets texture coordinate (0, 1),
    // the upper-right (1, 1) gets (1, 0).
    SDL_Vertex At(const Placement& place, float fx, float fy, SDL_Color color) const {
        return place.Vertex(left + fx * width, bottom + fy * height, {fx, 1 - fy}, color);
    }
};

// Cuts the rectangle at maxX and maxY instead of squeezing it: with maxX 0.25 a 200 wide picture
// shows its left 50 units and the left quarter of its texture. The six vertices are the form
// AsRectangle looks for, so an unrotated quad can be drawn as a copy.
void AddQuad(std::vector<SDL_Vertex>& out, const Placement& place, const FractionRect& rect,
             float maxX, float maxY, SDL_Color color) {
    const SDL_Vertex a = rect.At(place, 0, 0, color);
    const SDL_Vertex b = rect.At(place, maxX, 0, color);
    const SDL_Vertex c = rect.At(place, maxX, maxY, color);
    const SDL_Vertex d = rect.At(place, 0, maxY, color);
    out.insert(out.end(), {a, b, c, c, d, a});
}

/// A fan from the centre, clockwise from the top, over `amount` of the full turn.
void AddRadial(std::vector<SDL_Vertex>& out, const Placement& place, const FractionRect& rect,
               float amount, SDL_Color color) {
    const float halfWidth = rect.width * 0.5f;
    const float halfHeight = rect.height * 0.5f;
    // An empty rectangle has no area to fill, and edgePoint would divide by its zero width or
    // height.
    if (halfWidth <= 0 || halfHeight <= 0) {
        return;
    }
    const float turn = 2 * std::numbers::pi_v<float>;
    const float end = amount * turn;
    // Angles are measured from the top, hence the width as first argument. For 200 x 100 this is
    // atan2(100, 50), about 63 degrees; the other corners then lie near 117, 243 and 297 degrees.
    const float corner = std::atan2(halfWidth, halfHeight);  // angle of the upper-right corner
    // The corners lie on the edge where it turns; between them the edge is straight, so the
    // fan needs no other points.
    std::vector<float> angles{0};
    // Corners are listed in rising order and taken only when strictly before the end, so the
    // angles stay sorted and the end is not doubled. A square filled to 0.5 gets 0, 45, 135 and
    // 180 degrees, which makes three triangles.
    for (const float at : {corner, std::numbers::pi_v<float> - corner,
                           std::numbers::pi_v<float> + corner, turn - corner}) {
        if (at < end) {
            angles.push_back(at);
        }
    }
    angles.push_back(end);
    // Follows a ray from the centre to whichever side it meets first. A side the ray runs parallel
    // to is left out, as its distance would be a division by nearly zero. At angle 0 only the
    // height counts: the reach is half the height and the point is (0.5, 1), the middle of the top
    // edge.
    const auto edgePoint = [&](float angle) {
        const float sine = std::sin(angle);
        const float cosine = std::cos(angle);
        float reach = std::numeric_limits<float>::max();
        if (std::abs(sine) > 1e-6f) {
            reach = std::min(reach, halfWidth / std::abs(sine));
        }
        if (std::abs(cosine) > 1e-6f) {
            reach = std::min(reach, halfHeight / std::abs(cosine));
        }
        return rect.At(place, 0.5f + sine * reach / rect.width, 0.5f + cosine * reach / rect.height,
                       color);
    };
    const SDL_Vertex centre = rect.At(place, 0.5f, 0.5f, color);
    // Neighbouring angles share an edge point, so the triangles meet without gaps. The start and
    // the end are both in the list, so there is at least one triangle.
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        out.insert(out.end(), {centre, edgePoint(angles[i]), edgePoint(angles[i + 1])});
    }
}

// Compares the rounded bytes, so a float change too small to alter a byte counts as no change.
bool SameColor(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The length of one column of an affine map, that is, how far one unit along that axis reaches
// once mapped. It is unaffected by rotation, and a mirrored axis still gives a positive length.
float Scale(float a, float b) {
    return std::sqrt(a * a + b * b);
}

// Where a label's text may reach: its text can spill out of its rectangle, so a label is left
// out only when its rectangle, grown on every side by its own size and a line, misses its clip.
// A picture stays inside its rectangle.
Rect WithSpill(const Rect& label, std::int32_t fontSize) {
    const float line = static_cast<float>(std::max<std::int32_t>(fontSize, 0));
    // For a label at x 50, 100 wide with font size 20, the grown rectangle starts at -70 and is
    // 340 wide, so it ends at 270: 120 units past the label on both sides.
    return {label.x - label.width - line, label.y - label.height - line, 3 * label.width + 2 * line,
            3 * label.height + 2 * line};
}

}  // namespace

// Returns null with `error` filled in when no output can be opened. A renderer that is returned
// has its SDL renderer and both caches in place, which the other methods rely on without testing.
std::unique_ptr<Renderer> Renderer::Create(RendererSettings settings, Log& log,
                                           std::string& error) {
    if (settings.width <= 0 || settings.height <= 0) {
        error = "the output needs a width and a height above 0";
        return nullptr;
    }
    std::unique_ptr<Renderer> renderer(new Renderer(std::move(settings)));
    // On failure the half-opened renderer is destroyed on return, and its destructor releases
    // whatever Open had already made.
    if (!renderer->Open(log, error)) {
        return nullptr;
    }
    return renderer;
}

// Tries the window first unless told otherwise and falls back to the memory surface, so a machine
// without a display still gets a working renderer. Only a failure of the fallback is an error.
bool Renderer::Open(Log& log, std::string& error) {
    const int width = _settings.width;
    const int height = _settings.height;
    if (!_settings.offscreen) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            // Remembered apart from the window, so the destructor balances the video start even
            // when the window could not be made and drawing went offscreen.
            _videoStarted = true;
            _window = SDL_CreateWindow(_settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
        }
        if (_window) {
            _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_TARGETTEXTURE);
            _frame = _renderer ? SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32,
                                                   SDL_TEXTUREACCESS_TARGET, width, height)
                               : nullptr;
        }
        // The frame texture is the last link of the chain, so this one test catches a failed video
        // start, window, renderer or texture. The pointers are set back to null below because the
        // next step chooses by `_renderer`, and the destructor would otherwise free them again.
        if (!_frame) {
            log.Info(std::string("no window (") + SDL_GetError() + "); drawing offscreen");
            if (_renderer) {
                SDL_DestroyRenderer(_renderer);
                _renderer = nullptr;
            }
            if (_window) {
                SDL_DestroyWindow(_window);
                _window = nullptr;
            }
        }
    }
    if (!_renderer) {
        _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        _renderer = _surface ? SDL_CreateSoftwareRenderer(_surface) : nullptr;
        if (!_renderer) {
            error = std::string("no offscreen surface: ") + SDL_GetError();
            return false;
        }
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    _screen = ScreenSpace::Fit(width, height);
    _sprites = std::make_unique<SpriteCache>(*_renderer, _settings.rasterCacheFolder);
    _texts = std::make_unique<TextCache>(*_renderer, _settings.fontPaths);
    return true;
}

// Works on a partly opened renderer too, so it tests each pointer. Order matters: textures,
// including those in the caches, go before the renderer that owns them; the renderer goes before
// the window or surface it draws into; the video subsystem stops last.
Renderer::~Renderer() {
    _labels.clear();
    for (auto& [pixels, made] : _runtime) {
        SDL_DestroyTexture(made.texture);
    }
    _runtime.clear();
    _sprites.reset();
    _texts.reset();
    if (_frame) {
        SDL_DestroyTexture(_frame);
    }
    if (_renderer) {
        SDL_DestroyRenderer(_renderer);
    }
    if (_window) {
        SDL_DestroyWindow(_window);
    }
    if (_surface) {
        SDL_FreeSurface(_surface);
    }
    if (_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Gathers the counters on request, so `_stats` changes inside a const method. The reference
// returned is to the live member: a caller comparing two frames has to copy it. Render zeroes
// `_draws` at its start, so between frames this describes the latest one.
const RenderStats& Renderer::Stats() const {
    _stats.lastFrame = _draws;
    _stats.textTexturesMade = _texts->TexturesMade();
    _stats.textCopiesMade = _texts->CopiesMade();
    _stats.spriteTexturesMade = _sprites->TexturesMade();
    return _stats;
}

// Draws one whole frame and presents it. The steps depend on each other: target and clear, then
// the objects from back to front, then the pruning of caches, and last the frame counter, which
// the pruning compares against.
void Renderer::Render(World& world) {
    _draws = {};
    if (_recording) {
        _recording->clear();
    }
    // With a window, everything goes to the frame texture, because a window's back buffer need not
    // keep its contents after being presented and SaveScreenshot reads the picture later.
    if (_frame) {
        SDL_SetRenderTarget(_renderer, _frame);
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    const SDL_Color background = ToSdl(_settings.background);
    SDL_SetRenderDrawColor(_renderer, background.r, background.g, background.b, background.a);
    SDL_RenderClear(_renderer);
    // Nothing drawn outside the logical screen shows in the bars around it.
    const Vector2 logical = Canvas::kScreenSize;
    // The logical screen's place in output pixels, without the bars. ClipTo cuts each clip to this
    // area and returns to it, never to an unlimited clip.
    _screenArea = {static_cast<int>(std::lround(_screen.offsetX)),
                   static_cast<int>(std::lround(_screen.offsetY)),
                   static_cast<int>(std::lround(logical.x * _screen.scale)),
                   static_cast<int>(std::lround(logical.y * _screen.scale))};
    SDL_RenderSetClipRect(_renderer, &_screenArea);

    const DrawList drawn = ClippedDrawOrder(world);
    int clip = DrawList::kUnclipped;
    bool clipShows = true;
    for (const ClippedObject& entry : drawn.objects) {
        const Rect* within = entry.clip == DrawList::kUnclipped
                                 ? nullptr
                                 : &drawn.clips[static_cast<std::size_t>(entry.clip)];
        // Consecutive objects under the same clip share one clip change. The starting value
        // matches the clip set just before the loop, so unclipped objects at the front cause none.
        if (entry.clip != clip) {
            clip = entry.clip;
            // A clip with nothing to show leaves SDL's earlier clip in force. That does no harm,
            // since every object is skipped until the clip index changes again.
            clipShows = ClipTo(within);
        }
        if (!clipShows) {
            continue;
        }
        GameObject* object = entry.object;
        // Worked out only where a clip will be compared with it. For an unclipped object it stays
        // empty, and the tests below do not get as far as reading it.
        const Rect bounds = within && object->ComponentCount() > 0 ? object->WorldRect() : Rect{};
        // Components of one object are drawn in their stored order, so a later one covers an
        // earlier one.
        for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
            Component& component = object->ComponentAt(i);
            if (const auto* image = dynamic_cast<const Image*>(&component)) {
                if (!within || bounds.Overlaps(*within)) {
                    DrawImage(world, *image);
                }
            } else if (auto* label = dynamic_cast<Text*>(&component)) {
                if (!within || WithSpill(bounds, label->FontSize()).Overlaps(*within)) {
                    DrawLabel(world, *label);
                }
            } else if (const auto* particles = dynamic_cast<const ParticleSystem*>(&component)) {
                // Particles may fly far from their object's rectangle, so they are not tested
                // against the clip here; SDL's clip rectangle still cuts them.
                DrawParticles(*particles);
            }
        }
    }
    if (clip != DrawList::kUnclipped) {
        ClipTo(nullptr);
    }

    // Drops the meshes of labels that no longer exist. It also drops entries that DrawLabel
    // created but left before binding to a label, as happens when no text image could be made;
    // those are fitted afresh next time.
    std::erase_if(_labels, [](const auto& item) { return !item.second.label; });
    // Textures are stamped with the current frame number when drawn, so one used in this frame has
    // age 0. One whose picture has been destroyed is not drawn again and ages out the same way.
    std::erase_if(_runtime, [this](auto& item) {
        if (_stats.frames - item.second.lastUsed <= kKeepRuntimeFrames) {
            return false;
        }
        SDL_DestroyTexture(item.second.texture);
        return true;
    });
    _sprites->EndFrame();
    _texts->EndFrame();
    ++_stats.frames;
    // The target has to be the window again before the finished frame can be copied to it.
    if (_frame) {
        SDL_SetRenderTarget(_renderer, nullptr);
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        SDL_RenderClear(_renderer);
        SDL_RenderCopy(_renderer, _frame, nullptr, nullptr);
    }
    SDL_RenderPresent(_renderer);
}

// Sets the clip to `clip` cut to the screen area, or to the whole screen area for null. Returns
// false when nothing would show; SDL's clip and the recording are then left as they were, and the
// caller must skip its drawing.
bool Renderer::ClipTo(const Rect* clip) {
    SDL_Rect area = _screenArea;
    if (clip) {
        // Pixels run down from the top: the rectangle's top edge is its smaller y.
        const Vector2 topLeft = _screen.ToPixels({clip->x, clip->y + clip->height, 0});
        const Vector2 bottomRight = _screen.ToPixels({clip->x + clip->width, clip->y, 0});
        const auto pixel = [](float at) { return static_cast<int>(std::lround(at)); };
        // The edges are rounded and then subtracted, so clips that share an edge meet at the same
        // pixel. Edges at 10.4 and 20.6 become 10 and 21, a width of 11, where rounding the width
        // 10.2 by itself would give 10.
        const SDL_Rect pixels{pixel(topLeft.x), pixel(topLeft.y),
                              pixel(bottomRight.x) - pixel(topLeft.x),
                              pixel(bottomRight.y) - pixel(topLeft.y)};
        if (clip->Empty() || !SDL_IntersectRect(&_screenArea, &pixels, &area)) {
            return false;  // SDL would take an empty rectangle as no clip at all
        }
    }
    SDL_RenderSetClipRect(_renderer, &area);
    if (_recording) {
        DrawCall& call = _recording->emplace_back();
        call.kind = DrawCall::Kind::Clip;
        call.clip = area;
    }
    return true;
}

// Saves the frame last rendered, read from the frame texture or, offscreen, from the surface.
// False means failure, with the reason in `error` when the caller passed one.
bool Renderer::SaveScreenshot(const std::filesystem::path& path, std::string* error) {
    const auto fail = [error](std::string reason) {
        if (error) {
            *error = std::move(reason);
        }
        return false;
    };
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, _settings.width, _settings.height, 32,
                                                       SDL_PIXELFORMAT_RGBA32);
    if (!shot) {
        return fail(std::string("screenshot: ") + SDL_GetError());
    }
    // Render leaves the window as the target, so the frame texture is bound for the read and
    // released right after it.
    if (_frame) {
        SDL_SetRenderTarget(_renderer, _frame);
    }
    const int read =
        SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch);
    if (_frame) {
        SDL_SetRenderTarget(_renderer, nullptr);
    }
    const std::string extension = path.extension().string();
    // The extension decides the format in either letter case: .bmp gives a bitmap, and everything
    // else, even no extension, a PNG.
    const bool bmp = SDL_strcasecmp(extension.c_str(), ".bmp") == 0;
    // Collects the first reason for failure; empty means success. Failures do not return from the
    // middle, so the surface is freed at one place below.
    std::string why;
    std::error_code written;
    if (read != 0) {
        why = SDL_GetError();
    } else {
        // Owner-only and replaced whole, like every file the game writes: a screenshot shows
        // the player's name and cash.
        written = ReplaceFile(
            path,
            [&](int descriptor) -> std::error_code {
                // Closing the stream also closes its descriptor, so the stream gets a duplicate
                // and the descriptor lent to this callback stays open for its owner.
                const int own = ::dup(descriptor);
                std::FILE* stream = own >= 0 ? ::fdopen(own, "wb") : nullptr;
                if (!stream) {
                    if (own >= 0) {
                        ::close(own);
                    }
                    return {errno, std::system_category()};
                }
                // From here the stream belongs to `out`, and the last argument of the save calls
                // closes `out` whether they succeed or not. That closing also flushes the buffered
                // bytes before the callback returns. Only when `out` could not be made is the
                // stream closed by hand.
                SDL_RWops* out = SDL_RWFromFP(stream, SDL_TRUE);
                if (!out) {
                    std::fclose(stream);
                    why = SDL_GetError();
                    return std::make_error_code(std::errc::io_error);
                }
                const int code = bmp ? SDL_SaveBMP_RW(shot, out, 1) : IMG_SavePNG_RW(shot, out, 1);
                if (code != 0) {
                    why = SDL_GetError();
                    return std::make_error_code(std::errc::io_error);
                }
                return {};
            },
            false);
        // A reason from SDL says more than the general I/O error returned with it, so the code's
        // own message is used only when there is none.
        if (written && why.empty()) {
            why = written.message();
        }
    }
    SDL_FreeSurface(shot);
    if (!why.empty()) {
        return fail("screenshot " + path.string() + ": " + why);
    }
    return true;
}

// Null means the default look, whether the path is empty or its material could not be loaded.
const Material* Renderer::MaterialOf(World& world, const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    auto found = _materials.find(path);
    if (found == _materials.end()) {
        std::string error;
        auto material = LoadMaterial(world.Assets(), path, error);
        if (!material) {
            world.GetLog().Error(error + "; drawn with the default look");
        }
        // A failed load is stored too, as an empty entry, so a bad path is logged once and not
        // read again on every frame.
        found = _materials.emplace(path, std::move(material)).first;
    }
    return found->second ? &*found->second : nullptr;
}

namespace {

// Two triangles that make one upright rectangle of one colour, its texture mapped straight on:
// drawn as a copy, which is exact and much cheaper than the triangle rasterizer.
bool AsRectangle(const std::vector<SDL_Vertex>& vertices, SDL_FRect& destination, SDL_FRect& source,
                 SDL_RendererFlip& flip, int textureWidth, int textureHeight) {
    // Six vertices are what one quad gives; a fan or a text of several glyphs is turned away here
    // in nearly all cases, and the checks below settle the rest.
    if (vertices.size() != 6) {
        return false;
    }
    const SDL_Vertex& first = vertices.front();
    float left = first.position.x, right = left, top = first.position.y, bottom = top;
    for (const SDL_Vertex& v : vertices) {
        left = std::min(left, v.position.x);
        right = std::max(right, v.position.x);
        top = std::min(top, v.position.y);
        bottom = std::max(bottom, v.position.y);
    }
    // A quad flattened to a line has no inside and cannot be told apart by its sides.
    if (right <= left || bottom <= top) {
        return false;
    }
    float uLeft = 0, uRight = 0, vTop = 0, vBottom = 0;
    bool seen[4] = {false, false, false, false};
    for (const SDL_Vertex& v : vertices) {
        const bool atLeft = v.position.x == left, atRight = v.position.x == right;
        const bool atTop = v.position.y == top, atBottom = v.position.y == bottom;
        // The comparison is exact: a corner of a quad turned by a few degrees lies on neither side
        // and sends the quad to the triangle path. Colours must match as well, because a copy has
        // a single tint.
        if ((!atLeft && !atRight) || (!atTop && !atBottom) || v.color.r != first.color.r ||
            v.color.g != first.color.g || v.color.b != first.color.b ||
            v.color.a != first.color.a) {
            return false;
        }
        // Each side of the rectangle has one texture coordinate.
        const auto same = [](bool& known, float& value, float now) {
            if (!known) {
                known = true;
                value = now;
                return true;
            }
            return value == now;
        };
        // Catches quads that are upright but whose texture is not. Turned by 90 degrees, a quad's
        // left side carries both texture coordinates 0 and 1 across, which no copy or flip can
        // express.
        if (!same(seen[atLeft ? 0 : 1], atLeft ? uLeft : uRight, v.tex_coord.x) ||
            !same(seen[atTop ? 2 : 3], atTop ? vTop : vBottom, v.tex_coord.y)) {
            return false;
        }
    }
    destination = {left, top, right - left, bottom - top};
    flip = SDL_FLIP_NONE;
    // A mirrored object has its texture running backwards. The source must have a positive size,
    // so the ends are swapped and the mirroring is kept in `flip`: coordinates from 1 to 0 on a 64
    // wide texture become texels 0 to 64, flipped horizontally.
    if (uLeft > uRight) {
        std::swap(uLeft, uRight);
        flip = static_cast<SDL_RendererFlip>(flip | SDL_FLIP_HORIZONTAL);
    }
    if (vTop > vBottom) {
        std::swap(vTop, vBottom);
        flip = static_cast<SDL_RendererFlip>(flip | SDL_FLIP_VERTICAL);
    }
    source = {uLeft * static_cast<float>(textureWidth), vTop * static_cast<float>(textureHeight),
              (uRight - uLeft) * static_cast<float>(textureWidth),
              (vBottom - vTop) * static_cast<float>(textureHeight)};
    // A copy needs some texels to read. Geometry passes a size of 1 x 1 when there is no texture,
    // so a plain fill passes this test too.
    return source.w > 0 && source.h > 0;
}

// The software renderer cuts a copy's rectangle down to whole pixels, so a size a hair under
// the texture's (float rounding along the way) would stretch it by a pixel, on the slow path. A
// copy within half a pixel of its texels' size is drawn at exactly that size; a corner a hair
// off a whole pixel is put on it.
void SnapToTexels(SDL_FRect& destination, const SDL_Rect& from) {
    // A 63.9998 x 32 destination for 64 x 32 texels becomes exactly 64 x 32, and an x of 10.0004
    // becomes 10 while 10.3 stays. Both sides must be close: a picture drawn 80 wide from 64
    // texels is a real stretch and is left alone.
    const auto w = static_cast<float>(from.w), h = static_cast<float>(from.h);
    if (std::abs(destination.w - w) >= 0.5f || std::abs(destination.h - h) >= 0.5f) {
        return;
    }
    const auto whole = [](float& at) {
        if (const float near = std::round(at); std::abs(at - near) < 1e-3f) {
            at = near;
        }
    };
    whole(destination.x);
    whole(destination.y);
    destination.w = w;
    destination.h = h;
}

}  // namespace

// Picks the cheapest way to draw a triangle list and counts and records it. The caller's vertices
// are not changed, so DrawLabel can use them again for a second layer. When recording a textured
// draw, the caller must have filled `_pending` first.
void Renderer::Geometry(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices,
                        DrawCall::Source made) {
    if (vertices.empty()) {
        return;
    }
    int width = 1, height = 1;
    if (texture) {
        SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    }
    SDL_FRect destination{}, source{};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    const bool rectangle = AsRectangle(vertices, destination, source, flip, width, height);
    if (!texture) {
        // A plain rectangle of one colour is a fill.
        if (rectangle) {
            // AsRectangle has checked that all vertices share one colour, so the first speaks for
            // them.
            const SDL_Color tint = vertices.front().color;
            // An opaque fill overwrites, which the software renderer does at memory speed.
            SDL_SetRenderDrawBlendMode(_renderer,
                                       tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(_renderer, tint.r, tint.g, tint.b, tint.a);
            SDL_RenderFillRectF(_renderer, &destination);
            ++_draws.fills;
            if (_recording) {
                DrawCall& call = _recording->emplace_back();
                call.kind = DrawCall::Kind::Fill;
                call.tint = tint;
                call.blend = tint.a != 255;
                call.to = destination;
            }
        } else {
            SDL_RenderGeometry(_renderer, nullptr, vertices.data(),
                               static_cast<int>(vertices.size()), nullptr, 0);
            ++_draws.triangleDraws;
            if (_recording) {
                DrawCall& call = _recording->emplace_back();
                call.kind = DrawCall::Kind::Triangles;
                call.vertices = vertices;
            }
        }
        return;
    }
    // An opaque picture is copied unblended; drawn see-through, it blends for that draw.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &mode);
    // One see-through vertex is enough, since the whole list is drawn in a single blend mode.
    const bool seeThrough = mode == SDL_BLENDMODE_NONE &&
                            std::any_of(vertices.begin(), vertices.end(),
                                        [](const SDL_Vertex& v) { return v.color.a < 255; });
    // The texture belongs to a cache and is drawn again later, so its blend mode has to be
    // restored on each way out, including the early return after a copy. The destructor sees to
    // that.
    struct Unblend {
        SDL_Texture* texture;
        bool on;
        ~Unblend() {
            if (on) {
                SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
            }
        }
    } const unblend{texture, seeThrough};
    if (seeThrough) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    ++(rectangle ? (made == DrawCall::Source::Text ? _draws.textCopies : _draws.spriteCopies)
                 : _draws.triangleDraws);
    // Copies `_pending` and leaves it intact, so a label's colour layer, drawn by a second call,
    // gets the same description. The branches below fill in the rest through back().
    if (_recording) {
        DrawCall& call = _recording->emplace_back(_pending);
        call.source = made;
        call.textureWidth = width;
        call.textureHeight = height;
    }
    if (rectangle) {
        const SDL_Color tint = vertices.front().color;
        SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(texture, tint.a);
        // Texels are whole numbers, and at least one is taken. A 64 wide picture filled to 0.3
        // asks for 19.2 texels and takes 19; drawn at its own size, its 19.2 pixel destination is
        // then within half a pixel and is snapped to 19 as well.
        const SDL_Rect whole{static_cast<int>(std::lround(source.x)),
                             static_cast<int>(std::lround(source.y)),
                             std::max(1, static_cast<int>(std::lround(source.w))),
                             std::max(1, static_cast<int>(std::lround(source.h)))};
        SnapToTexels(destination, whole);
        // The software renderer's copy with a flip goes through a transformed copy; the plain
        // copy is a blit.
        if (flip == SDL_FLIP_NONE) {
            SDL_RenderCopyF(_renderer, texture, &whole, &destination);
        } else {
            SDL_RenderCopyExF(_renderer, texture, &whole, &destination, 0, nullptr, flip);
        }
        if (_recording) {
            DrawCall& call = _recording->back();
            call.kind = DrawCall::Kind::Copy;
            call.tint = tint;
            call.from = whole;
            call.to = destination;
            call.flip = flip;
        }
        // Colour and alpha modulation stay with the texture, so they return to neutral for whoever
        // draws it next.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        return;
    }
    // The software rasterizer reads one texel past the edge for a coordinate of exactly 1, so
    // coordinates stay half a texel inside the texture.
    _clamped.assign(vertices.begin(), vertices.end());
    // For a 64 wide texture, coordinates stay between 0.0078 and 0.9922. A texture one texel wide
    // has both limits at 0.5, so the range is never reversed.
    const float uMin = 0.5f / static_cast<float>(std::max(width, 1));
    const float vMin = 0.5f / static_cast<float>(std::max(height, 1));
    for (SDL_Vertex& v : _clamped) {
        v.tex_coord.x = std::clamp(v.tex_coord.x, uMin, 1 - uMin);
        v.tex_coord.y = std::clamp(v.tex_coord.y, vMin, 1 - vMin);
    }
    SDL_RenderGeometry(_renderer, texture, _clamped.data(), static_cast<int>(_clamped.size()),
                       nullptr, 0);
    if (_recording) {
        DrawCall& call = _recording->back();
        call.kind = DrawCall::Kind::Triangles;
        call.vertices = _clamped;
    }
}

// Uploads a picture made at run time once and finds it again by its address. `shared` must not be
// null. Pixels altered after the upload would not be noticed, because only the address and the
// owner are checked.
SDL_Texture* Renderer::RuntimeTexture(const std::shared_ptr<const Texture>& shared) {
    const Texture& picture = *shared;
    if (auto found = _runtime.find(&picture); found != _runtime.end()) {
        // An address alone proves nothing, as a new picture can be allocated where an old one was
        // freed. The expired owner tells the two apart.
        if (!found->second.owner.expired()) {
            found->second.lastUsed = _stats.frames;
            return found->second.texture;
        }
        // The picture that had this address is gone; this is another one.
        SDL_DestroyTexture(found->second.texture);
        _runtime.erase(found);
    }
    // Four bytes per pixel are read at upload, so a 16 x 16 picture must bring exactly 1024. The
    // factors are widened before they are multiplied, which keeps large sizes from overflowing an
    // int. A mismatch gives null, and DrawImage then draws nothing.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) *
                                     static_cast<std::size_t>(picture.height) * 4) {
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTexture(
        _renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, picture.width, picture.height);
    if (!texture) {
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, picture.pixels.data(), picture.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // The entry only observes the picture and does not keep it alive.
    _runtime.emplace(&picture, RuntimeEntry{texture, shared, _stats.frames});
    return texture;
}

// Works in three steps: choose the texture, build the fill's shape over the whole rectangle, then
// squeeze the texture coordinates into the part of the texture in use.
void Renderer::DrawImage(World& world, const Image& image) {
    const GameObject& object = image.Owner();
    Color color = image.DrawColor();
    color.a *= HierarchyAlpha(object);
    const FillMethod fill = image.GetFillMethod();
    // Without a fill method the amount is ignored, so an image left at amount 0 is still drawn
    // whole.
    const float amount = fill == FillMethod::None ? 1.0f : image.FillAmount();
    if (color.a <= 0 || amount <= 0) {
        return;
    }
    const RectTransform& transform = object.Transform();
    const Placement place{WorldMap(object), _screen};
    // Stays null when the image has no picture of either kind; Geometry then draws the shape in
    // the plain colour.
    SDL_Texture* texture = nullptr;
    DrawCall::Source source = DrawCall::Source::None;
    // The part of the texture drawn: all of it, or a run-time sprite's rectangle.
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (const auto& made = image.GetTextureSprite()) {
        texture = RuntimeTexture(made->texture);
        if (!texture) {
            return;
        }
        source = DrawCall::Source::Picture;
        if (_recording) {
            _pending = {};
        }
        const float w = static_cast<float>(std::max(made->texture->width, 1));
        const float h = static_cast<float>(std::max(made->texture->height, 1));
        u0 = made->rect.x / w;
        u1 = (made->rect.x + made->rect.width) / w;
        // The sprite's rectangle counts up from the bottom while texture coordinates count down
        // from the top. In a texture 100 high, a rectangle at y 20 and 30 high spans 0.5 to 0.8.
        v0 = 1 - (made->rect.y + made->rect.height) / h;
        v1 = 1 - made->rect.y / h;
    } else if (!image.Sprite().Empty()) {
        const Material* material = MaterialOf(world, image.Material().path);
        const bool grey = material && material->shader == Material::kGreyShader;
        // The size in output pixels, so the picture is fetched for the size it is shown at: 50
        // units under an object scale of 2 and a screen scale of 1.5 ask for 150 pixels. Very
        // small pictures ask for at least one.
        const int width = static_cast<int>(
            std::lround(transform.size.x * Scale(place.map.a, place.map.b) * _screen.scale));
        const int height = static_cast<int>(
            std::lround(transform.size.y * Scale(place.map.c, place.map.d) * _screen.scale));
        texture = _sprites->Get(world.Assets(), world.GetLog(), image.Sprite().path,
                                std::max(width, 1), std::max(height, 1), grey);
        if (!texture) {
            return;  // unreadable, already logged
        }
        source = DrawCall::Source::Sprite;
        if (_recording) {
            _pending = {};
            _pending.file = world.Assets().Resolve(image.Sprite().path).value_or("");
            _pending.grey = grey;
        }
    }
    const FractionRect rect{-transform.pivot.x * transform.size.x,
                            -transform.pivot.y * transform.size.y, transform.size.x,
                            transform.size.y};
    const SDL_Color tint = ToSdl(color);
    std::vector<SDL_Vertex> vertices;
    // Horizontal fills grow from the left edge and vertical ones from the bottom, since AddQuad
    // starts at the lower-left corner.
    switch (fill) {
        case FillMethod::Horizontal:
            AddQuad(vertices, place, rect, amount, 1, tint);
            break;
        case FillMethod::Vertical:
            AddQuad(vertices, place, rect, 1, amount, tint);
            break;
        case FillMethod::Radial:
            AddRadial(vertices, place, rect, amount, tint);
            break;
        case FillMethod::None:
            AddQuad(vertices, place, rect, 1, 1, tint);
            break;
    }
    // Runs after the fill has cut the shape, so the two cuts combine: with u0 0.2, u1 0.6 and a
    // horizontal amount of 0.5, the right edge's coordinate 0.5 becomes 0.4.
    if (u0 != 0 || u1 != 1 || v0 != 0 || v1 != 1) {
        for (SDL_Vertex& v : vertices) {
            v.tex_coord = {u0 + v.tex_coord.x * (u1 - u0), v0 + v.tex_coord.y * (v1 - v0)};
        }
    }
    Geometry(texture, vertices, source);
}

// Null until the label has been fitted by a draw. The pointer leads into `_labels`, so it should
// not be kept across a Render, which may refit or erase the entry.
const FittedText* Renderer::LaidOutLabel(const Text& label) const {
    const auto found = _labels.find(&label);
    return found != _labels.end() && found->second.fitted ? &found->second.fit : nullptr;
}

// Goes from fitting the text through its image and mesh to the draw itself, each stage reusing the
// last result while its inputs stand. It then takes one of three paths: plain text, text with a
// baked outline, or glyphs with a ring of shifted copies.
void Renderer::DrawLabel(World& world, Text& label) {
    const GameObject& object = label.Owner();
    Color color = label.DrawColor();
    const float groupAlpha = HierarchyAlpha(object);
    color.a *= groupAlpha;
    const Affine map = WorldMap(object);
    // Text is laid out in the label's own units at the screen's resolution; the object's scale
    // then stretches the texture like any picture, so a scale animation makes no new textures.
    const float pixelsPerUnit = _screen.scale;
    const float objectScale = Scale(map.c, map.d);
    if (label.Value().empty() || pixelsPerUnit <= 0 || objectScale <= 0) {
        label.ClearVerticesDirty();
        return;
    }
    const RectTransform& transform = object.Transform();
    const int wrapWidth =
        label.Wrap() ? std::max(1, static_cast<int>(std::lround(transform.size.x * pixelsPerUnit)))
                     : 0;
    const Material* outline = nullptr;
    // When several outline effects qualify, the last one wins. The label's own material is asked
    // only if none did.
    for (TextMeshModifier* modifier : label.MeshModifiers()) {
        if (const auto* effect = dynamic_cast<const OutlineEx*>(modifier)) {
            if (effect->LabelMaterial().shader == Material::kOutlineShader) {
                outline = &effect->LabelMaterial();
            }
        }
    }
    if (!outline) {
        if (const Material* own = MaterialOf(world, label.Material().path);
            own && own->shader == Material::kOutlineShader) {
            outline = own;
        }
    }

    // The text made to fit its rectangle, measured again only when what it depends on changes.
    LabelMesh& mesh = _labels[&label];
    // Holds sizes in output pixels and leaves out colour and position, so moving or fading a label
    // does not fit its text again.
    const FitRequest request{label.Overflow(),
                             label.Wrap(),
                             static_cast<int>(std::lround(transform.size.x * pixelsPerUnit)),
                             static_cast<int>(std::lround(transform.size.y * pixelsPerUnit)),
                             label.FontSize(),
                             label.MinFontSize(),
                             pixelsPerUnit};
    if (!mesh.fitted || mesh.fitRequest != request || mesh.fitFrom != label.Value()) {
        mesh.fit = _texts->Fit(world.GetLog(), label.Value(), request);
        mesh.fitFrom = label.Value();
        mesh.fitRequest = request;
        mesh.fitted = true;
    }
    // Already broken into its lines, so the cache does not break it again.
    const std::string& shown = mesh.fit.text;
    const int pixelSize = mesh.fit.pixelSize;
    constexpr int kBroken = 0;

    // A label that has kept its colour is drawn from a copy with the colour baked in: a tinted
    // copy is the software renderer's slowest blit. A colour that moves keeps the tint, so an
    // animation makes no textures.
    const SDL_Color own = ToSdl(label.DrawColor());
    // This colour excludes the group's alpha, so a fading group does not restart the count. The
    // count is capped at the threshold, which is all the test below needs, and one changed byte
    // sends the label back to the tinted path.
    if (SameColor(mesh.color, own)) {
        mesh.steadyFrames = std::min(mesh.steadyFrames + 1, kSteadyFrames);
    } else {
        mesh.color = own;
        mesh.steadyFrames = 0;
    }
    const bool baked = !outline && own.a > 0 && mesh.steadyFrames >= kSteadyFrames;
    const TextCache::TextImage* image =
        baked ? _texts->GetTinted(world.GetLog(), shown, pixelSize, kBroken, label.Alignment(), own)
              : _texts->Get(world.GetLog(), shown, pixelSize, kBroken, label.Alignment());
    // The dirty flag stays set on this way out, so the mesh is still built once an image can be
    // had.
    if (!image) {
        return;
    }

    // Any input of the mesh that differs forces a rebuild. The screen scale is among them because
    // the block below is measured in label units.
    if (!mesh.label || label.VerticesDirty() || mesh.text != shown || mesh.pixelSize != pixelSize ||
        mesh.wrapWidth != wrapWidth || mesh.anchor != label.Alignment() ||
        mesh.pixelsPerUnit != pixelsPerUnit) {
        mesh.label = Ref<Text>(label);
        mesh.text = shown;
        mesh.pixelSize = pixelSize;
        mesh.wrapWidth = wrapWidth;
        mesh.anchor = label.Alignment();
        mesh.pixelsPerUnit = pixelsPerUnit;
        const Rect labelRect{-transform.pivot.x * transform.size.x,
                             -transform.pivot.y * transform.size.y, transform.size.x,
                             transform.size.y};
        // Converts the image's pixels back to label units: 300 pixels at 1.5 pixels per unit are
        // 200 units.
        const Vector2 block{static_cast<float>(image->width) / pixelsPerUnit,
                            static_cast<float>(image->height) / pixelsPerUnit};
        mesh.vertices = BuildLabelQuad(labelRect, block, label.Alignment(), label.GetColor());
        // Modifiers work on the finished quad and may move or split it. The dirty flag is cleared
        // only after them; left set, it would rebuild the mesh on every draw.
        label.ApplyMeshModifiers(mesh.vertices);
        label.ClearVerticesDirty();
        ++_stats.labelMeshesBuilt;
    }
    // Tested only now, so a label faded to nothing is still fitted and has its mesh ready when it
    // shows again.
    if (color.a <= 0) {
        return;
    }

    const Placement place{map, _screen};
    const SDL_Color tint = ToSdl(color);
    // Colour glyphs keep their colours and take only the label's alpha.
    const SDL_Color untinted{255, 255, 255, tint.a};
    if (_recording) {
        _pending = {};
        _pending.text = shown;
        _pending.pixelSize = pixelSize;
        _pending.align = TextCache::WrappedAlign(label.Alignment());
    }
    if (!outline) {
        // Baked, only a group's fade is left to apply.
        const SDL_Color draw = baked ? SDL_Color{255, 255, 255,
                                                 static_cast<Uint8>(std::lround(
                                                     std::clamp(groupAlpha, 0.0f, 1.0f) * 255.0f))}
                                     : tint;
        // The mesh counts texture coordinates up from the bottom, so they are turned over here.
        // Positions are placed afresh on each draw, which is why a moving label needs no new mesh.
        std::vector<SDL_Vertex> vertices;
        vertices.reserve(mesh.vertices.size());
        for (const TextVertex& vertex : mesh.vertices) {
            vertices.push_back(place.Vertex(vertex.position.x, vertex.position.y,
                                            {vertex.uv0.x, 1 - vertex.uv0.y}, draw));
        }
        // A modifier may leave vertices that do not complete a triangle; the surplus is cut off.
        vertices.resize(vertices.size() - vertices.size() % 3);
        // Geometry records nothing for an empty list, and back() would then be some earlier draw.
        // The size before the call shows whether one was added.
        const std::size_t before = _recording ? _recording->size() : 0;
        Geometry(image->texture, vertices, DrawCall::Source::Text);
        // A recording says what the picture is: white glyphs in the label's colour.
        if (_recording && baked && _recording->size() > before) {
            DrawCall& call = _recording->back();
            call.tint = tint;
            for (SDL_Vertex& v : call.vertices) {
                v.color = tint;
            }
        }
        // Colour glyphs are a second picture of the same layout, laid over the first with the same
        // vertices.
        if (image->colour) {
            for (SDL_Vertex& v : vertices) {
                v.color = untinted;
            }
            Geometry(image->colour, vertices, DrawCall::Source::Text);
        }
        return;
    }

    // The outline shader's part: the glyph inside its unstretched rectangle, and around it
    // the outline colour, made of copies of the glyph's shape shifted in a ring of the width.
    // The outline fades with the label: its colour's alpha times the label's.
    const Color materialColor = outline->GetColor(OutlineEx::kColorProperty, {1, 1, 1, 1});
    Color outlineColor = materialColor;
    outlineColor.a *= color.a;
    const SDL_Color ring = ToSdl(outlineColor);
    // The width in output pixels: 2 units under an object scale of 1.5 at 2 pixels per unit give
    // 6. A material that names no width gets 1, and a negative width counts as no outline.
    const float radius = std::max(0.0f, outline->GetFloat(OutlineEx::kWidthProperty, 1)) *
                         objectScale * pixelsPerUnit;
    // The shift is added after placement, in output pixels, so the ring stays round when the label
    // is rotated or stretched unevenly.
    const auto glyphQuad = [&](const GlyphRect& glyph, SDL_Color tone, float dx, float dy) {
        const Rect& r = glyph.position;
        const auto corner = [&](float x, float y, float u, float v) {
            SDL_Vertex vertex = place.Vertex(x, y, {u, 1 - v}, tone);
            vertex.position.x += dx;
            vertex.position.y += dy;
            return vertex;
        };
        const SDL_Vertex a = corner(r.x, r.y, glyph.uvMin.x, glyph.uvMin.y);
        const SDL_Vertex b = corner(r.x + r.width, r.y, glyph.uvMax.x, glyph.uvMin.y);
        const SDL_Vertex c = corner(r.x + r.width, r.y + r.height, glyph.uvMax.x, glyph.uvMax.y);
        const SDL_Vertex d = corner(r.x, r.y + r.height, glyph.uvMin.x, glyph.uvMax.y);
        return std::vector<SDL_Vertex>{a, b, c, c, d, a};
    };
    const std::vector<GlyphRect> glyphs = GlyphRects(mesh.vertices);
    // The whole text in one rectangle (no modifier moved glyphs apart) is one picture with the
    // outline baked in, drawn once and faded as a whole. The glyphs are baked opaque, so a fade
    // makes no new pictures.
    if (glyphs.size() == 1 && glyphs.front().uvMin == Vector2{0, 0} &&
        glyphs.front().uvMax == Vector2{1, 1}) {
        SDL_Color glyphColor = own;
        glyphColor.a = 255;
        // The picture is made at the text's own resolution and stretched afterwards by the
        // object's scale, so that scale is divided out: 6 pixels at a scale of 1.5 become 4. The
        // material's unfaded colour is used, because the fade is applied to the picture as a
        // whole.
        const OutlineLook look{glyphColor, ToSdl(materialColor),
                               radius > 0 && materialColor.a > 0 ? radius / objectScale : 0};
        if (const TextCache::TextImage* whole =
                _texts->Get(world.GetLog(), shown, pixelSize, kBroken, label.Alignment(), &look)) {
            // The picture is larger than the text by `pad` on each side, so the rectangle grows to
            // match and the glyphs keep their place and size. A pad of 6 at 2 pixels per unit adds
            // 3 units all round.
            const float pad = static_cast<float>(whole->pad) / pixelsPerUnit;
            GlyphRect rect = glyphs.front();
            rect.position = {rect.position.x - pad, rect.position.y - pad,
                             rect.position.width + 2 * pad, rect.position.height + 2 * pad};
            Geometry(whole->texture, glyphQuad(rect, untinted, 0, 0), DrawCall::Source::Text);
            return;
        }
    }
    std::vector<SDL_Vertex> vertices;
    // Reached when glyphs lie apart or the baked picture could not be made.
    if (radius > 0 && outlineColor.a > 0) {
        constexpr int kSteps = 16;
        // A radius of 6 places 16 copies of each glyph at 6 pixels and 16 at 3. The inner ring
        // fills what the outer one leaves open, so the cost is up to 32 quads per glyph.
        for (const float reach : {radius, radius * 0.5f}) {
            for (int step = 0; step < kSteps; ++step) {
                const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(step) /
                                    static_cast<float>(kSteps);
                for (const GlyphRect& glyph : glyphs) {
                    const auto quad =
                        glyphQuad(glyph, ring, reach * std::cos(angle), reach * std::sin(angle));
                    vertices.insert(vertices.end(), quad.begin(), quad.end());
                }
            }
            if (radius < 2) {
                break;  // a thin ring has no gap to fill
            }
        }
    }
    // Triangles are drawn in list order, so the glyphs come after the ring to lie on top of it,
    // all in one draw from one texture.
    for (const GlyphRect& glyph : glyphs) {
        const auto quad = glyphQuad(glyph, tint, 0, 0);
        vertices.insert(vertices.end(), quad.begin(), quad.end());
    }
    Geometry(image->texture, vertices, DrawCall::Source::Text);
    // The colour layer gets no ring of its own; the shapes above have already drawn it.
    if (image->colour) {
        std::vector<SDL_Vertex> colour;
        for (const GlyphRect& glyph : glyphs) {
            const auto quad = glyphQuad(glyph, untinted, 0, 0);
            colour.insert(colour.end(), quad.begin(), quad.end());
        }
        Geometry(image->colour, colour, DrawCall::Source::Text);
    }
}

// Draws all particles of a system as white squares whose only variation is the alpha inherited
// from the object's groups.
void Renderer::DrawParticles(const ParticleSystem& particles) {
    const GameObject& object = particles.Owner();
    const float alpha = HierarchyAlpha(object);
    if (particles.Particles().empty() || alpha <= 0) {
        return;
    }
    // Particle positions are measured from the system's object, in its parent's units.
    const Affine parent = object.Parent() ? WorldMap(*object.Parent()) : Affine{};
    const Vector3 origin = object.Transform().localPosition;
    // The parent's scale sizes the squares, while the object's own scale and rotation have no part
    // in it. They stay upright under a rotated parent, because only their centres pass through the
    // map.
    const float side = kParticleSize * Scale(parent.a, parent.b) * _screen.scale;
    std::vector<SDL_FRect> dots;
    dots.reserve(particles.Particles().size());
    for (const Particle& particle : particles.Particles()) {
        const Vector2 at = _screen.ToPixels(parent.Apply(origin + particle.position));
        dots.push_back({at.x - side * 0.5f, at.y - side * 0.5f, side, side});
    }
    const SDL_Color white = ToSdl({1, 1, 1, alpha});
    SDL_SetRenderDrawColor(_renderer, white.r, white.g, white.b, white.a);
    // One call draws the whole batch, counted by dots instead of as a fill. The recording takes
    // over the list by move, so it must come after the draw and the count.
    SDL_RenderFillRectsF(_renderer, dots.data(), static_cast<int>(dots.size()));
    _draws.particleDots += static_cast<int>(dots.size());
    if (_recording) {
        DrawCall& call = _recording->emplace_back();
        call.kind = DrawCall::Kind::Dots;
        call.tint = white;
        call.dots = std::move(dots);
    }
}

// The hook keeps references to both arguments, so the world and the renderer must outlive it. The
// id returned identifies the hook to the world.
World::HookId InstallRenderer(World& world, Renderer& renderer) {
    return world.AddFrameHook(FrameStage::Render, [&world, &renderer] { renderer.Render(world); });
}

}  // namespace engine
