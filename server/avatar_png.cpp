/*
 * Hashes the id, takes a colour and a bit pattern from separate parts of the hash, paints them
 * into raw rows, compresses these with zlib and wraps the result in PNG chunks.
 */
#include "server/avatar_png.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace server {

namespace {

constexpr int kSize = 96;
constexpr int kCells = 8;

// PNG stores its integers with the highest byte first, whatever the machine's own order.
void AppendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// The length counts the data alone, while the checksum covers the four type letters and the data.
void AppendChunk(std::string& out, const char* type, const std::string& data) {
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::string body = type;
    body += data;
    out += body;
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    AppendBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::string AvatarPng(std::string_view id) {
    // FNV-1a of the id seeds the colour and the pattern.
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : id) {
        // The cast keeps bytes above 127 from being sign-extended, which would make the picture
        // depend on the platform's char.
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    // Each channel lies in 64..191, so a cell always stands out from the 240 grey. Bits 0 to 23
    // serve the colour and the pattern starts at bit 24.
    const unsigned char colour[3] = {static_cast<unsigned char>(64 + (hash & 127)),
                                     static_cast<unsigned char>(64 + ((hash >> 8) & 127)),
                                     static_cast<unsigned char>(64 + ((hash >> 16) & 127))};
    const std::uint64_t pattern = hash >> 24;

    std::vector<unsigned char> raw;
    raw.reserve(static_cast<std::size_t>(kSize) * (kSize * 3 + 1));
    for (int y = 0; y < kSize; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < kSize; ++x) {
            // A cell is 12 pixels wide: x = 65 gives 65 * 8 / 96 = 5. Column 5 mirrors to 7 - 5 =
            // 2, so in row 2 it reads bit 2 * 4 + 2 = 10. Eight rows of four columns use 32 of the
            // 40 pattern bits.
            const int cellX = x * kCells / kSize;
            const int cellY = y * kCells / kSize;
            const int mirrored = cellX < kCells / 2 ? cellX : kCells - 1 - cellX;
            const bool on = (pattern >> (cellY * (kCells / 2) + mirrored)) & 1;
            for (int channel = 0; channel < 3; ++channel) {
                raw.push_back(on ? colour[channel] : 240);
            }
        }
    }
    // The worst-case size goes in as the buffer's capacity; compress2 overwrites it with the size
    // used, to which the string is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(),
                  static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    AppendBigEndian(header, kSize);
    AppendBigEndian(header, kSize);
    // The explicit length is needed because the bytes include zeros, at which a plain literal
    // would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", "");
    return png;
}

}  // namespace server
