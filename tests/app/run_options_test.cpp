/*
 * Feeds command lines, settings-file text, durations and network plans to the run-option parsers,
 * and checks both the values that come out and the wording of the errors. ParseFlags judges each
 * flag by itself, and CheckCombination then judges the parsed flags together, so a bad value fails
 * in the first and a bad pairing only in the second. Options read from a settings file become the
 * base that the flags are laid over. A parser's result holds either a value or an error text,
 * which is why the tests assert the value before they look inside it.
 */
#include "app/run_options.h"

#include <gtest/gtest.h>

namespace {

// The base holds the settings in force before the first flag is read. Left out, it gives the
// program's own defaults; the settings-file test passes the file's options here.
app::ParsedOptions Flags(std::vector<std::string> arguments, app::RunOptions base = {}) {
    return app::ParseFlags(arguments, std::move(base));
}

}  // namespace

// This line mixes flags that CheckCombination refuses, such as --run-for with --autoplay. That is
// fine here, because ParseFlags alone does not look at how flags go together.
TEST(RunOptions, FlagsSetEverySetting) {
    // clang-format off
    const std::vector<std::string> arguments = {
        "--server", "https://game.example/", "--headless", "--host", "auto", "--fps", "30",
        "--data-dir", "/tmp/d", "--bootstrap-key", "0123456789abcdef", "--screenshot", "s.png",
        "--run-for", "2m", "--dev", "--autoplay", "1.5h", "--speed", "120", "--screenshots",
        "shots", "--seed", "4294967295", "--failed-ads", "0.5"};
    // clang-format on
    const auto parsed = Flags(arguments);
    // ASSERT stops the test here, since the next line dereferences the optional.
    ASSERT_TRUE(parsed.options) << parsed.error;
    const app::RunOptions& o = *parsed.options;
    EXPECT_EQ(o.server, "https://game.example/");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.host, app::HostKind::Automatic);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.bootstrapKey, "0123456789abcdef");
    EXPECT_EQ(o.screenshot, "s.png");
    // Durations are stored in seconds: 2m is 2 * 60 = 120, and 1.5h below is 1.5 * 3600 = 5400.
    EXPECT_EQ(o.runFor, 120);
    EXPECT_TRUE(o.dev);
    EXPECT_EQ(o.autoplay, 5400);
    EXPECT_EQ(o.speed, 120);
    EXPECT_EQ(o.screenshots, "shots");
    // The largest seed that fits 32 bits, 2^32 - 1. One more, 4294967296, is refused in the test
    // of wrong values.
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.failedAds, 0.5);
}

