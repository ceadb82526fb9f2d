#include "app/run_options.h"

#include <gtest/gtest.h>

namespace {

app::ParsedOptions Flags(std::vector<std::string> arguments, app::RunOptions base = {}) {
    return app::ParseFlags(arguments, std::move(base));
}

}  // namespace

TEST(RunOptions, FlagsSetEverySetting) {
    const auto parsed =
        Flags({"--server", "https://game.example/", "--headless", "--host", "auto", "--fps", "30",
               "--data-dir", "/tmp/d", "--bootstrap-key", "0123456789abcdef", "--screenshot",
               "s.png", "--run-for", "2m", "--dev"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const app::RunOptions& o = *parsed.options;
    EXPECT_EQ(o.server, "https://game.example/");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.host, app::HostKind::Automatic);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.bootstrapKey, "0123456789abcdef");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.runFor, 120);
    EXPECT_TRUE(o.dev);
}

TEST(RunOptions, WrongFlagsAndValuesAreClearErrors) {
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"--speed"}, "unknown option \"--speed\""},
        {{"--server"}, "--server needs a value"},
        {{"--server", "ftp://x"}, "http:// or https://"},
        {{"--server", "http://"}, "http:// or https://"},
        {{"--host", "phone"}, "desktop or auto"},
        {{"--fps", "0"}, "1 to 240"},
        {{"--fps", "60x"}, "1 to 240"},
        {{"--bootstrap-key", "short"}, "16, 24 or 32"},
        {{"--run-for", "-5s"}, "like 90s"},
    };
    for (const auto& c : cases) {
        const auto parsed = Flags(c.arguments);
        EXPECT_FALSE(parsed.options) << c.arguments.front();
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
}

TEST(RunOptions, DurationsReadSecondsMinutesAndHours) {
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {{"90s", 90}, {"30m", 1800}, {"2h", 7200}, {"45", 45}, {"1.5h", 5400},
                 {"", {}},    {"h", {}},     {"0s", {}},   {"3d", {}}, {"nans", {}}};
    for (const auto& c : cases) {
        EXPECT_EQ(app::ParseDuration(c.text), c.seconds) << c.text;
    }
}

TEST(RunOptions, TheSettingsFileGivesDefaultsThatFlagsOverride) {
    const auto file = app::ParseSettingsFile(
        "# my machine\n\nserver = http://127.0.0.1:9000/\nfps=30\nheadless = true\n");
    ASSERT_TRUE(file.options) << file.error;
    const auto parsed = Flags({"--fps", "20"}, *file.options);
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->server, "http://127.0.0.1:9000/");
    EXPECT_EQ(parsed.options->fps, 20);
    EXPECT_TRUE(parsed.options->headless);

    const auto bad = app::ParseSettingsFile("fps = 30\nvolume = 3\n");
    EXPECT_FALSE(bad.options);
    EXPECT_EQ(bad.error, "settings.txt line 2: unknown option \"volume\"");
    EXPECT_FALSE(app::ParseSettingsFile("just words\n").options);
}
