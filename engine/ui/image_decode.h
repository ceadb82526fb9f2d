// Decodes a PNG or JPEG file held in memory into an RGBA8 texture, through SDL2_image. Needs no
// display: the image library is initialised on first use, for PNG and JPEG only. Input is
// outside data, so a body that is not a picture of those kinds is an error with a reason, never
// a crash.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/ui/texture.h"

namespace engine {

/// The picture in `bytes`, or nothing with the reason in `error`.
std::optional<Texture> DecodeImage(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace engine
