/*
 * Runs the game server inside this process behind an HTTP listener on 127.0.0.1. Start loads the
 * balance tables, builds the game, installs the routes, binds a port and only then launches the
 * listening thread; a failure up to the bind returns null with the reason in `error`. The port is
 * kept in a file beside the database, so that the next run can try the same address first. The
 * destructor stops the listener and then joins its thread.
 */
#include "app/embedded_server.h"

#include <fcntl.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>

#include "engine/log/log.h"
#include "engine/store/database_aside.h"
#include "server/balance.h"
#include "server/database_file.h"
#include "server/game_server.h"
#include "server/http_routes.h"

namespace app {

namespace {

/// Moves aside what is in the place of the port file, with one line to `log`.
void MovePortFileAside(const std::filesystem::path& file, engine::LogSink& log) {
    std::filesystem::path aside;
    const auto error = engine::MoveDatabaseAside(file, aside);
    log.Write({engine::LogLevel::Error,
               "the port file \"" + file.string() + "\" is not a regular file; " +
                   (error ? "it cannot be moved aside (" + error.message() + ")"
                          : "moved it aside to \"" + aside.filename().string() + "\"")});
}

/// The port the last run kept in `file`, or 0. Opened without blocking, as a regular file only:
/// anything else in its place is moved aside.
int ReadPort(const std::filesystem::path& file, engine::LogSink& log) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, and O_NOFOLLOW makes a
    // link in the file's place fail with ELOOP.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ELOOP) {  // a link
            MovePortFileAside(file, log);
        }
        // A file that does not exist yet, as on a first run, also ends here, without a log line.
        return 0;
    }
    struct stat info {};
    char text[16] = {};
    ssize_t read = 0;
    // Asked of the open descriptor rather than the path, so the answer is about the very file that
    // is read next.
    const bool regular = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    if (regular) {
        if ((info.st_mode & 0077) != 0) {
            ::fchmod(descriptor, 0600);
        }
        read = ::read(descriptor, text, sizeof text - 1);
    }
    ::close(descriptor);
    if (!regular) {
        MovePortFileAside(file, log);
        return 0;
    }
    int port = 0;
    // A failed read returns -1, which the max turns into an empty range, so the parse fails and
    // the result is 0. Parsing stops at the first non-digit: "8080\n" gives 8080, while "70000"
    // parses but is out of range and gives 0.
    const auto parsed = std::from_chars(text, text + std::max<ssize_t>(read, 0), port);
    return parsed.ec == std::errc() && port > 0 && port < 65536 ? port : 0;
}

/// Keeps the port for the next run, readable by its owner only.
void WritePort(const std::filesystem::path& file, int port) {
    // The mode given here applies only to a newly created file; the fchmod below covers one that
    // already existed.
    const int descriptor = ::open(
        file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Failing to keep the port is not an error: the next run merely has no port to try first.
    if (descriptor < 0) {
        return;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
        ::fchmod(descriptor, 0600);
        const std::string text = std::to_string(port) + "\n";
        [[maybe_unused]] const ssize_t written = ::write(descriptor, text.data(), text.size());
    }
    ::close(descriptor);
}

}  // namespace

std::unique_ptr<EmbeddedServer> EmbeddedServer::Start(
    const std::filesystem::path& database, const std::filesystem::path& balance,
    const std::string& bootstrapKey, std::string& error, std::shared_ptr<server::ServerClock> clock,
    const std::string& publicUrl, std::optional<std::uint64_t> seed,
    std::shared_ptr<engine::LogSink> log) {
    if (!log) {
        log = std::make_shared<engine::StderrLogSink>(engine::LogLevel::Warning);
    }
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
    // Copied rather than moved, because ReadPort still writes to this sink further down.
    options.logSink = log;
    std::unique_ptr<EmbeddedServer> running(new EmbeddedServer());
    // An exception from building the game becomes an error text and a null result, like the other
    // failures here.
    try {
        running->_game = std::make_unique<server::GameServer>(std::move(options));
    } catch (const std::exception& failure) {
        error = std::string("the embedded server: ") + failure.what();
        return nullptr;
    }
    running->_http = std::make_unique<httplib::Server>();
    running->_http->set_tcp_nodelay(true);
    server::InstallRoutes(*running->_http, *running->_game);
    server::SetKeepAliveLimits(*running->_http);
    server::ReusePortOfLastRun(*running->_http);
    const std::filesystem::path portFile = database.string() + ".port";
    int port = ReadPort(portFile, *log);
    // When no port was kept, or the kept one cannot be bound, the system picks a free one, which
    // replaces the number in the file.
    if (port > 0 && running->_http->bind_to_port("127.0.0.1", port)) {
        // the port of the last run
    } else {
        port = running->_http->bind_to_any_port("127.0.0.1");
        WritePort(portFile, port);
    }
    if (port <= 0) {
        error = "the embedded server found no free port on 127.0.0.1";
        return nullptr;
    }
    running->_port = port;
    running->_baseUrl = "http://127.0.0.1:" + std::to_string(port);
    // Has to follow the bind, because the fallback address contains the port that was obtained.
    running->_game->SetPublicUrl(publicUrl.empty() ? running->_baseUrl : publicUrl);
    httplib::Server* http = running->_http.get();
    // The thread uses a plain pointer to the HTTP server, which stays valid because the destructor
    // joins before the members are released.
    running->_listener = std::thread([http] { http->listen_after_bind(); });
    // A stop before the listening loop has begun would be lost, and the join would wait for
    // ever; so the server is running before it is handed out.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!http->is_running() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return running;
}

std::string EmbeddedServer::GameUrl() const {
    return _game->GameUrl();
}

EmbeddedServer::~EmbeddedServer() {
    // Start also destroys half-built objects: when the game cannot be built there is no HTTP
    // server yet, and when no port is found there is no thread to join.
    if (_http) {
        _http->stop();
    }
    if (_listener.joinable()) {
        _listener.join();
    }
}

}  // namespace app
