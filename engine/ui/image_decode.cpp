#include "engine/ui/image_decode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "engine/ui/image_header.h"

namespace engine {

namespace {

struct FreeSurface {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

// IMG_Init only loads the codec libraries; it opens nothing, so calling it more than once is
// harmless, but once is enough.
bool InitOnce(std::string& error) {
    static const int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
    static const int ready = IMG_Init(wanted);
    if ((ready & wanted) != wanted) {
        error = std::string("image codecs unavailable: ") + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace

std::optional<Texture> DecodeImage(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "empty image data";
        return std::nullopt;
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "image data too large";
        return std::nullopt;
    }
    // Judged by its header first: a decoder allocates the whole picture as soon as it has read
    // the size, whatever the body that follows.
    const std::optional<ImageHeader> header = ReadImageHeader(bytes, error);
    if (!header) {
        return std::nullopt;
    }
    if (header->width == 0 || header->height == 0) {
        error = "image has no width or height";
        return std::nullopt;
    }
    const std::uint64_t pixels = std::uint64_t{header->width} * header->height;
    if (header->width > kMaxImageSide || header->height > kMaxImageSide ||
        pixels > kMaxImagePixels) {
        error = "image of " + std::to_string(header->width) + "x" + std::to_string(header->height) +
                " pixels is over the budget of " + std::to_string(kMaxImagePixels) +
                " pixels, at most " + std::to_string(kMaxImageSide) + " a side";
        return std::nullopt;
    }
    if (!InitOnce(error)) {
        return std::nullopt;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!stream) {
        error = std::string("image data unreadable: ") + SDL_GetError();
        return std::nullopt;
    }
    // The decoder of the kind the header was read as: given the choice, the library may try
    // decoders of other kinds, each with its own idea of the size.
    Surface decoded(header->kind == ImageKind::Png ? IMG_LoadPNG_RW(stream)
                                                   : IMG_LoadJPG_RW(stream));
    SDL_RWclose(stream);
    if (!decoded) {
        error = std::string("image does not decode: ") + IMG_GetError();
        return std::nullopt;
    }
    if (static_cast<std::uint32_t>(decoded->w) != header->width ||
        static_cast<std::uint32_t>(decoded->h) != header->height) {
        error = "image decodes to another size than its header says";
        return std::nullopt;
    }
    Surface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        error = std::string("image does not convert: ") + SDL_GetError();
        return std::nullopt;
    }
    Texture texture;
    texture.width = rgba->w;
    texture.height = rgba->h;
    const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
    texture.pixels.resize(row * static_cast<std::size_t>(rgba->h));
    if (SDL_MUSTLOCK(rgba.get())) {
        SDL_LockSurface(rgba.get());
    }
    const auto* source = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(texture.pixels.data() + row * static_cast<std::size_t>(y),
                    source + static_cast<std::size_t>(rgba->pitch) * static_cast<std::size_t>(y),
                    row);
    }
    if (SDL_MUSTLOCK(rgba.get())) {
        SDL_UnlockSurface(rgba.get());
    }
    return texture;
}

}  // namespace engine
