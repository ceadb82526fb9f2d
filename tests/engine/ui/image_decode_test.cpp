/*
 * Checks that DecodeImage judges a picture by the size in its header before it spends memory on
 * pixels. Hand-made PNG and JPEG headers cover sizes over the budget, sizes of zero and headers
 * that cannot be read, and the text in error tells these refusals apart. A real PNG that
 * compresses very well then shows, by the peak memory of the process, that the refusal comes
 * early. The last test decodes pictures up to the limit and looks at the result.
 */
#include "engine/ui/image_decode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "support/picture_bytes.h"

namespace {

using ::testing::HasSubstr;

// A view and not a copy, so the string must outlive the span. A temporary passed inside a
// DecodeImage call lives until that whole expression ends, which is long enough.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Overwrites as many bytes as it puts in, so the offsets of the parts behind stay the same.
std::string Replaced(std::string text, std::size_t at, const std::string& with) {
    return text.replace(at, with.size(), with);
}

}  // namespace

// Each of these would make a decoder allocate for the size its header announces, or cannot say
// a size at all; none of them reaches one.
TEST(ImageDecodeTest, HeadersWithoutASizeWithinTheBudgetAreRefusedBeforeDecoding) {
    const std::string budget = "over the budget of " + std::to_string(engine::kMaxImagePixels);
    const std::string jpeg = test::JpegHeaderOnly(4, 3);
    // 2049 x 2048 is one column more than the 2048 x 2048 that the last test decodes. A side of
    // 9000 or 10000 is refused however few the pixels, with the same message. The literal with the
    // length 12 holds zero bytes, at which a plain C string would end.
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"PNG of 20000 x 20000 with a short body", test::PngHeaderOnly(20000, 20000),
         "image of 20000x20000 pixels is " + budget},
        {"JPEG of 20000 x 20000 with a short body", test::JpegHeaderOnly(20000, 20000),
         "image of 20000x20000 pixels is " + budget},
        {"JPEG of 65535 x 65535", test::JpegHeaderOnly(65535, 65535), budget},
        {"PNG of 4294967295 x 1", test::PngHeaderOnly(0xffffffff, 1), budget},
        {"PNG one pixel over the budget", test::PngHeaderOnly(2049, 2048), budget},
        {"PNG of few pixels with too long a side", test::PngHeaderOnly(10000, 1), budget},
        {"JPEG of few pixels with too long a side", test::JpegHeaderOnly(1, 9000), budget},
        {"PNG without width", test::PngHeaderOnly(0, 10), "no width or height"},
        {"JPEG without height", test::JpegHeaderOnly(10, 0), "no width or height"},
        {"PNG cut inside its header", test::PngHeaderOnly(10, 10).substr(0, 20),
         "PNG header does not read"},
        {"PNG whose first chunk is not its header",
         Replaced(test::PngHeaderOnly(10, 10), 12, "tEXt"), "PNG header does not read"},
        {"JPEG with image data before a frame header",
         std::string("\xff\xd8\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00", 12), "no frame header"},
        {"JPEG ending before a frame header", jpeg.substr(0, 20), "no frame header"},
        {"JPEG with a segment longer than the file", Replaced(jpeg, 4, "\x7f\xff"), "cut short"},
        {"JPEG with stray bytes between markers", jpeg.substr(0, 20) + "xx" + jpeg.substr(20),
         "stray bytes"},
        {"JPEG with a frame header cut short", jpeg.substr(0, 27), "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(engine::DecodeImage(BytesOf(c.bytes), error));
        EXPECT_THAT(error, HasSubstr(c.reason));
    }
}

// 20,000 x 20,000 real pixels in some 50 KB: decoded, 1.6 GB as RGBA.
TEST(ImageDecodeTest, ADecodablePictureBombIsRefusedWithoutTheMemoryItAsksFor) {
    const std::string bomb = test::BlackPng(20000, 20000);
    ASSERT_LT(bomb.size(), 200u * 1024);
    // Read after the bomb is built, so that the memory its making took is already in the peak and
    // the difference belongs to the decode.
    const std::uint64_t peakBefore = test::PeakResidentBytes();
    std::string error;
    EXPECT_FALSE(engine::DecodeImage(BytesOf(bomb), error));
    EXPECT_THAT(error, HasSubstr("over the budget"));
    EXPECT_LT(test::PeakResidentBytes() - peakBefore, 64u * 1024 * 1024);
}

TEST(ImageDecodeTest, PicturesWithinTheBudgetDecodeUpToItsEdge) {
    // 2048 x 2048 and 8192 x 512 both come to 4,194,304 pixels, once as a square and once with a
    // long side.
    const struct {
        std::uint32_t width;
        std::uint32_t height;
    } cases[] = {{1, 1}, {2048, 2048}, {8192, 512}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::string error;
        const auto texture = engine::DecodeImage(BytesOf(test::BlackPng(c.width, c.height)), error);
        // Fatal, because the lines below dereference the texture.
        ASSERT_TRUE(texture) << error;
        EXPECT_EQ(texture->width, static_cast<std::int32_t>(c.width));
        EXPECT_EQ(texture->height, static_cast<std::int32_t>(c.height));
        // Four bytes a pixel; the width is widened first so that the product is not worked out in
        // 32 bits. Fatal as well, since the next lines index into the pixels.
        ASSERT_EQ(texture->pixels.size(), std::size_t{c.width} * c.height * 4);
        EXPECT_EQ(texture->pixels[0], 0);
        EXPECT_EQ(texture->pixels[3], 255);
    }
}
