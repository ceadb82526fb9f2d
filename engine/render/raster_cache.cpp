#include "engine/render/raster_cache.h"

#include <SDL_image.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/log/log.h"

namespace engine {

namespace {

constexpr std::array<char, 4> kMagic = {'I', 'T', 'R', 'C'};
constexpr std::uint32_t kFormat = 1;
// Larger than any picture drawn on the screen; a bigger header is damage.
constexpr std::uint32_t kMaxSide = 8192;

// Fixed-width fields in the machine's byte order: the files never leave the device.
struct Header {
    std::array<char, 4> magic = kMagic;
    std::uint32_t format = kFormat;
    std::uint32_t rasterizer = 0;
    std::uint32_t width = 0;  // asked for
    std::uint32_t height = 0;
    std::uint32_t pixelsWide = 0;  // made
    std::uint32_t pixelsHigh = 0;
    std::uint32_t reserved = 0;
    std::uint64_t source = 0;
};

std::uint32_t RasterizerVersion() {
    const SDL_version* linked = IMG_Linked_Version();
    return linked ? static_cast<std::uint32_t>(
                        SDL_VERSIONNUM(linked->major, linked->minor, linked->patch))
                  : 0;
}

}  // namespace

std::uint64_t RasterCache::HashOf(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::filesystem::path RasterCache::FileOf(std::uint64_t hash, int width, int height) const {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%dx%d.rgba", static_cast<unsigned long long>(hash),
                  width, height);
    return _folder / name;
}

SDL_Surface* RasterCache::Load(std::uint64_t hash, int width, int height) const {
    if (!Enabled() || width <= 0 || height <= 0) {
        return nullptr;
    }
    std::ifstream in(FileOf(hash, width, height), std::ios::binary);
    Header header;
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) || header.magic != kMagic ||
        header.format != kFormat || header.rasterizer != RasterizerVersion() ||
        header.source != hash || header.width != static_cast<std::uint32_t>(width) ||
        header.height != static_cast<std::uint32_t>(height) || header.pixelsWide == 0 ||
        header.pixelsHigh == 0 || header.pixelsWide > kMaxSide || header.pixelsHigh > kMaxSide) {
        return nullptr;
    }
    const int wide = static_cast<int>(header.pixelsWide);
    const int high = static_cast<int>(header.pixelsHigh);
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, wide, high, 32, SDL_PIXELFORMAT_RGBA32);
    if (!pixels) {
        return nullptr;
    }
    const std::size_t row = static_cast<std::size_t>(wide) * 4;
    bool whole = true;
    if (static_cast<std::size_t>(pixels->pitch) == row) {
        whole = static_cast<bool>(
            in.read(static_cast<char*>(pixels->pixels), static_cast<std::streamsize>(row * high)));
    } else {
        for (int y = 0; y < high && whole; ++y) {
            whole =
                static_cast<bool>(in.read(static_cast<char*>(pixels->pixels) + y * pixels->pitch,
                                          static_cast<std::streamsize>(row)));
        }
    }
    // A longer file is not ours either.
    if (!whole || in.peek() != std::ifstream::traits_type::eof()) {
        SDL_FreeSurface(pixels);
        return nullptr;
    }
    return pixels;
}

void RasterCache::Store(std::uint64_t hash, int width, int height, const SDL_Surface& pixels,
                        Log& log) {
    if (!Enabled() || pixels.format->format != SDL_PIXELFORMAT_RGBA32 || pixels.w <= 0 ||
        pixels.h <= 0) {
        return;
    }
    const std::filesystem::path file = FileOf(hash, width, height);
    std::filesystem::path temporary = file;
    temporary += ".tmp" + std::to_string(::getpid());
    std::error_code error;
    std::filesystem::create_directories(_folder, error);
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        Header header;
        header.rasterizer = RasterizerVersion();
        header.width = static_cast<std::uint32_t>(width);
        header.height = static_cast<std::uint32_t>(height);
        header.pixelsWide = static_cast<std::uint32_t>(pixels.w);
        header.pixelsHigh = static_cast<std::uint32_t>(pixels.h);
        header.source = hash;
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        const std::size_t row = static_cast<std::size_t>(pixels.w) * 4;
        for (int y = 0; y < pixels.h && out; ++y) {
            out.write(static_cast<const char*>(pixels.pixels) + y * pixels.pitch,
                      static_cast<std::streamsize>(row));
        }
        out.flush();
        written = static_cast<bool>(out);
    }
    if (written) {
        std::filesystem::rename(temporary, file, error);
        written = !error;
    }
    if (!written) {
        std::filesystem::remove(temporary, error);
        if (!_warned) {
            _warned = true;
            log.Warning("cannot keep rasterized pictures in " + _folder.string() +
                        "; the next start rasterizes them again");
        }
    }
}

}  // namespace engine
