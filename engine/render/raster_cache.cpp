/*
 * Keeps rasterized pictures on disk as raw pixels, so that a later run can read them back instead
 * of drawing them again. An entry is named by the hash of its source and the size asked for, and
 * holds a header followed by rows without padding. Store writes what Load checks: Load returns a
 * new surface only if the header matches the request and the file has exactly the length the
 * header implies. A null from Load is a miss, after which the caller rasterizes; a file the opener
 * refuses is also dropped.
 */
#include "engine/render/raster_cache.h"

#include <SDL_image.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/log/log.h"
#include "engine/platform/private_file.h"
#include "engine/platform/regular_file.h"

namespace engine {

namespace {

constexpr std::array<char, 4> kMagic = {'I', 'T', 'R', 'C'};
// Load turns away any other number, so raising this when the layout changes retires the older
// files.
constexpr std::uint32_t kFormat = 1;
// Larger than any picture drawn on the screen; a bigger header is damage.
constexpr std::uint32_t kMaxSide = 8192;

// Fixed-width fields in the machine's byte order: the files never leave the device.
struct Header {
    // The fields are copied to and from the file as raw bytes, so their order and sizes are the
    // file format. Eight fields of 4 bytes put `source` at offset 32, which leaves no padding
    // before it and makes 40 bytes in all.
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

// Asks the SDL_image library loaded at run time, not the headers built against. Another version
// may draw differently, so its entries count as misses.
std::uint32_t RasterizerVersion() {
    const SDL_version* linked = IMG_Linked_Version();
    return linked ? static_cast<std::uint32_t>(
                        SDL_VERSIONNUM(linked->major, linked->minor, linked->patch))
                  : 0;
}

}  // namespace

// The 64-bit FNV-1a hash: quick, but not cryptographic. The cast to unsigned char keeps bytes from
// 0x80 up from being sign-extended, which would give different hashes on machines where char is
// signed.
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
    // Hash 0xff at 64 by 32 gives "00000000000000ff-64x32.rgba". The longest possible name stays
    // well under 64 characters.
    std::snprintf(name, sizeof name, "%016llx-%dx%d.rgba", static_cast<unsigned long long>(hash),
                  width, height);
    return _folder / name;
}

SDL_Surface* RasterCache::Load(std::uint64_t hash, int width, int height, Log& log) {
    if (!Enabled() || width <= 0 || height <= 0) {
        return nullptr;
    }
    const std::filesystem::path file = FileOf(hash, width, height);
    FileContents verdict;
    RegularFile in = RegularFile::Open(file, verdict);
    // Only a refused file is reported and removed. One that does not open for another reason, such
    // as not being there, is a silent miss.
    if (verdict.outcome == FileOutcome::Refused) {
        Drop(file, verdict.reason, log);
        return nullptr;
    }
    if (!in.IsOpen()) {
        return nullptr;
    }
    in.MakeOwnerOnly();  // a file of an older run may be readable by others
    Header header;
    std::string bytes;
    std::string reason;
    if (!in.ReadSome(bytes, sizeof header, reason) || bytes.size() != sizeof header) {
        return nullptr;
    }
    // Copied out rather than cast, because the string's buffer need not be aligned for a Header.
    std::memcpy(&header, bytes.data(), sizeof header);
    // The side limits must hold before the sizes are worked out below: they keep the casts to int
    // in range and the pixels at 8192 * 8192 * 4 bytes or less.
    if (header.magic != kMagic || header.format != kFormat ||
        header.rasterizer != RasterizerVersion() || header.source != hash ||
        header.width != static_cast<std::uint32_t>(width) ||
        header.height != static_cast<std::uint32_t>(height) || header.pixelsWide == 0 ||
        header.pixelsHigh == 0 || header.pixelsWide > kMaxSide || header.pixelsHigh > kMaxSide) {
        return nullptr;
    }
    const int wide = static_cast<int>(header.pixelsWide);
    const int high = static_cast<int>(header.pixelsHigh);
    const std::size_t row = static_cast<std::size_t>(wide) * 4;
    // A shorter or longer file is not ours either.
    if (in.Size() != sizeof header + row * static_cast<std::size_t>(high)) {
        return nullptr;
    }
    bytes.clear();
    // Asking for one byte more than the pixels take shows up a file that grew after its size was
    // checked.
    if (!in.ReadSome(bytes, row * static_cast<std::size_t>(high) + 1, reason) ||
        bytes.size() != row * static_cast<std::size_t>(high)) {
        return nullptr;
    }
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, wide, high, 32, SDL_PIXELFORMAT_RGBA32);
    if (!pixels) {
        return nullptr;
    }
    // Copied row by row because the surface's pitch may be wider than the file's packed rows.
    for (int y = 0; y < high; ++y) {
        std::memcpy(static_cast<char*>(pixels->pixels) + y * pixels->pitch,
                    bytes.data() + static_cast<std::size_t>(y) * row, row);
    }
    return pixels;
}

void RasterCache::Drop(const std::filesystem::path& file, const std::string& reason, Log& log) {
    // Only the entry itself goes (a FIFO's node, an empty folder); a folder with something in
    // it stays, and the picture is then rasterized on every start.
    std::error_code error;
    // remove returns false without an error when nothing was there, so both results are needed to
    // say the file was dropped.
    const bool dropped = std::filesystem::remove(file, error) && !error;
    log.Warning("picture cache file " + file.string() + " is " + reason +
                (dropped ? "; dropped it" : "; left it, and rasterize the picture instead"));
}

void RasterCache::Store(std::uint64_t hash, int width, int height, const SDL_Surface& pixels,
                        Log& log) {
    // Load rebuilds every entry as RGBA32, so a surface in another format is passed over without a
    // warning.
    if (!Enabled() || pixels.format->format != SDL_PIXELFORMAT_RGBA32 || pixels.w <= 0 ||
        pixels.h <= 0) {
        return;
    }
    Header header;
    header.rasterizer = RasterizerVersion();
    // The asked size and the made size are kept apart because they may differ: Load matches the
    // first against its request and builds the surface from the second.
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.pixelsWide = static_cast<std::uint32_t>(pixels.w);
    header.pixelsHigh = static_cast<std::uint32_t>(pixels.h);
    header.source = hash;
    const std::size_t row = static_cast<std::size_t>(pixels.w) * 4;
    // Not synced: a file lost to a power cut costs one rasterization.
    const std::error_code error = ReplaceFile(
        FileOf(hash, width, height),
        [&](int descriptor) {
            auto failure =
                WriteAll(descriptor,
                         std::string_view(reinterpret_cast<const char*>(&header), sizeof header));
            // Writes only the visible bytes of each row, leaving out pitch padding, and stops at
            // the first failed write so that ReplaceFile gets the error.
            for (int y = 0; y < pixels.h && !failure; ++y) {
                failure =
                    WriteAll(descriptor,
                             std::string_view(
                                 static_cast<const char*>(pixels.pixels) + y * pixels.pitch, row));
            }
            return failure;
        },
        false);
    // One warning per cache object, so a full disk does not repeat it for every picture.
    if (error && !_warned) {
        _warned = true;
        log.Warning("cannot keep rasterized pictures in " + _folder.string() + " (" +
                    error.message() + "); the next start rasterizes them again");
    }
}

}  // namespace engine
