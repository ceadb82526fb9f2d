/*
 * Turns command line flags and the lines of settings.txt into RunOptions. Both parsers take a base
 * set of options, hand name and value pairs to one shared setter and return either the finished
 * copy or an error text, so passing the file's result as the base for the flags lets the flags
 * win. Single values are checked as they are set; clashes between options are left to
 * CheckCombination, which neither parser calls. Network conditions have a small language of their
 * own, parsed into a plan of conditions and timed outages.
 */
#include "app/run_options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "engine/platform/regular_file.h"
#include "wire/api_calls.h"

namespace app {

// An option lives in three places that must agree: this text, the chain of names in Apply and the
// table in ParseFlags. A name known to Apply but absent from the table works in settings.txt and
// is refused as a flag.
const char* const kUsage =
    "usage: idletower [options]\n"
    "  --server URL          play on this game server (http or https); default: a reference\n"
    "                        server started inside the game on 127.0.0.1\n"
    "  --headless            no window, no sound (also when there is no display)\n"
    "  --window              a window even when no display is seen (with SDL_VIDEODRIVER=dummy\n"
    "                        or offscreen, say)\n"
    "  --host desktop|auto   who answers ads and the WeChat login: on-screen dialogs, or\n"
    "                        automatically (default: desktop in a window, auto headless)\n"
    "  --fps N               frames per second, 1 to 240 (default 60)\n"
    "  --data-dir DIR        where the game keeps its data (default: $XDG_DATA_HOME/idletower)\n"
    "  --assets DIR          where the game reads its assets (default: the build's)\n"
    "  --bootstrap-key KEY   the key of the first handshake (16, 24 or 32 characters)\n"
    "  --screenshot FILE     write the last frame to FILE (PNG) when the run ends\n"
    "  --run-for DURATION    end the run after this much game time, like 90s, 30m or 2h\n"
    "  --autoplay DURATION   the game plays itself for this much game time, then prints a\n"
    "                        summary; headless unless there is a window\n"
    "  --speed X             autoplay: game time runs at most X times real time (default:\n"
    "                        as fast as it can headless, 1 in a window and with --server; with\n"
    "                        --server only when that server's clock runs at X too, like\n"
    "                        idletower-server --clock-speed X)\n"
    "  --screenshots DIR     autoplay: a PNG of every screen and dialog it reaches, into DIR\n"
    "  --seed N              autoplay: the seed of its choices and of its failed ads (default 1)\n"
    "  --failed-ads SHARE    autoplay: the share of ads that fail, 0 to 1 (default 0.2)\n"
    "  --explore             autoplay: play like an impatient player on a bad network (back\n"
    "                        key, taps while calls are out, calls held, delayed, dropped,\n"
    "                        repeated and reordered, server restarts) and check the game after\n"
    "                        every step; the run fails on any breach (built-in server only)\n"
    "  --avatar-bombs        autoplay: every avatar the built-in server sends is a PNG of\n"
    "                        20,000 x 20,000 pixels (a fault layer in front of that server)\n"
    "  --network CONDITIONS  autoplay: a phone's network in front of the built-in server,\n"
    "                        CONDITIONS like "
    "latency=400,jitter=300,bandwidth=64k,cut=after:value,\n"
    "                        share=0.5,stall=3000:levelup,outage=60s@5m; latency and jitter in\n"
    "                        ms each way, bandwidth in bytes/s (k, m: 1024, 1048576), cut at\n"
    "                        before|after|mid of all|value (calls that change value)|ids+joined,\n"
    "                        share of the cut or stall before it, outage DURATION@START of game\n"
    "                        time\n"
    "  --dev                 development run\n"
    "  --help                this text\n"
    "Every option but --help can also be a line \"name = value\" of settings.txt in the data\n"
    "folder (\"headless = true\"); flags win over the file.\n";

namespace {

// The whole text has to be the number: "60x" stops at the x and is refused, and so are a leading
// '+' or blank. `out` may already be written when this returns false, so callers must not use it
// then.
bool ParseInt(const std::string& text, int& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Spelling is exact and lower case, so "True" is refused; `out` stays as it was on failure.
bool ParseBool(const std::string& text, bool& out) {
    if (text == "true" || text == "1" || text == "yes") {
        out = true;
        return true;
    }
    if (text == "false" || text == "0" || text == "no") {
        out = false;
        return true;
    }
    return false;
}

// from_chars also reads "inf" and "nan" as doubles. The finite check keeps them out, which matters
// because range tests like share < 0 || share > 1 are both false for a NaN.
bool ParseNumber(const std::string& text, double& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() &&
           std::isfinite(out);
}

// The sizes 7 and 8 are the lengths of the two prefixes, so at least one character must follow the
// scheme. The rest of the address is not looked at here.
bool IsServerUrl(const std::string& url) {
    return (url.rfind("http://", 0) == 0 && url.size() > 7) ||
           (url.rfind("https://", 0) == 0 && url.size() > 8);
}

// Applies one setting; the error text, empty when it was fine.
std::string Apply(RunOptions& options, const std::string& name, const std::string& value) {
    // Names come without their dashes. A repeated setting replaces the earlier value, which is
    // what lets flags override the file. Some branches write into `options` before they find the
    // error, so a caller has to drop the options once this returns a text; both parsers do.
    if (name == "server") {
        if (!IsServerUrl(value)) {
            return "--server needs an http:// or https:// address, not \"" + value + "\"";
        }
        options.server = value;
    } else if (name == "host") {
        if (value == "desktop") {
            options.host = HostKind::Desktop;
        } else if (value == "auto") {
            options.host = HostKind::Automatic;
        } else {
            return "--host is desktop or auto, not \"" + value + "\"";
        }
    } else if (name == "fps") {
        if (!ParseInt(value, options.fps) || options.fps < 1 || options.fps > 240) {
            return "--fps is a whole number from 1 to 240, not \"" + value + "\"";
        }
    } else if (name == "data-dir") {
        options.dataDir = value;
    } else if (name == "assets") {
        options.assetsDir = value;
    } else if (name == "bootstrap-key") {
        // The length is counted in bytes, and the error text leaves the key itself out.
        if (value.size() != 16 && value.size() != 24 && value.size() != 32) {
            return "--bootstrap-key must be 16, 24 or 32 characters long";
        }
        options.bootstrapKey = value;
    } else if (name == "screenshot") {
        options.screenshot = value;
    } else if (name == "run-for") {
        // An unreadable duration leaves the field empty, which would look like an option not
        // given, so the error has to be returned at once.
        options.runFor = ParseDuration(value);
        if (!options.runFor) {
            return "--run-for is a duration like 90s, 30m or 2h, not \"" + value + "\"";
        }
    } else if (name == "autoplay") {
        options.autoplay = ParseDuration(value);
        if (!options.autoplay) {
            return "--autoplay is a duration like 90s, 30m or 2h, not \"" + value + "\"";
        }
    } else if (name == "speed") {
        double speed = 0;
        if (!ParseNumber(value, speed) || speed <= 0) {
            return "--speed is a number above 0, not \"" + value + "\"";
        }
        options.speed = speed;
    } else if (name == "screenshots") {
        if (value.empty()) {
            return "--screenshots needs a folder";
        }
        options.screenshots = value;
    } else if (name == "seed") {
        std::uint32_t seed = 0;
        // Reading straight into 32 unsigned bits makes from_chars refuse a minus sign and report
        // 4294967296 as out of range, so no separate range test is needed.
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
        if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
            return "--seed is a whole number from 0 to 4294967295, not \"" + value + "\"";
        }
        options.seed = seed;
    } else if (name == "failed-ads") {
        double share = 0;
        if (!ParseNumber(value, share) || share < 0 || share > 1) {
            return "--failed-ads is a share from 0 to 1, not \"" + value + "\"";
        }
        options.failedAds = share;
    } else if (name == "network") {
        // The plan is replaced as a whole: a network flag drops the conditions from settings.txt
        // instead of adding to them.
        ParsedNetwork parsed = ParseNetworkPlan(value);
        if (!parsed.plan) {
            return "--network: " + parsed.error;
        }
        options.network = std::move(parsed.plan);
    } else if (name == "dev" || name == "headless" || name == "window" || name == "explore" ||
               name == "avatar-bombs") {
        // The conditional below picks which field receives the flag. `window` is its last arm, so
        // a name added to the condition above without an arm of its own would set `window`.
        bool flag = false;
        if (!ParseBool(value, flag)) {
            return name + " is true or false, not \"" + value + "\"";
        }
        (name == "dev"            ? options.dev
         : name == "explore"      ? options.explore
         : name == "avatar-bombs" ? options.avatarBombs
         : name == "headless"     ? options.headless
                                  : options.window) = flag;
    } else {
        return "unknown option \"" + name + "\"";
    }
    return {};
}

// Milliseconds, with "ms" after them or not.
std::optional<int> ParseMilliseconds(std::string text) {
    // "400ms" and "400" both give 400. A bare "ms" leaves an empty text, which ParseInt refuses.
    // The ceiling is 3,600,000, one hour.
    if (text.ends_with("ms")) {
        text.resize(text.size() - 2);
    }
    int value = 0;
    if (!ParseInt(text, value) || value < 0 || value > 3600 * 1000) {
        return std::nullopt;
    }
    return value;
}

// Gives bytes per second: "64k" is 64 * 1024 = 65536. Zero is refused, so a plan goes without a
// cap by leaving the item out rather than by naming 0.
std::optional<std::int64_t> ParseBandwidth(std::string text) {
    std::int64_t scale = 1;
    if (!text.empty() && (text.back() == 'k' || text.back() == 'm')) {
        scale = text.back() == 'k' ? 1024 : 1024 * 1024;
        text.pop_back();
    }
    std::int64_t value = 0;
    // The limit is divided by the scale before the comparison, so the product cannot overflow:
    // with 'k' the number may reach 2^30, and times 1024 that is 2^40, the most this returns.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value <= 0 ||
        value > (std::int64_t{1} << 40) / scale) {
        return std::nullopt;
    }
    return value * scale;
}

// "all", "value" or API ids joined by '+'; the error, empty when fine.
std::string ParseCalls(const std::string& text, CallMatch& calls) {
    // The empty text is what a rule without a colon passes in, so "cut=after" means the same as
    // "cut=after:all".
    if (text.empty() || text == "all") {
        calls = {};
        return {};
    }
    if (text == "value") {
        calls = {CallMatch::Kind::ChangesValue, {}};
        return {};
    }
    calls = {CallMatch::Kind::Listed, {}};
    std::size_t start = 0;
    // With `<=` the piece after a trailing '+' is checked too, as an empty id. For "a+b" `start`
    // goes 0, 2, 4: the last piece ends at the text's size 3, and one past it ends the loop.
    while (start <= text.size()) {
        const std::size_t plus = std::min(text.find('+', start), text.size());
        const std::string id = text.substr(start, plus - start);
        if (!wire::api::IsApiId(id)) {
            return "\"" + id + "\" is not an API id (or all, or value)";
        }
        calls.ids.insert(id);
        start = plus + 1;
    }
    return {};
}

// ParseDuration refuses zero, but an outage may begin with the run, so a plain "0" is taken here
// first, as in "60s@0".
std::optional<double> ParseStart(const std::string& text) {
    double zero = 0;
    if (ParseNumber(text, zero) && zero == 0) {
        return 0.0;
    }
    return ParseDuration(text);
}

// The '\r' matters for settings files with Windows line ends, as getline leaves it on the line.
// Text of nothing but blanks gives an empty string.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

// Reads the items from left to right into a local plan and gives up at the first bad one, so the
// caller gets a complete plan or an error, never half a plan. A repeated latency, jitter or
// bandwidth replaces the earlier one, while cuts, stalls and outages add up.
ParsedNetwork ParseNetworkPlan(const std::string& text) {
    NetworkPlan plan;
    // What a share= applies to: the cut or the stall just before it.
    double* share = nullptr;
    const auto fail = [](std::string error) {
        return ParsedNetwork{std::nullopt, std::move(error)};
    };
    if (Trim(text).empty()) {
        return fail("needs items like latency=400,jitter=300");
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        // A trailing comma leaves one more, empty item, which the test for '=' below refuses.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = Trim(text.substr(start, comma - start));
        start = comma + 1;
        // Blanks are trimmed around the item but not around its '=', so "latency = 400" ends as an
        // unknown item.
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos) {
            return fail("\"" + item + "\" is not name=value");
        }
        const std::string name = item.substr(0, equals);
        const std::string value = item.substr(equals + 1);
        // Only cut and stall use these halves: "3000:levelup" splits into "3000" and "levelup".
        // Without a colon the head is the whole value and the tail is empty.
        const std::size_t colon = std::min(value.find(':'), value.size());
        const std::string head = value.substr(0, colon);
        const std::string tail = colon < value.size() ? value.substr(colon + 1) : std::string();
        if (name == "latency" || name == "jitter") {
            const auto ms = ParseMilliseconds(value);
            if (!ms) {
                return fail(name + " is milliseconds, not \"" + value + "\"");
            }
            (name == "latency" ? plan.conditions.latencyMs : plan.conditions.jitterMs) = *ms;
        } else if (name == "bandwidth") {
            const auto bytes = ParseBandwidth(value);
            if (!bytes) {
                return fail("bandwidth is bytes per second like 64k, not \"" + value + "\"");
            }
            plan.conditions.bandwidth = *bytes;
        } else if (name == "cut") {
            CutRule cut;
            if (head == "before") {
                cut.point = CutPoint::Before;
            } else if (head == "after") {
                cut.point = CutPoint::After;
            } else if (head == "mid") {
                cut.point = CutPoint::Middle;
            } else {
                return fail("a cut is before, after or mid, not \"" + head + "\"");
            }
            if (std::string error = ParseCalls(tail, cut.calls); !error.empty()) {
                return fail("cut: " + error);
            }
            plan.conditions.cuts.push_back(std::move(cut));
            // The pointer goes into a vector that a later push_back may move. It stays valid
            // because each push_back on cuts or stalls is followed at once by pointing `share` at
            // the new last element; keep the two steps together.
            share = &plan.conditions.cuts.back().share;
        } else if (name == "stall") {
            StallRule stall;
            const auto ms = ParseMilliseconds(head);
            // A stall of 0 ms would do nothing, so it is refused, though latency and jitter may be
            // 0.
            if (!ms || *ms == 0) {
                return fail("a stall is milliseconds above 0, not \"" + head + "\"");
            }
            stall.ms = *ms;
            if (std::string error = ParseCalls(tail, stall.calls); !error.empty()) {
                return fail("stall: " + error);
            }
            plan.conditions.stalls.push_back(std::move(stall));
            share = &plan.conditions.stalls.back().share;
        } else if (name == "share") {
            double portion = 0;
            if (!ParseNumber(value, portion) || portion < 0 || portion > 1) {
                return fail("share is from 0 to 1, not \"" + value + "\"");
            }
            // Still null when no cut or stall came before. Other items leave the pointer alone, so
            // in "cut=after,latency=400,share=0.5" the share belongs to the cut.
            if (share == nullptr) {
                return fail("share follows the cut or stall it is of");
            }
            *share = portion;
        } else if (name == "outage") {
            // Without an '@' the first substr takes the whole value, and the empty `from` is what
            // makes the item fail.
            const std::size_t at = value.find('@');
            const auto seconds = ParseDuration(value.substr(0, at));
            const auto from =
                at == std::string::npos ? std::nullopt : ParseStart(value.substr(at + 1));
            if (!seconds || !from) {
                return fail("an outage is DURATION@START like 60s@5m, not \"" + value + "\"");
            }
            // The start goes first, the reverse of the written order: "60s@5m" is stored as {300,
            // 60}, in seconds.
            plan.outages.push_back({*from, *seconds});
        } else {
            return fail("unknown item \"" + name + "\"");
        }
    }
    return {std::move(plan), {}};
}

