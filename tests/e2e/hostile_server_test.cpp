// The game against a hostile server: a fault layer in front of the built-in server breaks real
// answers by a table (app/explore/hostile_answers.h: wrong types, integers at their limits,
// huge and non-finite amounts, long texts, lists of thousands, reload times and cool-downs at or
// below zero, picture bombs for avatars) for a few simulated minutes of autoplay, then lets the
// server's own answers through while the autoplay plays on. Each case must end with no crash
// and no undefined behaviour (the sanitizer build runs these), a peak memory within a bound, no
// step of the autoplayer's watchdog, no loop back to the start page, no label showing a
// non-finite amount, an integer at its limit or a text without a cap, a data folder that did
// not grow, and the game playable again: the main page in front, a collect and a level-up
// answered after the bad answers stopped.
//
// The memory figure is the resident peak of the whole run (client, server and layer in one
// process): the run is forked from the test, so its VmHWM is its own, and a ceiling on its
// resident size (and on the size of any file it writes, the log included) and a deadline end a
// case that grows without bound or hangs (support/forked_run.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>

#include "app/autoplay/autoplay_run.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "support/forked_run.h"
#include "support/scratch_folder.h"

namespace app {

// Cases are named in the test's name; their tables are too long to print.
void PrintTo(const HostileCase& hostileCase, std::ostream* out) {
    *out << hostileCase.name;
}

}  // namespace app

