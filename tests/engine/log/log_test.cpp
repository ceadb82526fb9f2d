#include "engine/log/log.h"

#include <gtest/gtest.h>

TEST(Log, EveryMessageIsOneLineInEverySink) {
    engine::Log log;
    auto& first = log.AddSink<engine::CaptureLogSink>();
    auto& second = log.AddSink<engine::CaptureLogSink>();
    log.Info("fine");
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
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "[warning] worth knowing\n[error] went wrong\n");
}
