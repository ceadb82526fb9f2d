// The reference game server inside the game's own process, for runs that name no server: it
// listens on a free port of 127.0.0.1 in threads of its own (the game's frames never wait for
// it) and keeps its players and sessions in a database file of the data folder, so that progress
// lasts from one run to the next, and a client logged in before a stop and a new Start in the
// same process goes on with its session. It listens on the same port as the run before (kept in
// a file beside the database) when that port is free; when the port is taken it takes another,
// and the run hands the client GameUrl, so that a stored address of an earlier run still
// reaches this server. Stopped and joined when the object goes (a connection a client
// keeps alive holds that up for as long as the server's keep-alive time).
//
// Its files are owner-only (0600). A damaged database is moved aside and a fresh one started
// (see server/player_store.h); a port file that is not a regular file is moved aside too and
// written anew; each with one log line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace engine {
class LogSink;
}
namespace httplib {
class Server;
}
namespace server {
class GameServer;
class ServerClock;
}  // namespace server

namespace app {

class EmbeddedServer {
  public:
    /// Null, with the reason in `error`, when it cannot start. The port is kept in
    /// `database` + ".port". A null clock is the system clock. `publicUrl` is the address
    /// clients are sent to after the login (a layer in front of this server); empty: BaseUrl.
    /// A seed makes the server's draws (failed level-ups, amounts) those of that seed; without
    /// one they cannot be foreseen. The server's warnings and errors go to `log` (it must
    /// take lines from several threads at once); to standard error without one.
    static std::unique_ptr<EmbeddedServer> Start(
        const std::filesystem::path& database, const std::filesystem::path& balance,
        const std::string& bootstrapKey, std::string& error,
        std::shared_ptr<server::ServerClock> clock = {}, const std::string& publicUrl = {},
        std::optional<std::uint64_t> seed = {}, std::shared_ptr<engine::LogSink> log = {});
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    /// "http://127.0.0.1:<port>"
    const std::string& BaseUrl() const { return _baseUrl; }
    int Port() const { return _port; }
    /// The game-server address "wlogin" answers now (`publicUrl` or BaseUrl, then "/").
    std::string GameUrl() const;
    server::GameServer& Game() { return *_game; }

  private:
    EmbeddedServer() = default;

    std::unique_ptr<server::GameServer> _game;
    std::unique_ptr<httplib::Server> _http;
    std::thread _listener;
    std::string _baseUrl;
    int _port = 0;
};

}  // namespace app
