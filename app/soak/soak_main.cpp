// idletower-soak: many autoplay clients against one reference server for a long stretch of game
// time (app/soak/soak_run.h), then a table of what each did and the checks of the run; exits 1
// on any violation, 2 on a wrong flag.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/run_options.h"
#include "app/soak/soak_run.h"
#include "engine/platform/executable_path.h"

namespace {

// Printed to stdout for --help and to stderr for a flag without its value or with a bad one. The
// defaults it names are kept by hand in step with SoakSettings and main().
constexpr char kUsage[] =
    "usage: idletower-soak [--clients N] [--hours H] [--duration DURATION] [--speed K]\n"
    "                      [--fps N] [--seed N] [--scratch DIR] [--binaries DIR]\n"
    "  --clients N         autoplay clients, each its own process (default 50)\n"
    "  --hours H           game hours each client plays (default 24); or --duration 30m\n"
    "  --speed K           game time runs K times real time, server and clients (default 60)\n"
    "  --fps N             the clients' frames per second of game time (default 60)\n"
    "  --scratch DIR       emptied, then holds the server's database and the clients' folders\n"
    "                      (default: /tmp/idletower-soak-<pid>)\n"
    "  --binaries DIR      where idletower and idletower-server are (default: beside this one)\n";

// std::from_chars takes no leading spaces and no plus sign, and the end check refuses leftovers:
// "12x" stops at the x, so it fails, and "1.5" fails for an int but reads as a double. A minus
// sign fails for an unsigned Number such as the seed. out may already be written when this returns
// false.
template <class Number>
bool ParseNumber(std::string_view text, Number& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Falls back to the current folder when the executable's own path cannot be found.
std::filesystem::path OwnFolder() {
    const auto self = engine::ExecutablePath();
    return self ? self->parent_path() : std::filesystem::path(".");
}

}  // namespace

int main(int argc, char** argv) {
    app::SoakSettings settings;
    settings.binaries = OwnFolder();
    // The pid keeps two runs at the same time apart; RunSoak empties this folder, so they must not
    // share one.
    settings.scratch = "/tmp/idletower-soak-" + std::to_string(getpid());
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Past --help, each flag takes one value, so a flag as the last word ends in the usage
        // text and exit status 2.
        if (i + 1 >= argc) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        const std::string value = argv[++i];
        bool good = true;
        if (name == "--clients") {
            good = ParseNumber(value, settings.clients) && settings.clients >= 1 &&
                   settings.clients <= 1000;
        } else if (name == "--hours") {
            double hours = 0;
            // Half an hour, "0.5", becomes 1800 game seconds; the upper bound is 8760 hours.
            good = ParseNumber(value, hours) && hours > 0 && hours <= 24 * 365;
            settings.gameSeconds = hours * 3600;
        } else if (name == "--duration") {
            const auto duration = app::ParseDuration(value);
            good = duration.has_value();
            settings.gameSeconds = duration.value_or(0);
        } else if (name == "--speed") {
            // Zero must be refused here, because the speed divides the game time below and in
            // RunSoak.
            good =
                ParseNumber(value, settings.speed) && settings.speed > 0 && settings.speed <= 10000;
        } else if (name == "--fps") {
            good = ParseNumber(value, settings.fps) && settings.fps >= 1 && settings.fps <= 240;
        } else if (name == "--seed") {
            good = ParseNumber(value, settings.seed);
        } else if (name == "--scratch") {
            settings.scratch = value;
        } else if (name == "--binaries") {
            settings.binaries = value;
        } else {
            good = false;
        }
        if (!good) {
            // i already stands on the value, so the flag's name is one word back.
            std::fprintf(stderr, "idletower-soak: bad %s \"%s\"\n%s", argv[i - 1], value.c_str(),
                         kUsage);
            return 2;
        }
    }
    // Flushed line by line, so that progress shows at once even when stdout is a pipe or a file.
    settings.progress = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    std::printf(
        "idletower-soak: %d clients x %g s of game time at speed %g (about %.0f s of real "
        "time) in %s\n",
        settings.clients, settings.gameSeconds, settings.speed,
        settings.gameSeconds / settings.speed, settings.scratch.c_str());
    std::fflush(stdout);
    const app::SoakResult result = app::RunSoak(settings);
    std::fputs(app::FormatSoak(settings, result).c_str(), stdout);
    // Both are tested because a run that stops early has an error but no violations, its checks
    // never having run.
    return result.error.empty() && result.verdict.violations.empty() ? 0 : 1;
}
