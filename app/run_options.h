// The settings of one run of the game: command-line flags over the settings file of the data
// folder ("settings.txt", lines of name = value, the flags' names without the dashes), over the
// defaults. Parsing never exits the program; it returns what it found or a message to print.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/netsim/network_conditions.h"
#include "app/product_name.h"

namespace app {

enum class HostKind { Desktop, Automatic };

struct RunOptions {
    std::string productName = kProductName;  // names the data folder and the installed assets
    std::filesystem::path dataDir;           // empty: the user's data folder
    std::filesystem::path assetsDir;         // empty: the build's assets
    bool dev = false;
    bool headless = false;         // also chosen when no display is there
    bool window = false;           // a window even when no display is seen (SDL's dummy driver)
    std::string server;            // empty: the embedded reference server
    std::optional<HostKind> host;  // empty: desktop in a window, automatic headless
    int fps = 60;
    std::string bootstrapKey;            // empty: the build's key
    std::filesystem::path screenshot;    // written when the run ends
    std::optional<double> runFor;        // game seconds, then the run ends
    std::optional<double> autoplay;      // game seconds of play by the autoplay
    std::optional<double> speed;         // game time at most this many times real time
    std::filesystem::path screenshots;   // the autoplay's picture of every screen goes here
    std::uint32_t seed = 1;              // of the autoplay's choices and its failed ads
    double failedAds = 0.2;              // share of the autoplay's ads that fail
    bool explore = false;                // the autoplay explores: faults, checks (app/explore)
    bool avatarBombs = false;            // the autoplay's avatars are picture bombs
    std::optional<NetworkPlan> network;  // the autoplay's simulated network (app/netsim)
    bool help = false;
};

struct ParsedOptions {
    std::optional<RunOptions> options;
    std::string error;  // set when options is empty
};

/// The flags given, without the program name.
ParsedOptions ParseFlags(const std::vector<std::string>& arguments, RunOptions base = {});
/// Settings-file text applied over `base`; unknown names and bad values are errors. A UTF-8
/// byte-order mark at its start, as some editors write, is skipped.
ParsedOptions ParseSettingsFile(const std::string& text, RunOptions base = {});

struct SettingsFileText {
    std::string text;     // empty when there is no file to apply
    std::string warning;  // set when the file is there but ignored (not a file, unreadable)
};
/// Reads the settings file without ever blocking: a missing file is no settings, and a FIFO,
/// a folder or a file too large in its place is ignored with a warning.
SettingsFileText ReadSettingsFile(const std::filesystem::path& file);
/// What does not go together (the autoplay's settings without --autoplay); empty when fine.
std::string CheckCombination(const RunOptions& options);
/// The autoplay's speed cap (empty: as fast as it can). Another server keeps its own time, so
/// with --server it is 1 unless --speed gives the speed that server's clock runs at (`note`
/// then reminds of it); a window plays at 1 unless --speed says otherwise.
std::optional<double> AutoplaySpeed(const RunOptions& options, bool windowed, std::string& note);
/// A duration written like "90s", "30m", "2h" or "45" (seconds); empty when it is not one.
std::optional<double> ParseDuration(const std::string& text);

struct ParsedNetwork {
    std::optional<NetworkPlan> plan;
    std::string error;  // set when plan is empty
};
/// The value of --network: comma-separated items, each name=value:
///   latency=MS, jitter=MS (milliseconds each way, "ms" may follow), bandwidth=N (bytes per
///   second each way, "k" or "m" for 1024 or 1048576 of them), cut=POINT[:CALLS] (POINT is
///   before, after or mid; CALLS is all, value or API ids joined by '+'; default all),
///   stall=MS[:CALLS], share=S (0 to 1, of the cut or stall just before it; default 1),
///   outage=DURATION@START (durations like 90s, 5m; START may be 0). Cuts, stalls and outages
///   may come more than once.
ParsedNetwork ParseNetworkPlan(const std::string& text);

/// What --help prints.
extern const char* const kUsage;

}  // namespace app