namespace {

// Game seconds of hostile answers, then of the server's own. The server sends the game back to
// its start page every kReloadSeconds (its own setting is an hour), so that the calm part holds
// a fresh login: what a broken answer left in the client may last until then, not longer.
constexpr double kHostileSeconds = 120;
constexpr double kCalmSeconds = 180;
constexpr int kReloadMs = 100000;
constexpr int kFps = 60;
// A client held to a sane reload floor reaches its main page from the start page at most once
// in this many game seconds (a login that fails is retried every few seconds, as it should be,
// but never reaches the main page).
constexpr double kSecondsPerLogin = 30;
// The data folder of a normal run of this length holds about 100 KB (both databases and the
// event log included).
constexpr std::uintmax_t kDataFolderBound = 2 * 1024 * 1024;
// What no label may show: non-finite amounts, integers at their limits.
constexpr std::string_view kUnfitForDisplay[] = {"inf",        "Inf",        "nan", "NaN",
                                                 "2147483647", "2147483648", "e+",  "\uff1a-"};
// A label longer than this is a text from outside without a cap (the longest of the game's own
// rules pages is below it).
constexpr std::size_t kLabelBytesBound = 4096;
constexpr int kFramesPerLabelScan = 15;
// A log line cuts a long value from outside, showing its length.
constexpr std::size_t kLogLineBound = 4096;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A run of this length peaks at about 35 MiB; under the sanitizer at 400 to 800 MiB, since its
// shadow memory and its quarantine of freed blocks (256 MB) count, and the more a case
// allocates, the fuller the quarantine. Either bound leaves room for a case's lists and texts,
// none for one picture decoded whole (1.6 GB for 20,000 x 20,000 pixels).
constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kPeakBound = (kSanitized ? 1024 : 256) * kMiB;
constexpr std::uint64_t kResidentCeiling = kPeakBound + 512 * kMiB;
constexpr double kDeadlineSeconds = kSanitized ? 240 : 120;

// The child's findings, a line "name=value" each, the summary last.
std::map<std::string, std::string> ReadReport(const std::string& report) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        if (line.rfind("summary=", 0) == 0) {
            fields["summary"] = report.substr(report.find("summary=") + 8);
            break;
        }
        if (equals != std::string::npos) {
            fields[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return fields;
}

std::int64_t Number(const std::map<std::string, std::string>& fields, const std::string& name) {
    const auto found = fields.find(name);
    return found == fields.end() ? -1 : std::stoll(found->second);
}

std::int64_t CounterSince(const app::AutoplaySummary& summary, const app::HostileReport& hostile,
                          const std::string& name) {
    const auto now = summary.counters.find(name);
    const auto then = hostile.countersAtCalm.find(name);
    return (now == summary.counters.end() ? 0 : now->second) -
           (then == hostile.countersAtCalm.end() ? 0 : then->second);
}

// The label that showed what no label may show, and the longest one.
struct LabelScan {
    int frames = 0;
    int unfit = 0;
    std::string firstUnfit;
    std::size_t longest = 0;
    std::string longestName;

    void Scan(engine::World& world) {
        if (++frames % kFramesPerLabelScan != 0) {
            return;
        }
        for (const engine::Text* label : world.FindObjectsOfType<engine::Text>()) {
            if (!label->Owner().ActiveInHierarchy()) {
                continue;
            }
            const std::string& text = label->Value();
            if (text.size() > longest) {
                longest = text.size();
                longestName = label->Owner().Name();
            }
            for (const std::string_view unfitText : kUnfitForDisplay) {
                if (text.find(unfitText) != std::string::npos) {
                    if (unfit++ == 0) {
                        firstUnfit = label->Owner().Name() + ": " + text.substr(0, 80);
                        std::replace(firstUnfit.begin(), firstUnfit.end(), '\n', ' ');
                    }
                    break;
                }
            }
        }
    }
};

// Loads of the main scene while the answers are hostile.
struct MainPageCount {
    int hostile = 0;
    bool inMain = false;

    void AfterFrame(engine::World& world) {
        const bool main = world.ActiveScene().Name() == "main";
        if (main && !inMain && world.GetTime().FrameCount() < kHostileSeconds * kFps) {
            ++hostile;
        }
        inMain = main;
    }
};

std::uintmax_t FolderBytes(const std::filesystem::path& folder) {
    std::uintmax_t bytes = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
        if (entry.is_regular_file(ignored)) {
            bytes += entry.file_size(ignored);
        }
    }
    return bytes;
}

// The assets' balance with the reload time of these runs.
std::filesystem::path BalanceWithShortReload(const std::filesystem::path& folder) {
    std::ifstream in(std::filesystem::path(IDLETOWER_ASSETS_DIR) / "server/balance.json");
    nlohmann::ordered_json balance = nlohmann::ordered_json::parse(in);
    balance["reloadTime"] = kReloadMs;
    const std::filesystem::path file = folder / "balance.json";
    std::ofstream(file) << balance.dump(2);
    return file;
}

// One run in the child: what the test checks, as lines.
std::string PlayCase(const app::HostileCase& hostileCase, const std::filesystem::path& scratch) {
    const std::filesystem::path data = scratch / "data";
    LabelScan labels;
    app::AutoplayRunSettings settings;
    settings.serverBalance = BalanceWithShortReload(scratch);
    MainPageCount mainPages;
    settings.afterFrame = [&labels, &mainPages](engine::World& world) {
        labels.Scan(world);
        mainPages.AfterFrame(world);
    };
    std::size_t longestLogLine = 0;
    std::uintmax_t logBytes = 0;
    settings.logLine = [&](const engine::LogEntry& entry) {
        longestLogLine = std::max(longestLogLine, entry.text.size());
        logBytes += entry.text.size();
    };
    settings.duration = kHostileSeconds + kCalmSeconds;
    settings.fps = kFps;
    settings.hostileSeconds = kHostileSeconds;
    settings.dataDir = data;
    settings.assetsDir = IDLETOWER_ASSETS_DIR;
    settings.logToStderr = false;
    settings.mutations = hostileCase.mutations;
    settings.avatars = hostileCase.avatars;
    const app::AutoplayResult result = app::RunAutoplay(settings);
    if (!result.error.empty()) {
        return "error=" + result.error + "\n";
    }
    const app::AutoplaySummary& summary = result.summary;
    const app::HostileReport& hostile = summary.hostile.value();
    int rewritten = 0;
    for (const auto& [id, count] : hostile.rewritten) {
        rewritten += count;
    }
    std::string report;
    const auto put = [&report](const std::string& name, auto value) {
        std::ostringstream text;
        text << name << '=' << value << '\n';
        report += text.str();
    };
    put("rewritten", rewritten);
    put("avatars", hostile.avatarsReplaced);
    put("calm", hostile.calmAt ? 1 : 0);
    put("mainAfterCalm", hostile.mainAfterCalm ? 1 : 0);
    put("collectsAfterCalm", CounterSince(summary, hostile, "answered:collect"));
    put("levelUpsAfterCalm", CounterSince(summary, hostile, "answered:levelup"));
    put("watchdog", summary.watchdogTaps + summary.watchdogCloses);
    put("watchdogAfterCalm",
        summary.watchdogTaps + summary.watchdogCloses - hostile.watchdogAtCalm);
    put("longestLogLine", longestLogLine);
    put("logBytes", logBytes);
    put("hostileMainPages", mainPages.hostile);
    put("dataBytes", FolderBytes(data));
    put("unfitLabels", labels.unfit);
    put("firstUnfitLabel", labels.firstUnfit);
    put("longestLabel", labels.longest);
    put("longestLabelName", labels.longestName);
    put("summary", "\n" + app::FormatSummary(summary));
    return report;
}

class HostileServer : public ::testing::TestWithParam<app::HostileCase> {};

TEST_P(HostileServer, SurvivesAndPlaysOn) {
    const app::HostileCase& hostileCase = GetParam();
    test::ScratchFolder scratch;
    test::ForkLimits limits;
    limits.residentBytes = kResidentCeiling;
    limits.realSeconds = kDeadlineSeconds;
    limits.errorFile = scratch / "stderr.txt";
    const test::ForkOutcome outcome =
        test::RunForked([&] { return PlayCase(hostileCase, scratch.Path()); }, limits);
    SCOPED_TRACE(std::string(hostileCase.what));
    ASSERT_EQ(outcome.end, test::ForkEnd::Finished) << test::DescribeEnd(outcome, limits);
    const auto fields = ReadReport(outcome.report);
    ASSERT_EQ(fields.count("error"), 0u) << fields.at("error");
    SCOPED_TRACE(fields.count("summary") ? fields.at("summary") : outcome.report);

    std::printf(
        "hostile %s: peak %llu MiB, %lld answers changed, %lld avatars replaced, longest "
        "label %lld B, longest log line %lld B, data folder %lld B, main page %lld times while "
        "hostile, %.1f s\n",
        std::string(hostileCase.name).c_str(),
        static_cast<unsigned long long>(outcome.peakBytes / kMiB),
        static_cast<long long>(Number(fields, "rewritten")),
        static_cast<long long>(Number(fields, "avatars")),
        static_cast<long long>(Number(fields, "longestLabel")),
        static_cast<long long>(Number(fields, "longestLogLine")),
        static_cast<long long>(Number(fields, "dataBytes")),
        static_cast<long long>(Number(fields, "hostileMainPages")), outcome.realSeconds);
    // A case whose breakage never reached the client proves nothing.
    ASSERT_GT(Number(fields, "rewritten") + Number(fields, "avatars"), 0)
        << "no answer had the fields of this case";
    EXPECT_LE(outcome.peakBytes, kPeakBound)
        << "peak " << outcome.peakBytes / kMiB << " MiB, bound " << kPeakBound / kMiB << " MiB";
    EXPECT_EQ(Number(fields, "watchdog"), 0)
        << "the autoplayer had to unstick the game (" << Number(fields, "watchdogAfterCalm")
        << " times after the answers were sane again)";
    EXPECT_LE(Number(fields, "hostileMainPages"), 1 + kHostileSeconds / kSecondsPerLogin)
        << "the game went back to its start page again and again";
    EXPECT_LE(static_cast<std::size_t>(Number(fields, "longestLogLine")), kLogLineBound)
        << "a log line carried a long value whole (" << Number(fields, "logBytes")
        << " bytes of log in all)";
    EXPECT_EQ(Number(fields, "unfitLabels"), 0)
        << "a label showed what no label may show, first " << fields.at("firstUnfitLabel");
    EXPECT_LE(static_cast<std::size_t>(Number(fields, "longestLabel")), kLabelBytesBound)
        << "label " << fields.at("longestLabelName");
    EXPECT_LE(static_cast<std::uintmax_t>(Number(fields, "dataBytes")), kDataFolderBound)
        << "the data folder grew";
    ASSERT_EQ(Number(fields, "calm"), 1);
    EXPECT_EQ(Number(fields, "mainAfterCalm"), 1) << "the main page never came back";
    EXPECT_GT(Number(fields, "collectsAfterCalm"), 0) << "no collect answered afterwards";
    EXPECT_GT(Number(fields, "levelUpsAfterCalm"), 0) << "no level-up answered afterwards";
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileServer, ::testing::ValuesIn(app::HostileCases()),
                         [](const ::testing::TestParamInfo<app::HostileCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
