// The reference game server inside the game's own process, for runs that name no server: it
// listens on a free port of 127.0.0.1 in threads of its own (the game's frames never wait for
// it) and keeps its players in a database file of the data folder, so that progress lasts from
// one run to the next. Stopped and joined when the object goes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}
namespace server {
class GameServer;
}

namespace app {

class EmbeddedServer {
  public:
    /// Null, with the reason in `error`, when it cannot start.
    static std::unique_ptr<EmbeddedServer> Start(const std::filesystem::path& database,
                                                 const std::filesystem::path& balance,
                                                 const std::string& bootstrapKey,
                                                 std::string& error);
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    /// "http://127.0.0.1:<port>"
    const std::string& BaseUrl() const { return _baseUrl; }

  private:
    EmbeddedServer() = default;

    std::unique_ptr<server::GameServer> _game;
    std::unique_ptr<httplib::Server> _http;
    std::thread _listener;
    std::string _baseUrl;
};

}  // namespace app