// Gives seconds: "90s" is 90, "30m" is 1800, "2h" is 7200, and a number without a unit counts as
// seconds. Fractions work, so "1.5h" is 5400. Zero and negative durations give nullopt.
std::optional<double> ParseDuration(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    double scale = 1;
    std::string number = text;
    // Only the last character can be a unit. "1h30m" loses its 'm' and is refused for the 'h' left
    // inside, "400ms" for the 'm' left at its end, and a lone "s" because no number remains.
    switch (text.back()) {
        case 's':
            number.pop_back();
            break;
        case 'm':
            scale = 60;
            number.pop_back();
            break;
        case 'h':
            scale = 3600;
            number.pop_back();
            break;
        default:
            break;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
        !std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    return value * scale;
}

// Run this on the merged options, since one half of a clash can come from settings.txt and the
// other from a flag. It returns the first clash found, or an empty text.
std::string CheckCombination(const RunOptions& options) {
    if (options.window && options.headless) {
        return "--window and --headless do not go together";
    }
    if (options.autoplay) {
        if (options.runFor) {
            return "--run-for does not go with --autoplay, whose duration ends the run";
        }
        if (!options.screenshot.empty()) {
            return "--screenshot does not go with --autoplay; --screenshots DIR keeps every screen";
        }
        if (options.host == HostKind::Desktop) {
            return "--host desktop does not go with --autoplay, which answers ads by itself";
        }
        if (options.explore && !options.server.empty()) {
            return "--explore puts its faults in front of the built-in server; not with --server";
        }
        if (options.avatarBombs && !options.server.empty()) {
            return "--avatar-bombs replaces the built-in server's avatars; not with --server";
        }
        if (options.network && !options.server.empty()) {
            return "--network goes in front of the built-in server; not with --server";
        }
        // The checks further down are for runs without autoplay, so an autoplay run must leave
        // here.
        return {};
    }
    if (options.network) {
        return "--network works with --autoplay only";
    }
    if (options.explore) {
        return "--explore works with --autoplay only";
    }
    if (options.avatarBombs) {
        return "--avatar-bombs works with --autoplay only";
    }
    if (options.speed) {
        return "--speed works with --autoplay only";
    }
    if (!options.screenshots.empty()) {
        return "--screenshots works with --autoplay only (one picture of a run: --screenshot)";
    }
    return {};
}

// An empty result means no limit on the speed. `note` is cleared first so that a text from an
// earlier call cannot linger, and is filled only when there is something to warn of.
std::optional<double> AutoplaySpeed(const RunOptions& options, bool windowed, std::string& note) {
    note.clear();
    if (!options.server.empty()) {
        // An outside server keeps its own clock, so the default is real time. With --speed 4 the
        // result is 4 plus a note; --speed 1 needs none.
        if (options.speed && *options.speed != 1) {
            std::ostringstream text;
            text << "--speed " << *options.speed << " with " << options.server
                 << ": that server's clock must run at " << *options.speed
                 << " times real time too, or the game runs ahead of it";
            note = text.str();
        }
        return options.speed.value_or(1.0);
    }
    // Reached with the built-in server only: a window defaults to real time, while a headless run
    // without --speed returns the empty option below.
    if (!options.speed && windowed) {
        return 1.0;
    }
    return options.speed;
}

ParsedOptions ParseFlags(const std::vector<std::string>& arguments, RunOptions base) {
    // True means that the flag takes the next argument as its value.
    static const std::map<std::string, bool> kTakesValue = {
        {"--server", true},     {"--host", true},        {"--fps", true},
        {"--data-dir", true},   {"--assets", true},      {"--bootstrap-key", true},
        {"--screenshot", true}, {"--run-for", true},     {"--autoplay", true},
        {"--speed", true},      {"--screenshots", true}, {"--seed", true},
        {"--failed-ads", true}, {"--dev", false},        {"--headless", false},
        {"--window", false},    {"--explore", false},    {"--avatar-bombs", false},
        {"--network", true},    {"--help", false}};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        const auto known = kTakesValue.find(flag);
        if (known == kTakesValue.end()) {
            return {std::nullopt, "unknown option \"" + flag + "\""};
        }
        // Parsing goes on after --help, so a bad flag behind it still gives an error instead of
        // options.
        if (flag == "--help") {
            base.help = true;
            continue;
        }
        // A switch goes through Apply as "true", just like "headless = true" in the file. So a
        // flag can turn a switch on but cannot turn off one that the file has set.
        std::string value = "true";
        if (known->second) {
            if (i + 1 >= arguments.size()) {
                return {std::nullopt, flag + " needs a value"};
            }
            // The next argument is taken whatever it looks like: in "--server --headless" the
            // address is "--headless", which Apply then refuses.
            value = arguments[++i];
        }
        if (std::string error = Apply(base, flag.substr(2), value); !error.empty()) {
            return {std::nullopt, error};
        }
    }
    return {std::move(base), {}};
}

