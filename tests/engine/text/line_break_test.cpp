#include "engine/text/line_break.h"

#include <gtest/gtest.h>

#include "engine/text/utf8.h"

namespace {

// Every code point is 10 wide.
int Measure(std::string_view piece) {
    return static_cast<int>(engine::CountCodePoints(piece)) * 10;
}

}  // namespace

TEST(LineBreak, SetsChineseTextByItsRules) {
    const struct {
        const char* text;
        int width;
        const char* lines;
    } cases[] = {
        {"一二三四五六", 30, "一二三\n四五六"},
        {"一二三。四五", 30, "一二三。\n四五"},       // a closing mark hangs
        {"一二三，。四", 30, "一二三，。\n四"},       // so do several
        {"一二《三四》", 30, "一二\n《三四》"},       // an opening mark moves down
        {"领取 gold 金币", 60, "领取\ngold 金\n币"},  // a word stays whole, the space goes
        {"abcdefgh", 30, "abcdefgh"},                 // a word wider than the line overhangs
        {"一二\n三四五六", 30, "一二\n三四五\n六"},   // given breaks stay
        {"一二三四", 0, "一二三四"},                  // no width, no breaking
        {"", 30, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::BreakLines(c.text, c.width, Measure), c.lines) << c.text;
    }
}

TEST(LineBreak, NeverPartsACharacterFromWhatLeansOnIt) {
    // Each code point is 10 wide, so a selector or a mark alone would fit where its character
    // does not.
    const struct {
        const char* text;
        int width;
        const char* lines;
    } cases[] = {
        {"小明🐉\uFE0F", 30, "小明\n🐉\uFE0F"},  // the selector goes down with it
        {"一二三🐉\uFE0F四", 30, "一二三\n🐉\uFE0F四"},
        {"一二👨\u200D👩\u200D👧", 30, "一二\n👨\u200D👩\u200D👧"},  // joined people stay one
        {"cafe\u0301 bar", 40, "cafe\u0301\nbar"},             // a mark inside a word
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::BreakLines(c.text, c.width, Measure), c.lines) << c.text;
    }
}
