// Decodes a PNG or JPEG file held in memory into an RGBA8 texture, through SDL2_image. Needs no
// display: the image library is initialised on first use, for PNG and JPEG only. Input is
// outside data, so a body that is not a picture of those kinds is an error with a reason, never
// a crash. The header is read first (image_header.h) and a picture without width or height, or
// over the pixel budget below, is refused before any decoder sees it: a few kilobytes of
// compressed PNG can otherwise announce gigabytes of pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/ui/texture.h"

namespace engine {

// The only pictures decoded here are avatars, drawn at 96 pixels and usually sent at 640 a side or
// less; 2048 x 2048 is ten times that, 16 MiB as RGBA, and about twice that at the peak of a decode
// (the decoder's surface plus the converted one), which a phone can spare. Sprites from the
// game's own files are rasterized elsewhere.
inline constexpr std::uint64_t kMaxImagePixels = 2048 * 2048;
// A longer side is damage or a trick, whatever the pixel count.
inline constexpr std::uint32_t kMaxImageSide = 8192;

/// The picture in `bytes`, or nothing with the reason in `error`.
std::optional<Texture> DecodeImage(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace engine