ParsedOptions ParseSettingsFile(const std::string& text, RunOptions base) {
    // Some editors put these three bytes in front of UTF-8 text. Left in, they would become part
    // of the first name, or hide the '#' of a first comment line.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream lines(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size())
                                                              : text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank lines and comments are skipped, so that the number in an error
        // matches the line in an editor.
        ++number;
        line = Trim(line);
        // A '#' starts a comment only at the beginning of a line; in "fps = 30 # slow" it stays in
        // the value, which is refused.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The first '=' splits the line, so a value may hold more of them: "network =
        // latency=400,jitter=300" gives the name "network" and the rest as its value.
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            return {std::nullopt,
                    "settings.txt line " + std::to_string(number) + ": expected name = value"};
        }
        const std::string name = Trim(line.substr(0, equals));
        if (std::string error = Apply(base, name, Trim(line.substr(equals + 1))); !error.empty()) {
            return {std::nullopt, "settings.txt line " + std::to_string(number) + ": " + error};
        }
    }
    return {std::move(base), {}};
}

// A file that cannot be used does not stop the game: the caller gets empty text, which parses to
// the unchanged base options, and a message for the refused case.
SettingsFileText ReadSettingsFile(const std::filesystem::path& file) {
    // A settings file is a few lines; anything near this is not one.
    constexpr std::size_t kMaxBytes = 64 * 1024;
    engine::FileContents contents = engine::ReadRegularFile(file, kMaxBytes);
    switch (contents.outcome) {
        case engine::FileOutcome::Read:
            return {std::move(contents.bytes), {}};
        // Having no settings file is normal, so there is no message either.
        case engine::FileOutcome::Missing:
            return {};
        case engine::FileOutcome::Refused:
            break;
    }
    return {{}, file.string() + " is " + contents.reason + "; ignored it"};
}

}  // namespace app
