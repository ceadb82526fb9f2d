/*
 * Checks how UTF-8 text is split into the units a reader sees as one character, and how single
 * code points are decoded and classed as invisible. The helper walks a string from one cluster end
 * to the next, so the table compares whole splits and no byte of the input goes missing unnoticed.
 * Invalid bytes must come through as clusters of their own.
 */
#include "engine/text/clusters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Clusters(std::string_view text) {
    std::vector<std::string> clusters;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = engine::ClusterEnd(text, at);
        // An end past the start is what moves the loop forward. For the cut sequence E5 B0 the
        // ends come one byte apart.
        EXPECT_GT(end, at);
        clusters.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return clusters;
}

TEST(Clusters, KeepWhatLeansOnACharacterWithIt) {
    using List = std::vector<std::string>;
    const struct {
        const char* what;
        std::string text;
        List clusters;
    } cases[] = {
        {"plain letters", "ab", {"a", "b"}},
        {"Chinese characters", "小明", {"小", "明"}},
        {"an emoji and its selector", "🐉\uFE0F小", {"🐉\uFE0F", "小"}},
        {"text presentation", "☺\uFE0E!", {"☺\uFE0E", "!"}},
        {"a combining accent", "e\u0301x", {"e\u0301", "x"}},
        {"a skin tone", "👍🏻👍", {"👍🏻", "👍"}},
        {"a keycap", "1\uFE0F\u20E3a", {"1\uFE0F\u20E3", "a"}},
        {"people joined", "👨\u200D👩\u200D👧!", {"👨\u200D👩\u200D👧", "!"}},
        {"two flags", "🇨🇳🇯🇵", {"🇨🇳", "🇯🇵"}},
        {"a line break stays alone", "a\n\u0301", {"a", "\n", "\u0301"}},
        {"a joiner at the end", "a\u200D", {"a\u200D"}},
        {"a rare character", "𠮷野家", {"𠮷", "野", "家"}},
        {"a stray byte",
         std::string("a\xFF"
                     "b"),
         {"a", "\xFF", "b"}},
        {"a cut sequence", std::string("a\xE5\xB0"), {"a", "\xE5", "\xB0"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Clusters(c.text), c.clusters) << c.what;
    }
}

TEST(Clusters, DecodeCodePointsAndFlagInvisibleOnes) {
    std::size_t length = 0;
    EXPECT_EQ(engine::DecodeUtf8At("𠮷", 0, length), U'\U00020BB7');
    EXPECT_EQ(length, 4u);
    // Offsets are in bytes: 1 skips the single-byte a, and the character found there is three
    // bytes long.
    EXPECT_EQ(engine::DecodeUtf8At("a小", 1, length), U'小');
    EXPECT_EQ(length, 3u);
    // A lead byte with nothing after it gives U+FFFD and length 1, so a caller that adds the
    // length still moves on.
    EXPECT_EQ(engine::DecodeUtf8At("\xE5", 0, length), U'\uFFFD');
    EXPECT_EQ(length, 1u);
    for (const char32_t c : {U'\uFE0F', U'\u200D', U'\u200B', U'\uFEFF', U'\t', U'\u00AD'}) {
        EXPECT_TRUE(engine::IsInvisible(c)) << static_cast<unsigned>(c);
    }
    for (const char32_t c : {U'a', U' ', U'小', U'\U0001F409', U'\u2026'}) {
        EXPECT_FALSE(engine::IsInvisible(c)) << static_cast<unsigned>(c);
    }
}

}  // namespace
