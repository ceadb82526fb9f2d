// The kind and size a PNG or JPEG file announces in its header, read without decoding anything:
// the PNG's IHDR chunk, or the JPEG's first frame header (SOF) after the markers before it. So a
// picture can be judged by its size before a decoder allocates for it. The reading is strict: a
// JPEG whose markers do not follow each other cleanly is refused rather than guessed at, so the
// size read here is the size any decoder would find.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine {

enum class ImageKind { Png, Jpeg };

struct ImageHeader {
    ImageKind kind = ImageKind::Png;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// What the header of the PNG or JPEG in `bytes` announces, or nothing with the reason in
/// `error`. Width and height are as written, zero included.
std::optional<ImageHeader> ReadImageHeader(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace engine
