/*
 * Drives a whole soak run from one thread: the server is spawned first, its port is read from its
 * output file, then the clients are spawned with that address and polled until they end or
 * overrun. The children report back through files in the scratch folder and their exit statuses.
 * After the clients, the server is stopped, and then the summaries, the database and the server's
 * log are examined. The clients' processes and their outcomes sit in two vectors joined by index.
 * FormatSoak turns the finished result into text and touches no process.
 */
#include "app/soak/soak_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/platform/process_memory.h"

// Handed to posix_spawn, so the children inherit this process's environment.
extern char** environ;

namespace app {

namespace {

using RealClock = std::chrono::steady_clock;

constexpr auto kServerStartLimit = std::chrono::seconds(20);
constexpr auto kServerStopLimit = std::chrono::seconds(10);
constexpr auto kProgressEvery = std::chrono::seconds(60);
// A client may take this many times its share of real time, plus the slack, before it is
// killed: a slow machine makes clients lag, a hung one must not hang the run.
constexpr double kOverrunFactor = 3;
// At the default settings, 86400 game seconds at speed 60 are 1440 s of real time, so the limit is
// 1440 * 3 + 120 = 4440 s. The slack matters for short runs, where starting up outweighs playing.
constexpr double kOverrunSlackSeconds = 120;

// One child process. A pid of -1 means it never started; Reap and Stop then leave it alone. Once
// ended is set the pid has been collected and may belong to another process, so it must not be
// signalled or waited for again.
struct Process {
    pid_t pid = -1;
    bool ended = false;
    int status = -1;  // the exit status; -1 when killed or not ended
};

// Starts `program` with `arguments`, its output and errors into the two files.
pid_t Spawn(const std::vector<std::string>& launcher, const std::filesystem::path& program,
            const std::vector<std::string>& arguments, const std::filesystem::path& output,
            const std::filesystem::path& errors, std::string& error) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // These actions take effect in the child alone; this process keeps its own input and output.
    // With /dev/null as input, a child cannot wait on the terminal.
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // With a launcher, its first word becomes the program that is run and the real program turns
    // into one of its arguments.
    std::vector<std::string> words = launcher;
    words.push_back(program.string());
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv points into the strings of words, so words must not change from here until the spawn is
    // done.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting errno. It does not search PATH, so
    // the first word has to be a path.
    const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) {
        error = "cannot start " + program.string();
        return -1;
    }
    return pid;
}

// True once the process has ended; its exit status goes into `process`.
bool Reap(Process& process, bool wait) {
    // A process that never started counts as ended, so that the loops waiting on it finish. It
    // also keeps a pid of -1 away from waitpid, where it would mean any child.
    if (process.ended || process.pid <= 0) {
        return true;
    }
    int status = 0;
    // With WNOHANG the call returns 0 while the child is still running, which reads as not ended.
    const pid_t done = waitpid(process.pid, &status, wait ? 0 : WNOHANG);
    if (done != process.pid) {
        return false;
    }
    process.ended = true;
    // A child ended by a signal has no exit status of its own and gets -1.
    process.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

// Asks with SIGTERM first and polls every 20 ms, giving the process up to limit to finish its
// work. After that it is killed and collected with a blocking wait. A process killed this way has
// status -1, which RunSoak reports as a violation for the server.
void Stop(Process& process, RealClock::duration limit) {
    if (process.pid <= 0 || process.ended) {
        return;
    }
    kill(process.pid, SIGTERM);
    const auto until = RealClock::now() + limit;
    while (!Reap(process, false) && RealClock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!process.ended) {
        kill(process.pid, SIGKILL);
        Reap(process, true);
    }
}

// A file that cannot be opened reads as an empty string; ParseSummary then returns a report with
// parsed false.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// No reading becomes 0, the value SoakResult uses for an unread peak.
double Mebibytes(std::optional<std::uint64_t> bytes) {
    return bytes ? static_cast<double>(*bytes) / (1024.0 * 1024.0) : 0;
}

}  // namespace

