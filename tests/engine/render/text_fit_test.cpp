#include "engine/render/text_fit.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/text/clusters.h"
#include "engine/text/utf8.h"

using engine::TextOverflow;

namespace {

// Each cluster is half the pixel size wide, each line the pixel size high.
class HalfEm final : public engine::TextMeasure {
  public:
    int LineWidth(std::string_view line, int pixelSize) override {
        int clusters = 0;
        // Steps from one cluster end to the next, so an emoji with its selector counts once,
        // however many bytes it has.
        for (std::size_t at = 0; at < line.size(); at = engine::ClusterEnd(line, at)) {
            ++clusters;
        }
        // Multiplies before halving, so only the total is rounded down: five clusters at size 15
        // are 37 pixels, not 35.
        return clusters * pixelSize / 2;
    }
    int BlockHeight(int lines, int pixelSize) override { return lines * pixelSize; }
};

engine::FitRequest Request(TextOverflow overflow, bool wrap, int width, int height) {
    engine::FitRequest request;
    request.overflow = overflow;
    request.wrap = wrap;
    request.width = width;
    request.height = height;
    request.fontSize = 20;
    request.minFontSize = 10;
    // One pixel per unit makes font size and pixel size the same number, unless a test changes it.
    request.pixelsPerUnit = 1;
    return request;
}

TEST(TextFit, EllipsisCutsBetweenClustersToFitTheWidth) {
    // In 55 pixels there is room for five clusters of 10, and the ellipsis takes one: "abcd…".
    // Wrapped at 30 by 45, two lines of three fit, the last giving up one place to the ellipsis.
    // One line stays even if the rectangle is lower than it, and the ellipsis stays even if it is
    // too wide itself.
    const struct {
        const char* what;
        const char* text;
        bool wrap;
        int width, height;
        const char* fitted;
    } cases[] = {
        {"Latin", "abcdefghij", false, 55, 20, "abcd…"},
        {"Chinese", "一二三四五六", false, 45, 20, "一二三…"},
        {"an emoji keeps its selector", "ab🐉\uFE0Fcd", false, 40, 20, "ab🐉\uFE0F…"},
        {"no space before the ellipsis", "ab cdef", false, 40, 20, "ab…"},
        {"each given line on its own", "abcdefgh\nab", false, 50, 20, "abcd…\nab"},
        {"nothing fits", "abcdef", false, 5, 20, "…"},
        {"wrapped, the last line that fits", "一二三四五六七八九十", true, 30, 45, "一二三\n四五…"},
        {"wrapped, a word wider than the line", "abcdefghij", true, 30, 100, "ab…"},
        {"wrapped, a rectangle lower than a line", "一二三四五六", true, 30, 5, "一二…"},
    };
    for (const auto& c : cases) {
        HalfEm measure;
        const engine::FittedText fitted = engine::FitText(
            c.text, Request(TextOverflow::Ellipsis, c.wrap, c.width, c.height), measure);
        EXPECT_EQ(fitted.text, c.fitted) << c.what;
        EXPECT_TRUE(fitted.cut) << c.what;
        EXPECT_EQ(fitted.fontSize, 20) << c.what;
    }
}

TEST(TextFit, ShrinkTakesTheLargestSizeThatFitsThenCutsAtTheLeast) {
    // Eight letters at size 15 are 8 x 15 / 2 = 60 pixels, just the width; at 16 they would be 64.
    // In the wrapped case 16 still gives two lines, but 32 pixels of height against 30. With half
    // a pixel per unit, size 14 is 7 pixels and 28 wide, where 8 pixels would need 32. At the
    // least size, 10, twelve clusters fit: eleven letters and the ellipsis.
    const struct {
        const char* what;
        const char* text;
        bool wrap;
        int width, height;
        float pixelsPerUnit;
        std::int32_t fontSize;
        int pixelSize;
        const char* fitted;
    } cases[] = {
        {"one line", "abcdefgh", false, 60, 20, 1, 15, 15, "abcdefgh"},
        {"wrapped, height counts", "一二三四五六七八", true, 40, 30, 1, 15, 15,
         "一二三四五\n六七八"},
        {"half a pixel per unit", "abcdefgh", false, 30, 20, 0.5f, 14, 7, "abcdefgh"},
        {"too long at the least size", "abcdefghijklmnopqrstuvwxyz", false, 60, 20, 1, 10, 10,
         "abcdefghijk…"},
    };
    for (const auto& c : cases) {
        HalfEm measure;
        auto request = Request(TextOverflow::Shrink, c.wrap, c.width, c.height);
        request.pixelsPerUnit = c.pixelsPerUnit;
        const engine::FittedText fitted = engine::FitText(c.text, request, measure);
        EXPECT_EQ(fitted.text, c.fitted) << c.what;
        EXPECT_EQ(fitted.fontSize, c.fontSize) << c.what;
        EXPECT_EQ(fitted.pixelSize, c.pixelSize) << c.what;
    }
}

TEST(TextFit, TextThatFitsAndVisibleTextAreLeftAsTheyAre) {
    for (const TextOverflow overflow :
         {TextOverflow::Visible, TextOverflow::Ellipsis, TextOverflow::Shrink}) {
        for (const bool wrap : {false, true}) {
            // Gives each pair of overflow and wrap a number of its own, from which a failure can
            // be traced.
            SCOPED_TRACE(static_cast<int>(overflow) * 2 + (wrap ? 1 : 0));
            HalfEm measure;
            // Three clusters take 30 of the 100 pixels. The height of 5 is less than one line, yet
            // a single line that fits the width is neither shrunk nor cut.
            const auto fitted =
                engine::FitText("小明🐉\uFE0F", Request(overflow, wrap, 100, 5), measure);
            EXPECT_EQ(fitted.text, "小明🐉\uFE0F");
            EXPECT_EQ(fitted.fontSize, 20);
            EXPECT_EQ(fitted.pixelSize, 20);
            EXPECT_FALSE(fitted.cut);
            if (!wrap) {
                // A width of 0 means no limit here, so even Ellipsis and Shrink leave the text
                // alone.
                const auto unbounded =
                    engine::FitText("abcdefghij", Request(overflow, wrap, 0, 0), measure);
                EXPECT_EQ(unbounded.text, "abcdefghij") << "no width to fit to";
                EXPECT_EQ(unbounded.fontSize, 20);
            }
        }
    }
    // Visible text that does not fit: unchanged, wrapped at the width when wrapping.
    HalfEm measure;
    EXPECT_EQ(
        engine::FitText("abcdefghij", Request(TextOverflow::Visible, false, 30, 5), measure).text,
        "abcdefghij");
    EXPECT_EQ(
        engine::FitText("一二三四五六", Request(TextOverflow::Visible, true, 30, 5), measure).text,
        "一二三\n四五六");
}

TEST(TextFit, ACutNeverSplitsASequenceOrACluster) {
    // Twelve clusters, among them a family joined from three emoji, a letter with a combining
    // accent and a four-byte ideograph. At 10 pixels each they need 120, so the widths tried run
    // from too narrow for anything to room for all.
    const std::string text = "🐉\uFE0F小明🐲\uFE0F👨\u200D👩\u200D👧e\u0301𠮷野家abc";
    for (int width = 1; width <= 150; ++width) {
        HalfEm measure;
        const auto fitted =
            engine::FitText(text, Request(TextOverflow::Ellipsis, false, width, 20), measure);
        ASSERT_TRUE(engine::IsValidUtf8(fitted.text)) << width;
        std::string kept = fitted.text;
        if (fitted.cut) {
            ASSERT_TRUE(kept.ends_with(engine::kEllipsis)) << width;
            kept.resize(kept.size() - engine::kEllipsis.size());
        }
        ASSERT_TRUE(text.starts_with(kept)) << width;
        // The cut falls where a cluster ends.
        std::size_t at = 0;
        while (at < kept.size()) {
            // Walks the clusters of the full text, not of the kept part: had the cut fallen inside
            // one, this would step past the end of kept and the comparison below would fail.
            at = engine::ClusterEnd(text, at);
        }
        EXPECT_EQ(at, kept.size()) << width << ": " << fitted.text;
        // Below 10 pixels the ellipsis alone is wider than the limit and is still returned, hence
        // the floor of 10.
        EXPECT_LE(measure.LineWidth(fitted.text, 20), std::max(width, 10)) << width;
    }
}

}  // namespace