TEST(RunOptions, AutoplayDefaultsAreFullSpeedWithAShareOfFailedAds) {
    const auto parsed = Flags({"--autoplay", "90s"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->autoplay, 90);
    // An unset speed is not the same as 1: it leaves the choice to AutoplaySpeed, which decides by
    // window and server.
    EXPECT_FALSE(parsed.options->speed);
    EXPECT_EQ(parsed.options->seed, 1u);
    EXPECT_EQ(parsed.options->failedAds, 0.2);
    EXPECT_FALSE(Flags({}).options->autoplay);
}

TEST(RunOptions, TheAutoplaysSettingsNeedTheAutoplay) {
    const struct {
        std::vector<std::string> arguments;
        // The start of the expected message; empty when the combination is allowed.
        const char* error;
    } cases[] = {
        {{"--speed", "4"}, "--speed works with --autoplay only"},
        {{"--screenshots", "d"}, "--screenshots works with --autoplay only"},
        {{"--speed", "4", "--autoplay", "1m"}, ""},
        {{"--seed", "3", "--failed-ads", "0"}, ""},
        {{"--autoplay", "1m", "--run-for", "2m"}, "--run-for does not go with --autoplay"},
        {{"--autoplay", "1m", "--screenshot", "a.png"}, "--screenshot does not go"},
        {{"--autoplay", "1m", "--host", "desktop"}, "--host desktop does not go"},
        {{"--autoplay", "1m", "--host", "auto", "--screenshots", "d"}, ""},
        {{"--explore"}, "--explore works with --autoplay only"},
        {{"--autoplay", "1m", "--explore", "--seed", "7"}, ""},
        {{"--autoplay", "1m", "--explore", "--server", "http://127.0.0.1:1/"},
         "--explore puts its faults in front of the built-in server"},
        {{"--avatar-bombs"}, "--avatar-bombs works with --autoplay only"},
        {{"--autoplay", "1m", "--avatar-bombs"}, ""},
        {{"--autoplay", "1m", "--avatar-bombs", "--server", "http://127.0.0.1:1/"},
         "--avatar-bombs replaces the built-in server's avatars"},
        {{"--network", "latency=100"}, "--network works with --autoplay only"},
        {{"--autoplay", "1m", "--network", "latency=100", "--explore"}, ""},
        {{"--autoplay", "1m", "--network", "latency=100", "--server", "http://127.0.0.1:1/"},
         "--network goes in front of the built-in server"},
        {{"--window", "--headless"}, "--window and --headless do not go together"},
        {{"--window"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        const auto parsed = Flags(c.arguments);
        // Each value is valid by itself, so parsing must succeed; otherwise the case would never
        // reach the combination check.
        ASSERT_TRUE(parsed.options) << parsed.error;
        const std::string error = app::CheckCombination(*parsed.options);
        // The empty case needs its own exact comparison, because an empty prefix matches the start
        // of any message and would let an unexpected error pass.
        if (*c.error == '\0') {
            EXPECT_EQ(error, "");
        } else {
            // With position 0, rfind can match only at the very start, so this is a "starts with"
            // test. The rest of the message may change freely.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
}

TEST(RunOptions, WrongFlagsAndValuesAreClearErrors) {
    const struct {
        std::vector<std::string> arguments;
        // A part of the expected message, looked for anywhere in it, so a case can quote just the
        // accepted range, such as "1 to 240".
        const char* error;
    } cases[] = {
        {{"--volume"}, "unknown option \"--volume\""},
        {{"--speed"}, "--speed needs a value"},
        {{"--server"}, "--server needs a value"},
        {{"--server", "ftp://x"}, "http:// or https://"},
        {{"--server", "http://"}, "http:// or https://"},
        {{"--host", "phone"}, "desktop or auto"},
        {{"--fps", "0"}, "1 to 240"},
        {{"--fps", "60x"}, "1 to 240"},
        {{"--bootstrap-key", "short"}, "16, 24 or 32"},
        {{"--run-for", "-5s"}, "like 90s"},
        {{"--autoplay", "0s"}, "--autoplay is a duration"},
        {{"--autoplay", "soon"}, "--autoplay is a duration"},
        {{"--speed", "0"}, "above 0"},
        {{"--speed", "-2"}, "above 0"},
        {{"--speed", "fast"}, "above 0"},
        {{"--speed", "inf"}, "above 0"},
        {{"--screenshots", ""}, "needs a folder"},
        {{"--seed", "-1"}, "--seed is a whole number"},
        {{"--seed", "4294967296"}, "--seed is a whole number"},
        {{"--failed-ads", "1.5"}, "0 to 1"},
        {{"--failed-ads", "half"}, "0 to 1"},
    };
    for (const auto& c : cases) {
        const auto parsed = Flags(c.arguments);
        // The failure message uses front(), so every case in the table needs at least one
        // argument.
        EXPECT_FALSE(parsed.options) << c.arguments.front();
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
}

TEST(RunOptions, DurationsReadSecondsMinutesAndHours) {
    const struct {
        const char* text;
        // No value means the text is refused. A bare number counts as seconds, so "45" gives 45;
        // zero, a missing number, an unknown unit and a not-a-number are all refused.
        std::optional<double> seconds;
    } cases[] = {{"90s", 90}, {"30m", 1800}, {"2h", 7200}, {"45", 45}, {"1.5h", 5400},
                 {"", {}},    {"h", {}},     {"0s", {}},   {"3d", {}}, {"nans", {}}};
    for (const auto& c : cases) {
        // Exact comparison of doubles holds for these cases, since 1.5 and its product 5400 have
        // no rounding error.
        EXPECT_EQ(app::ParseDuration(c.text), c.seconds) << c.text;
    }
}

TEST(RunOptions, TheSettingsFileGivesDefaultsThatFlagsOverride) {
    // The text covers a comment, a blank line, and the equals sign both with and without spaces
    // around it.
    const auto file = app::ParseSettingsFile(
        "# my machine\n\nserver = http://127.0.0.1:9000/\nfps=30\nheadless = true\n");
    ASSERT_TRUE(file.options) << file.error;
    // The file sets fps to 30 and the flag sets it to 20, so 20 must win, while the server and
    // headless, which no flag names, must come through from the file.
    const auto parsed = Flags({"--fps", "20"}, *file.options);
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->server, "http://127.0.0.1:9000/");
    EXPECT_EQ(parsed.options->fps, 20);
    EXPECT_TRUE(parsed.options->headless);

    // The first line is good, so the error has to carry the number of the second one.
    const auto bad = app::ParseSettingsFile("fps = 30\nvolume = 3\n");
    EXPECT_FALSE(bad.options);
    EXPECT_EQ(bad.error, "settings.txt line 2: unknown option \"volume\"");
    EXPECT_FALSE(app::ParseSettingsFile("just words\n").options);
}

TEST(RunOptions, TheAutoplaysSpeedIsFullHeadlessOneInAWindowAndOnAnotherServerUnlessGiven) {
    const struct {
        std::vector<std::string> arguments;
        bool windowed;
        // No value stands for full speed, with no pacing against real time.
        std::optional<double> speed;
        const char* note;
    } cases[] = {
        {{"--autoplay", "1m"}, false, std::nullopt, ""},
        {{"--autoplay", "1m"}, true, 1, ""},
        {{"--autoplay", "1m", "--speed", "50"}, false, 50, ""},
        {{"--autoplay", "1m", "--speed", "50"}, true, 50, ""},
        {{"--autoplay", "1m", "--speed", "0.5"}, false, 0.5, ""},
        {{"--autoplay", "1m", "--server", "http://h/"}, false, 1, ""},
        {{"--autoplay", "1m", "--server", "http://h/", "--speed", "1"}, false, 1, ""},
        {{"--autoplay", "1m", "--server", "http://h/", "--speed", "8"},
         true,
         8,
         "--speed 8 with http://h/: that server's clock must run at 8 times real time too, or "
         "the game runs ahead of it"},
    };
    for (const auto& c : cases) {
        const auto parsed = Flags(c.arguments);
        ASSERT_TRUE(parsed.options) << parsed.error;
        // A leftover text shows whether AutoplaySpeed clears the note when it has nothing to say.
        // If it left the string alone, every case that expects an empty note would fail.
        std::string note = "stale";
        EXPECT_EQ(app::AutoplaySpeed(*parsed.options, c.windowed, note), c.speed)
            << c.arguments.back() << (c.windowed ? " in a window" : "");
        EXPECT_EQ(note, c.note);
    }
}

TEST(RunOptions, TheNetworkFlagReadsConditionsCutsStallsAndOutages) {
    using app::CallMatch;
    using app::CutPoint;
    // A good case is checked by writing the parsed plan out again in its normal form. There
    // durations are in seconds (1m@5m becomes 60s@300s), a missing share shows as 1, a missing
    // call list as all, a zero jitter disappears, and levelup+collect comes back as
    // collect+levelup.
    const struct {
        const char* text;
        const char* error;  // the start of the message; empty: parses to `described`
        const char* described;
    } cases[] = {
        {"latency=400,jitter=300", "", "latency=400,jitter=300"},
        {"latency=400ms, jitter=0", "", "latency=400"},
        {"bandwidth=64k", "", "bandwidth=64k"},
        {"bandwidth=2m", "", "bandwidth=2m"},
        {"bandwidth=1500", "", "bandwidth=1500"},
        {"cut=after:value,share=0.5", "", "cut=after:value,share=0.5"},
        {"cut=before", "", "cut=before:all,share=1"},
        {"cut=mid:levelup+collect,share=0", "", "cut=mid:collect+levelup,share=0"},
        {"cut=after:all,cut=before:login,share=0.25", "",
         "cut=after:all,share=1,cut=before:login,share=0.25"},
        {"stall=3000:levelup", "", "stall=3000:levelup,share=1"},
        {"stall=200,share=0.1", "", "stall=200:all,share=0.1"},
        {"outage=60s@0", "", "outage=60s@0s"},
        {"outage=1m@5m,outage=10@2h", "", "outage=60s@300s,outage=10s@7200s"},
        {"latency=400,jitter=300,bandwidth=64k,cut=after:value,share=0.5,outage=60s@0", "",
         "latency=400,jitter=300,bandwidth=64k,cut=after:value,share=0.5,outage=60s@0s"},
        {"", "needs items", ""},
        {"latency", "\"latency\" is not name=value", ""},
        {"latency=-1", "latency is milliseconds", ""},
        {"jitter=fast", "jitter is milliseconds", ""},
        {"bandwidth=0", "bandwidth is bytes per second", ""},
        {"bandwidth=64q", "bandwidth is bytes per second", ""},
        {"cut=sideways", "a cut is before, after or mid", ""},
        {"cut=after:nosuchcall", "cut: \"nosuchcall\" is not an API id", ""},
        {"cut=after:levelup+", "cut: \"\" is not an API id", ""},
        {"share=0.5", "share follows the cut or stall", ""},
        {"cut=after,share=2", "share is from 0 to 1", ""},
        {"stall=0", "a stall is milliseconds above 0", ""},
        {"outage=60s", "an outage is DURATION@START", ""},
        {"outage=0@0", "an outage is DURATION@START", ""},
        {"outage=1m@soon", "an outage is DURATION@START", ""},
        {"speed=3", "unknown item \"speed\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const app::ParsedNetwork parsed = app::ParseNetworkPlan(c.text);
        // A refused text must give no plan at all, even when its earlier items were good, as in
        // "cut=after,share=2".
        if (*c.error != '\0') {
            EXPECT_FALSE(parsed.plan);
            EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
            continue;
        }
        ASSERT_TRUE(parsed.plan) << parsed.error;
        EXPECT_EQ(app::DescribeNetwork(*parsed.plan), c.described);
    }

    // The flag and the settings file give the same plan; a bad one names the flag.
    const auto flagged = Flags({"--autoplay", "1m", "--network", "cut=after:value,share=0.5"});
    // Both levels are checked, as the network plan is itself optional inside the options.
    ASSERT_TRUE(flagged.options && flagged.options->network) << flagged.error;
    // at() throws on an empty list, so a lost cut shows up as a test failure and not as a read
    // past the end.
    const app::CutRule& cut = flagged.options->network->conditions.cuts.at(0);
    EXPECT_EQ(cut.point, CutPoint::After);
    // The word "value" selects a kind of call and is not looked up as an API id, unlike "levelup".
    EXPECT_EQ(cut.calls.kind, CallMatch::Kind::ChangesValue);
    EXPECT_EQ(cut.share, 0.5);
    // The value has equals signs of its own, so only the first one on the line may divide the name
    // from the value.
    const auto filed = app::ParseSettingsFile("network = latency=250,jitter=50\n");
    ASSERT_TRUE(filed.options && filed.options->network) << filed.error;
    EXPECT_EQ(filed.options->network->conditions.latencyMs, 250);
    EXPECT_EQ(filed.options->network->conditions.jitterMs, 50);
    // The flag's name goes in front of the plan parser's message, so the player sees which option
    // to correct.
    EXPECT_EQ(Flags({"--network", "latency=x"}).error.rfind("--network: latency", 0), 0u);
}
