// idletower-server: the reference game server. Parses its flags, opens the database and the
// balance tables, listens, and prints the port it got on the first line of its output (so
// "--port 0" can be used by scripts). Runs until SIGINT or SIGTERM. Started again (even after a
// crash) with the same --db and --port, it goes on with the clients and sessions of the last run.
// With --clock-speed K its clock starts at the machine's time and runs K times real time, for
// autoplay clients that run at that speed too (idletower --autoplay D --server URL --speed K); such
// a client's clock starts later, so it lags the server's, and the server only ever sees calls that
// come late.
#include <httplib.h>
#include <signal.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/product_name.h"
#include "engine/assets/asset_folder.h"
#include "server/balance.h"
#include "server/game_server.h"
#include "server/http_routes.h"
#include "server/server_clock.h"

namespace {

constexpr char kUsage[] =
    "usage: idletower-server [--bind ADDRESS] [--port PORT] [--db PATH] [--balance PATH]\n"
    "                        [--bootstrap-key KEY] [--seed N] [--ad-verify single|strict]\n"
    "                        [--public-url URL] [--clock-speed K] [--threads N]\n";

struct Flags {
    std::string bind = "127.0.0.1";
    int port = 8080;
    std::string database = "idletower-server.db";
    std::string balance =
        (engine::AssetFolder::BuildDefault(app::kProductName) / "server/balance.json").string();
    std::string bootstrapKey = server::kDefaultBootstrapKey;
    std::optional<std::uint64_t> seed;
    bool strictAdVerify = false;
    std::string publicUrl;
    std::optional<double> clockSpeed;
    /// Connections served at once (a kept-alive connection holds its thread between calls).
    int threads = 0;
};

template <class Number>
bool ParseNumber(std::string_view text, Number& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<Flags> ParseFlags(int argc, char** argv) {
    Flags flags;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        const std::string_view value = argv[++i];
        if (name == "--bind") {
            flags.bind = value;
        } else if (name == "--port") {
            if (!ParseNumber(value, flags.port) || flags.port < 0 || flags.port > 65535) {
                return std::nullopt;
            }
        } else if (name == "--db") {
            flags.database = value;
        } else if (name == "--balance") {
            flags.balance = value;
        } else if (name == "--bootstrap-key") {
            flags.bootstrapKey = value;
        } else if (name == "--seed") {
            std::uint64_t seed = 0;
            if (!ParseNumber(value, seed)) {
                return std::nullopt;
            }
            flags.seed = seed;
        } else if (name == "--ad-verify") {
            if (value != "single" && value != "strict") {
                return std::nullopt;
            }
            flags.strictAdVerify = value == "strict";
        } else if (name == "--public-url") {
            flags.publicUrl = value;
        } else if (name == "--clock-speed") {
            double speed = 0;
            if (!ParseNumber(value, speed) || !(speed > 0) || speed > 1e6) {
                return std::nullopt;
            }
            flags.clockSpeed = speed;
        } else if (name == "--threads") {
            if (!ParseNumber(value, flags.threads) || flags.threads < 1 || flags.threads > 4096) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    return flags;
}

}  // namespace

int main(int argc, char** argv) {
    // Signals are taken by a thread of their own, which stops the server cleanly. They are
    // blocked before any other thread exists (the game server may start some), since a thread
    // that does not block them would take them and end the process on the spot.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    const auto flags = ParseFlags(argc, argv);
    if (!flags) {
        std::cerr << kUsage;
        return 2;
    }
    auto balance = server::LoadBalance(flags->balance);
    if (!balance) {
        std::cerr << "idletower-server: " << balance.error << "\n";
        return 1;
    }
    server::ServerOptions options;
    options.balance = std::move(balance.value);
    options.database = flags->database;
    options.bootstrapKey = flags->bootstrapKey;
    options.seed = flags->seed;
    options.strictAdVerify = flags->strictAdVerify;
    options.logToStderr = true;
    if (flags->clockSpeed) {
        options.clock = std::make_shared<server::PacedServerClock>(*flags->clockSpeed);
    }
    std::optional<server::GameServer> game;
    try {
        game.emplace(std::move(options));
    } catch (const std::exception& failure) {
        std::cerr << "idletower-server: " << failure.what() << "\n";
        return 1;
    }

    httplib::Server http;
    // Without it every answer on a kept-alive connection waits for the delayed ACK.
    http.set_tcp_nodelay(true);
    if (flags->threads > 0) {
        http.new_task_queue = [threads = flags->threads] {
            return new httplib::ThreadPool(static_cast<std::size_t>(threads));
        };
    }
    server::InstallRoutes(http, *game);
    server::SetKeepAliveLimits(http);
    server::ReusePortOfLastRun(http);
    const int port = flags->port == 0
                         ? http.bind_to_any_port(flags->bind)
                         : (http.bind_to_port(flags->bind, flags->port) ? flags->port : -1);
    if (port <= 0) {
        std::cerr << "idletower-server: cannot listen on " << flags->bind << ":" << flags->port
                  << "\n";
        return 1;
    }
    game->SetPublicUrl(flags->publicUrl.empty()
                           ? "http://" + flags->bind + ":" + std::to_string(port)
                           : flags->publicUrl);
    std::cout << port << std::endl;

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        http.stop();
    });
    http.listen_after_bind();
    // A stop from elsewhere than a signal still lets the stopper end.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}
