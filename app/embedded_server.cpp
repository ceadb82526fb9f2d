#include "app/embedded_server.h"

#include <httplib.h>

#include <chrono>
#include <fstream>

#include "server/balance.h"
#include "server/game_server.h"
#include "server/http_routes.h"

namespace app {

std::unique_ptr<EmbeddedServer> EmbeddedServer::Start(
    const std::filesystem::path& database, const std::filesystem::path& balance,
    const std::string& bootstrapKey, std::string& error, std::shared_ptr<server::ServerClock> clock,
    const std::string& publicUrl, std::optional<std::uint64_t> seed) {
    auto tables = server::LoadBalance(balance);
    if (!tables) {
        error = "the server's balance tables: " + tables.error;
        return nullptr;
    }
    server::ServerOptions options;
    options.balance = std::move(tables.value);
    options.database = database;
    options.bootstrapKey = bootstrapKey;
    options.clock = std::move(clock);
    options.seed = seed;
    std::unique_ptr<EmbeddedServer> running(new EmbeddedServer());
    try {
        running->_game = std::make_unique<server::GameServer>(std::move(options));
    } catch (const std::exception& failure) {
        error = std::string("the embedded server: ") + failure.what();
        return nullptr;
    }
    running->_http = std::make_unique<httplib::Server>();
    running->_http->set_tcp_nodelay(true);
    server::InstallRoutes(*running->_http, *running->_game);
    server::ReusePortOfLastRun(*running->_http);
    const std::filesystem::path portFile = database.string() + ".port";
    int port = 0;
    if (std::ifstream in(portFile);
        in >> port && port > 0 && port < 65536 && running->_http->bind_to_port("127.0.0.1", port)) {
        // the port of the last run
    } else {
        port = running->_http->bind_to_any_port("127.0.0.1");
        std::ofstream(portFile) << port << "\n";
    }
    if (port <= 0) {
        error = "the embedded server found no free port on 127.0.0.1";
        return nullptr;
    }
    running->_port = port;
    running->_baseUrl = "http://127.0.0.1:" + std::to_string(port);
    running->_game->SetPublicUrl(publicUrl.empty() ? running->_baseUrl : publicUrl);
    httplib::Server* http = running->_http.get();
    running->_listener = std::thread([http] { http->listen_after_bind(); });
    // A stop before the listening loop has begun would be lost, and the join would wait for
    // ever; so the server is running before it is handed out.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!http->is_running() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return running;
}

EmbeddedServer::~EmbeddedServer() {
    if (_http) {
        _http->stop();
    }
    if (_listener.joinable()) {
        _listener.join();
    }
}

}  // namespace app
