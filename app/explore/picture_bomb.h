// Pictures that cost a decoder far more than they cost the wire: a valid PNG of width x height
// grey pixels, all black, whose rows deflate to almost nothing, so that 20,000 x 20,000 pixels
// travel in well under a megabyte. A decoder without a pixel budget decodes it whole (at four
// bytes a pixel, 1.6 GB for 20,000 squared).
#pragma once

#include <cstdint>
#include <string>

namespace app {

struct PictureBombSize {
    std::uint32_t width = 20000;
    std::uint32_t height = 20000;
    /// Grey bits per pixel: 1 or 8.
    int bitDepth = 1;
};

/// The PNG bytes; empty only if compression fails.
std::string PictureBombPng(const PictureBombSize& size);

}  // namespace app
