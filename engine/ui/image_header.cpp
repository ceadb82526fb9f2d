/*
 * Reads the size of a PNG or JPEG from its leading bytes. The signature picks the reader: a PNG
 * has its size at a fixed place, while a JPEG is walked segment by segment until a frame header
 * turns up. The byte readers check no bounds, so each caller proves the length first. A refusal
 * puts its reason in the error string and returns nothing.
 */
#include "engine/ui/image_header.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// A chunk starts with its length, big-endian, then its type: 13 bytes of data, IHDR.
constexpr std::array<std::uint8_t, 8> kPngHeaderChunk = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};

// The caller must have checked that four bytes exist from `at`. The casts come before the shifts
// because a byte promotes to signed int, where a top byte of 0x80 or more would not fit after a
// shift by 24.
std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 |
           static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

std::uint32_t BigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 8 | bytes[at + 1];
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool IsPng(std::span<const std::uint8_t> bytes) {
    return StartsWith(bytes, kPngSignature);
}

bool IsJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

// IHDR must be the first chunk; its first eight bytes are the width and the height.
std::optional<ImageHeader> ReadPngHeader(std::span<const std::uint8_t> bytes, std::string& error) {
    // Cannot run past the end: IsPng has already matched all eight signature bytes.
    const auto chunk = bytes.subspan(kPngSignature.size());
    // Eight bytes of length and type plus eight of size, so a file under 24 bytes in all is
    // refused.
    if (!StartsWith(chunk, kPngHeaderChunk) || chunk.size() < kPngHeaderChunk.size() + 8) {
        error = "PNG header does not read";
        return std::nullopt;
    }
    return ImageHeader{ImageKind::Png, BigEndian32(chunk, 8), BigEndian32(chunk, 12)};
}

// Frame headers of every coding process; C4 (DHT), C8 (reserved) and CC (DAC) are not frames.
bool IsFrameMarker(std::uint8_t marker) {
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// Markers that stand alone, without a length: restarts and TEM.
bool IsStandaloneMarker(std::uint8_t marker) {
    return (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01;
}

// Expects IsJpeg to have held, so the first marker starts at offset 2. Every pass consumes at
// least an 0xff and a marker byte, so the walk ends on any input.
std::optional<ImageHeader> ReadJpegHeader(std::span<const std::uint8_t> bytes, std::string& error) {
    auto refuse = [&](const char* why) {
        error = std::string("JPEG header does not read: ") + why;
        return std::nullopt;
    };
    std::size_t at = 2;  // after SOI
    while (true) {
        if (at >= bytes.size()) {
            return refuse("no frame header");
        }
        if (bytes[at] != 0xff) {
            return refuse("stray bytes between markers");
        }
        while (at < bytes.size() && bytes[at] == 0xff) {
            ++at;  // fill bytes
        }
        if (at >= bytes.size()) {
            return refuse("no frame header");
        }
        // Steps past the marker, leaving `at` on the segment's two length bytes, if it has them.
        const std::uint8_t marker = bytes[at++];
        if (IsStandaloneMarker(marker)) {
            continue;
        }
        // A stuffed zero, a second start, the end of the image or the start of a scan: no size can
        // be trusted to follow, so the walk stops.
        if (marker == 0x00 || marker == 0xd8 || marker == 0xd9 || marker == 0xda) {
            return refuse("no frame header before the image data");
        }
        if (at + 2 > bytes.size()) {
            return refuse("segment cut short");
        }
        const std::size_t length = BigEndian16(bytes, at);
        // The length counts its own two bytes, so less than 2 is impossible, and the whole segment
        // must lie within the data before anything in it is read.
        if (length < 2 || at + length > bytes.size()) {
            return refuse("segment cut short");
        }
        if (IsFrameMarker(marker)) {
            // Length, precision, height, width.
            if (length < 8) {
                return refuse("frame header cut short");
            }
            // Height comes before width in the file. With 00 11 08 01 E0 02 80 at `at`, the length
            // is 17, the height at +3 is 480 and the width at +5 is 640.
            return ImageHeader{ImageKind::Jpeg, BigEndian16(bytes, at + 5),
                               BigEndian16(bytes, at + 3)};
        }
        at += length;
    }
}

}  // namespace

std::optional<ImageHeader> ReadImageHeader(std::span<const std::uint8_t> bytes,
                                           std::string& error) {
    if (IsPng(bytes)) {
        return ReadPngHeader(bytes, error);
    }
    if (IsJpeg(bytes)) {
        return ReadJpegHeader(bytes, error);
    }
    error = "not a PNG or JPEG image";
    return std::nullopt;
}

}  // namespace engine