// Returns early, with error set and no checks made, when the executables are missing or the server
// does not start or names no port in time. A client that cannot be started also sets error, but
// the run goes on with the others.
SoakResult RunSoak(const SoakSettings& settings) {
    SoakResult result;
    const auto say = [&settings](const std::string& line) {
        if (settings.progress) {
            settings.progress(line);
        }
    };
    const std::filesystem::path game = settings.binaries / "idletower";
    const std::filesystem::path serverProgram = settings.binaries / "idletower-server";
    // Checked before the scratch folder is emptied, so a wrong binaries folder costs no earlier
    // results.
    if (!std::filesystem::exists(game) || !std::filesystem::exists(serverProgram)) {
        result.error = "no idletower and idletower-server in " + settings.binaries.string();
        return result;
    }
    std::error_code ignored;
    std::filesystem::remove_all(settings.scratch, ignored);
    std::filesystem::create_directories(settings.scratch, ignored);
    const std::filesystem::path database = settings.scratch / "server.db";
    // 17 significant digits let a double survive the trip through text unchanged, so the server
    // and the clients are all given exactly this speed.
    const std::string speed = SoakLine("%.17g", settings.speed);

    const auto realStart = RealClock::now();
    Process server;
    // Port 0 lets the system choose a free port. The thread count grows with the clients, two for
    // each and 16 more: 50 clients give 116.
    server.pid =
        Spawn(settings.launcher, serverProgram,
              {"--port", "0", "--db", database.string(), "--clock-speed", speed, "--threads",
               std::to_string(2 * settings.clients + 16), "--seed", std::to_string(settings.seed)},
              settings.scratch / "server.out", settings.scratch / "server.log", result.error);
    if (server.pid < 0) {
        return result;
    }
    int port = 0;
    // The server makes its port known by printing it, so its output file is read again every 20
    // ms. The wait ends with a port, after 20 s, or at once when Reap finds that the server has
    // ended.
    for (const auto until = RealClock::now() + kServerStartLimit;
         port <= 0 && RealClock::now() < until && !Reap(server, false);) {
        std::istringstream(ReadFile(settings.scratch / "server.out")) >> port;
        if (port <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (port <= 0) {
        Stop(server, kServerStopLimit);
        result.error =
            "the server did not start: see " + (settings.scratch / "server.log").string();
        return result;
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    say(SoakLine("soak: server at %s; starting %d clients", url.c_str(), settings.clients));

    // Sized up front, so clients[i] and result.clients[i] stay the same client throughout,
    // including one that failed to start.
    std::vector<Process> clients(static_cast<std::size_t>(settings.clients));
    for (int i = 0; i < settings.clients; ++i) {
        ClientOutcome outcome;
        // Numbers start at 1 and have at least two digits: client-01, and client-100 beyond 99.
        outcome.name = SoakLine("client-%02d", i + 1);
        const std::filesystem::path folder = settings.scratch / outcome.name;
        std::filesystem::create_directories(folder, ignored);
        // Each client has its own data folder and its own seed, the run's seed plus its index:
        // with seed 1, client-01 gets 1 and client-02 gets 2. If the spawn fails, the pid stays -1
        // and the exit status -1.
        clients[static_cast<std::size_t>(i)].pid =
            Spawn(settings.launcher, game,
                  {"--autoplay", SoakLine("%.17gs", settings.gameSeconds), "--headless", "--server",
                   url, "--speed", speed, "--fps", std::to_string(settings.fps), "--data-dir",
                   (folder / "data").string(), "--seed",
                   std::to_string(settings.seed + static_cast<std::uint32_t>(i))},
                  folder / "summary.txt", folder / "stderr.txt", result.error);
        result.clients.push_back(std::move(outcome));
    }

    const double limitSeconds =
        settings.gameSeconds / settings.speed * kOverrunFactor + kOverrunSlackSeconds;
    // Counted from realStart, so the time spent starting the server and the clients uses up part
    // of the allowance.
    const auto limit = realStart + std::chrono::duration_cast<RealClock::duration>(
                                       std::chrono::duration<double>(limitSeconds));
    auto nextProgress = RealClock::now() + kProgressEvery;
    for (;;) {
        int running = 0;
        for (Process& client : clients) {
            // Reap also collects the client's exit status here, so each pass must go over all
            // clients instead of stopping at the first one still running.
            running += Reap(client, false) ? 0 : 1;
        }
        if (running == 0) {
            break;
        }
        const auto now = RealClock::now();
        if (now > limit) {
            say(SoakLine("soak: %d clients overran their time; killed", running));
            for (Process& client : clients) {
                if (!client.ended && client.pid > 0) {
                    kill(client.pid, SIGKILL);
                    Reap(client, true);
                    // Set after Reap, which may have stored a normal exit status if the client
                    // ended just before the signal. An overrun counts as killed either way.
                    client.status = -1;
                }
            }
            break;
        }
        if (now >= nextProgress) {
            // Advances from the time that was due, not from now, so the delays of the polling do
            // not add up.
            nextProgress += kProgressEvery;
            say(SoakLine("soak: %.0f s, %d of %d clients still playing, server peak %.1f MiB",
                         std::chrono::duration<double>(now - realStart).count(), running,
                         settings.clients, Mebibytes(engine::PeakResidentBytesOf(server.pid))));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Read before Stop, because the reading goes by pid and needs the server process to be there
    // still.
    result.serverMemory = Mebibytes(engine::PeakResidentBytesOf(server.pid));
    // Must come before CheckSoak, which opens the database once the server no longer uses it.
    Stop(server, kServerStopLimit);
    result.realSeconds = std::chrono::duration<double>(RealClock::now() - realStart).count();

    for (std::size_t i = 0; i < clients.size(); ++i) {
        ClientOutcome& outcome = result.clients[i];
        outcome.exitStatus = clients[i].status;
        // All clients have been collected by now, so no summary is still being written.
        outcome.report = ParseSummary(ReadFile(settings.scratch / outcome.name / "summary.txt"));
    }
    result.verdict = CheckSoak(database, result.clients, settings.limits);
    int serverErrors = 0;
    std::istringstream serverLog(ReadFile(settings.scratch / "server.log"));
    for (std::string entry; std::getline(serverLog, entry);) {
        // Counts the log lines that begin with "[error]"; the tag further along in a line does not
        // count.
        serverErrors += entry.rfind("[error]", 0) == 0 ? 1 : 0;
    }
    if (serverErrors > 0) {
        result.verdict.violations.push_back(SoakLine("server: %d log errors (see %s)", serverErrors,
                                                     (settings.scratch / "server.log").c_str()));
    }
    // Covers a nonzero exit as well as -1, when the server died from a signal or had to be killed
    // by Stop.
    if (server.status != 0) {
        result.verdict.violations.push_back(
            SoakLine("server: ended with status %d instead of stopping cleanly", server.status));
    }
    return result;
}

// Builds the text in one pass over the clients, adding up the totals while the rows are written;
// the totals follow the table. It also works on a result whose run stopped early, with no rows and
// zero totals.
std::string FormatSoak(const SoakSettings& settings, const SoakResult& result) {
    std::string text;
    const auto line = [&text](const std::string& content) { text += content + "\n"; };
    line(
        SoakLine("soak: %d clients x %.0f s of game time each at speed %g on one server, %.0f s "
                 "of real time",
                 settings.clients, settings.gameSeconds, settings.speed, result.realSeconds));
    line(SoakLine("%-10s %-9s %-9s %12s %8s %8s %7s %7s %9s %9s %s", "client", "player", "level",
                  "gold", "cash", "calls", "refused", "failed", "mem@warm", "mem@end", "exit"));
    std::int64_t calls = 0;
    std::int64_t refused = 0;
    std::int64_t failed = 0;
    double worstGrowth = 0;
    std::map<std::string, std::int64_t> byCode;
    for (const ClientOutcome& client : result.clients) {
        const ClientReport& r = client.report;
        // Code 1000 marks failures of the client's own making; the remaining errors are the
        // server's refusals. With the errors "17=3 1000=2", Errors() is 5, so the row shows 3
        // refused and 2 failed.
        const auto own = r.errors.find("1000");
        const std::int64_t ownFailures = own == r.errors.end() ? 0 : own->second;
        calls += r.Requests();
        failed += ownFailures;
        refused += r.Errors() - ownFailures;
        for (const auto& [code, count] : r.errors) {
            byCode[code] += count;
        }
        // Without a warm-up reading the difference would be the client's entire peak and would
        // pass for growth.
        if (r.memoryAtWarmUp > 0) {
            worstGrowth = std::max(worstGrowth, r.memoryAtEnd - r.memoryAtWarmUp);
        }
        // The casts to long long match %lld, since std::int64_t may be a plain long and
        // printf-style arguments are not converted.
        line(SoakLine("%-10s %-9s %3d -> %-3d %12.0f %8.2f %8lld %7lld %7lld %9.1f %9.1f %d",
                      client.name.c_str(), r.playerId.empty() ? "-" : r.playerId.c_str(),
                      r.startLevel, r.level, static_cast<double>(r.gold),
                      static_cast<double>(r.cash), static_cast<long long>(r.Requests()),
                      static_cast<long long>(r.Errors() - ownFailures),
                      static_cast<long long>(ownFailures), r.memoryAtWarmUp, r.memoryAtEnd,
                      client.exitStatus));
    }
    std::string codes;
    // The map is keyed by text, so codes come out in string order: 1000 stands before 17. Each
    // entry brings its own leading space, which is why the format has none after "by code:".
    for (const auto& [code, count] : byCode) {
        codes += " " + code + "=" + std::to_string(count);
    }
    line(
        SoakLine("calls: %lld, refused by the server: %lld (by code:%s), failed in the clients: "
                 "%lld",
                 static_cast<long long>(calls), static_cast<long long>(refused),
                 codes.empty() ? " none" : codes.c_str(), static_cast<long long>(failed)));
    line(SoakLine("client memory: largest growth of the peak after the warm-up %.1f MiB",
                  worstGrowth));
    const ServerFacts& facts = result.verdict.server;
    line(
        SoakLine("server: %lld players, %lld ad ids rewarded, %lld money records of which %lld "
                 "withdrawals; peak memory %.1f MiB",
                 static_cast<long long>(facts.players), static_cast<long long>(facts.adsRewarded),
                 static_cast<long long>(facts.moneyRecords),
                 static_cast<long long>(facts.withdrawals), result.serverMemory));
    // Shown apart from the violations, whose list is empty when the run ended before its checks.
    if (!result.error.empty()) {
        line("error: " + result.error);
    }
    if (result.verdict.violations.empty()) {
        line("violations: none");
    } else {
        line(SoakLine("violations: %zu", result.verdict.violations.size()));
        for (const std::string& violation : result.verdict.violations) {
            line("  " + violation);
        }
    }
    return text;
}

}  // namespace app
