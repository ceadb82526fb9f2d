/*
 * Checks what log sinks receive: line breaks escaped, overlong text cut with its length noted, and
 * levels below a sink's minimum dropped. Each test builds its own Log, adds sinks and then
 * inspects the entries they captured or the text sent to standard error. Cutting is tested on
 * Clipped directly and through a whole message.
 */
#include "engine/log/log.h"

#include <gtest/gtest.h>

TEST(Log, EveryMessageIsOneLineInEverySink) {
    engine::Log log;
    auto& first = log.AddSink<engine::CaptureLogSink>();
    auto& second = log.AddSink<engine::CaptureLogSink>();
    log.Info("fine");
    // This text imitates a second entry. Both breaks must come out as a backslash and a letter,
    // leaving one entry for each call.
    log.Error("forged\n[error] second line\r");
    EXPECT_EQ(first.Count(engine::LogLevel::Info, "fine"), 1);
    EXPECT_EQ(second.Count(engine::LogLevel::Error, "forged\\n[error] second line\\r"), 1);
    EXPECT_EQ(first.Entries().size(), 2u);
}

TEST(Log, TheStandardErrorSinkWritesFromItsMinimumLevelUp) {
    engine::Log log;
    log.AddSink<engine::StderrLogSink>(engine::LogLevel::Warning);
    ::testing::internal::CaptureStderr();
    log.Info("chatter");
    log.Warning("worth knowing");
    log.Error("went wrong");
    // This also ends the capture, so it must follow the last log call.
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "[warning] worth knowing\n[error] went wrong\n");
}

// The limit counts the bytes kept from the text; the ellipsis and length come on top. With a limit
// of 4 the second character would end at byte 6, so the cut falls back to 3. With 2 not even the
// first fits.
TEST(Log, ClippedCutsALongValueBetweenCharactersAndShowsItsLength) {
    const struct {
        std::string text;
        std::size_t max;
        std::string clipped;
    } cases[] = {
        {"abc", 3, "abc"},
        {"", 0, ""},
        {"abcd", 3, "abc\u2026(4 bytes)"},
        {"abcd", 0, "\u2026(4 bytes)"},
        // Each of these characters is three bytes: a cut never splits one.
        {"\u670d\u52a1\u5668", 4, "\u670d\u2026(9 bytes)"},
        {"\u670d\u52a1\u5668", 6, "\u670d\u52a1\u2026(9 bytes)"},
        {"\u670d\u52a1\u5668", 2, "\u2026(9 bytes)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::Clipped(c.text, c.max), c.clipped) << c.text << " at " << c.max;
    }
}

TEST(Log, AHugeMessageIsCutWithItsLengthShown) {
    engine::Log log;
    auto& captured = log.AddSink<engine::CaptureLogSink>();
    const std::string address = "http://" + std::string(3 * 1024 * 1024 - 7, 'a');
    log.Error("call to " + address + " failed");
    ASSERT_EQ(captured.Entries().size(), 1u);
    const std::string& line = captured.Entries()[0].text;
    // The 32 spare bytes leave room for the ellipsis and the length.
    EXPECT_LE(line.size(), engine::kMaxLogMessageBytes + 32);
    EXPECT_TRUE(line.starts_with("call to http://aaa")) << line.substr(0, 40);
    EXPECT_TRUE(line.ends_with("a\u2026(3145743 bytes)")) << line.substr(line.size() - 40);

    // A message just at the cap is kept whole, line breaks still written as two characters.
    const std::string full = std::string(engine::kMaxLogMessageBytes - 1, 'b') + "\n";
    log.Info(full);
    // The stored line is one byte over the cap, because the cap applies before the line break
    // becomes two characters.
    EXPECT_EQ(captured.Entries()[1].text, full.substr(0, full.size() - 1) + "\\n");
}
