/*
 * Starts the built-in server on scratch data folders and checks what has to outlast a restart: the
 * port, the sessions, and a working server even when the folder holds damaged or foreign files.
 * StartIn makes a plain start, StartUnblocked one that frees itself from a FIFO, and
 * EmbeddedClient then talks to the result through the client's Network while stepping a world. The
 * scratch folder carries the state from one start to the next, so each test lets the running
 * server go before it starts another on the same folder. A client connects, sends wlogin, switches
 * to the game URL it was handed and sends login before anything else.
 */
#include "app/embedded_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "client/net/network.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "engine/log/log.h"
#include "support/locked_log_sink.h"
#include "support/net_strings.h"
#include "support/scratch_folder.h"
#include "support/sqlite_file.h"
#include "support/step_until.h"
#include "support/world_fixture.h"
#include "wire/account_records.h"
#include "wire/login_records.h"

namespace {

// The arguments are the same on every call, so two starts on one folder differ only in what the
// folder and the machine's ports look like by then. On failure the result is null, and callers
// have to assert it before use.
std::unique_ptr<app::EmbeddedServer> StartIn(const test::ScratchFolder& folder) {
    std::string error;
    auto server = app::EmbeddedServer::Start(
        folder / "server.db", std::string(IDLETOWER_ASSETS_DIR) + "/server/balance.json",
        "5c3d9fa2e6b17d48", error);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns one.
    EXPECT_TRUE(server) << error;
    return server;
}

}  // namespace

// Follows the port through four starts: first, first again, second while the first is held, and
// second once more.
TEST(EmbeddedServer, ListensOnTheSamePortAsTheRunBeforeWhenItIsFree) {
    test::ScratchFolder folder;
    int first = 0;
    {
        // The inner scope destroys the server at its end; without it the next start would find the
        // port still in use.
        auto server = StartIn(folder);
        ASSERT_TRUE(server);
        first = server->Port();
        EXPECT_EQ(server->BaseUrl(), "http://127.0.0.1:" + std::to_string(first));
    }
    {
        auto again = StartIn(folder);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Port(), first) << "a stored game address stays right";
    }
    // Someone else holds the port now: another one, remembered for next time.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(first));
    // The holder sets no SO_REUSEADDR, so this bind succeeds only once the server before has let
    // go of the port.
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    int second = 0;
    {
        auto moved = StartIn(folder);
        ASSERT_TRUE(moved);
        second = moved->Port();
        EXPECT_NE(second, first);
    }
    ::close(holder);
    // Both ports are free here, so coming back to the second one shows that the move itself was
    // remembered, and that the server does not return to its first port.
    auto last = StartIn(folder);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Port(), second);
}

namespace {

// The game's pipeline against the built-in server.
struct EmbeddedClient {
    test::WorldFixture world;
    // Points at the component created in the constructor, which belongs to an object of `world`;
    // nothing here deletes it.
    Network* network = nullptr;

    explicit EmbeddedClient(const std::string& url) {
        // The batch lives until the constructor ends, so the error text and the Url are in place
        // before the creation is complete.
        engine::World::CreationBatch batch(*world);
        auto& services = world->CreateObject("services");
        test::AddNetErrorText(services);
        network = &services.AddComponent<Network>();
        // BaseUrl ends with the port number and has no slash of its own.
        network->Url = url + "/";
    }

    // Steps the world frame by frame while the network works. False means the condition never came
    // true, so callers assert the result.
    bool StepUntil(const std::function<bool()>& condition) {
        return test::StepUntilPaced(
            world->Http(), [this](double frame) { world.Step(frame); }, condition);
    }

    /// The answer of one call, or nothing with the failure in `error`.
    std::optional<std::string> Call(std::string_view id, const std::string& json,
                                    std::optional<NetError>& error) {
        std::optional<std::string> answer;
        bool failed = false;
        // The two callbacks write to locals of this function, and the wait below ends as soon as
        // either has run. An empty answer is still an answer, since the optional is what gets
        // tested.
        network->Send(
            id, json, [&](const std::string& msg) { answer = msg; }, [&] { failed = true; });
        EXPECT_TRUE(StepUntil([&] { return answer || failed; })) << id << " never ended";
        // One more short frame runs after the callback, before the error is collected.
        world.Step(0.001);
        // Assigned after a success too, so `error` speaks of this call and not of an earlier one.
        error = network->ConsumeError();
        return answer;
    }
};

}  // namespace

// One client lives through the restart without connecting or logging in again, so whatever still
// works afterwards rests on what the server kept in its folder.
TEST(EmbeddedServer, StoppedAndStartedAgainInTheSameProcessItKeepsItsSessions) {
    // Apart from the client's data folder of this test.
    test::ScratchFolder folder("server");
    auto server = StartIn(folder);
    ASSERT_TRUE(server);
    EmbeddedClient client(server->BaseUrl());
    client.network->Connect();
    ASSERT_TRUE(client.StepUntil([&] { return client.network->Connected(); }));
    std::optional<NetError> error;
    const auto who =
        client.Call("wlogin", engine::ToJson(wire::StartPage::WReq{"embedded:1", ""}), error);
    ASSERT_TRUE(who) << (error ? error->errorMsg : "");
    const auto login = engine::FromJson<wire::StartPage::WResponse>(*who).value;
    // The later calls go to this address. The client is never told another one, which is why the
    // restarted server has to listen on the same port.
    client.network->SetGameURL(login.serverURL);
    ASSERT_TRUE(
        client.Call("login", engine::ToJson(wire::StartPage::LoginReq{login.playerId}), error))
        << (error ? error->errorMsg : "");
    // The first sign-in succeeds; the second one, after the restart, counts on it having been
    // recorded.
    ASSERT_TRUE(client.Call("signin", "", error)) << (error ? error->errorMsg : "");

    // Another part of the game stops the server and starts it again, mid-run.
    const int port = server->Port();
    // Assigning the new server directly would start it while the old one still ran, because the
    // right-hand side is evaluated first, and the port would still be taken.
    server.reset();
    server = StartIn(folder);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->Port(), port) << "the stored game address stays right";

    const auto refreshed = client.Call("refresh", "", error);
    EXPECT_TRUE(refreshed) << "the session lives on: "
                           << (error ? std::to_string(error->errorCode) : "");
    // Still logged in as the player that signed in today.
    EXPECT_FALSE(client.Call("signin", "", error));
    ASSERT_TRUE(error);
    // The refusal must come from the game's rules: one that sends the player back to the start
    // would mean a lost session, and the client's own error code would mean the server never
    // answered.
    EXPECT_NE(error->action, wire::kActionBackToStart);
    EXPECT_NE(error->errorCode, wire::kClientErrorCode);
}

namespace {

/// Opens every FIFO in the folder for reading and writing and writes some bytes into it, so that
/// whoever waits on one goes on; the returned readers are closed by the caller once it has.
std::vector<int> FeedFifos(const std::filesystem::path& folder) {
    std::vector<int> readers;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat info {};
        // lstat looks at the entry itself, so a symbolic link is skipped whatever it points to.
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISFIFO(info.st_mode)) {
            continue;
        }
        // The reading end has to come first: a non-blocking open for writing fails with ENXIO
        // while nobody reads, whereas a non-blocking open for reading returns at once.
        readers.push_back(::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK));
        const int writer = ::open(entry.path().c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            const std::string junk(256, 'x');
            // The write wakes a thread already blocked in a read. How much was written does not
            // matter, hence the unused result.
            [[maybe_unused]] const auto written = ::write(writer, junk.data(), junk.size());
            ::close(writer);
        }
    }
    // Open readers keep the bytes in the pipe and also release a thread that waits to open the
    // FIFO for writing.
    return readers;
}

/// Starts the server in `folder`; a start that blocks on something in the folder fails the
/// test and is then fed so that it ends.
std::unique_ptr<app::EmbeddedServer> StartUnblocked(const test::ScratchFolder& folder,
                                                    std::shared_ptr<engine::LogSink> log) {
    // The async policy is required: a deferred task would not run during wait_for, and the start
    // would then block this thread.
    auto started = std::async(std::launch::async, [&] {
        std::string error;
        auto server = app::EmbeddedServer::Start(
            folder / "server.db", std::string(IDLETOWER_ASSETS_DIR) + "/server/balance.json",
            "5c3d9fa2e6b17d48", error, {}, {}, {}, log);
        EXPECT_TRUE(server) << error;
        return server;
    });
    if (started.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the start blocked on a file of the data folder";
        // Just failing and returning would not do, because the future of std::async waits for its
        // task when destroyed and the test would hang there.
        const auto readers = FeedFifos(folder.Path());
        started.wait();
        for (const int reader : readers) {
            ::close(reader);
        }
    }
    return started.get();
}

/// What lies at `path`, to tell that a moved-aside thing is what was there.
std::string Signature(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return "missing";
    }
    // A FIFO has to be recognised before the read at the end, which would block on it.
    if (S_ISFIFO(info.st_mode)) {
        return "fifo";
    }
    if (S_ISLNK(info.st_mode)) {
        return "link to " + std::filesystem::read_symlink(path).string();
    }
    if (S_ISDIR(info.st_mode)) {
        std::string names = "folder:";
        // The order of a directory listing is unspecified; the one folder made here holds a single
        // entry and gives "folder: inside".
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            names += " " + entry.path().filename().string();
        }
        return names;
    }
    const std::string bytes = test::ReadFile(path);
    // The hash is compared only within one run of the program, which is as far as std::hash
    // promises equal results.
    return "file of " + std::to_string(bytes.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(bytes));
}

// The mask drops the file type and leaves the permission bits. A missing file gives 0, which
// cannot pass for the expected 0600.
unsigned ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

std::vector<std::filesystem::path> FilesStartingWith(const std::filesystem::path& folder,
                                                     const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            found.push_back(entry.path());
        }
    }
    return found;
}

std::string StoreFixture(const std::string& name) {
    return test::ReadFile(std::filesystem::path(IDLETOWER_TEST_FIXTURES) / "store" / name);
}

/// Something in the place of one of the server's files.
struct FileCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    /// The file it takes the place of: "" the database, "-wal" its journal, ".port" the port.
    const char* suffix;
    // Gets the full path to occupy and runs before the server starts.
    std::function<void(const std::filesystem::path& file)> make;
};

// GoogleTest finds this by its name and argument type; otherwise it would print the raw bytes of
// the struct.
void PrintTo(const FileCase& damage, std::ostream* out) {
    *out << damage.name;
}

class DamagedServerFile : public ::testing::TestWithParam<FileCase> {};

/// Logs in as a new player through the game's pipeline: the server works.
void ExpectPlayable(app::EmbeddedServer& server) {
    // Counts across all tests of the process, so each call logs in with a code not used before,
    // such as "files:1" and then "files:2".
    static int logins = 0;
    const std::string code = "files:" + std::to_string(++logins);
    EmbeddedClient client(server.BaseUrl());
    client.network->Connect();
    ASSERT_TRUE(client.StepUntil([&] { return client.network->Connected(); }));
    std::optional<NetError> error;
    const auto who = client.Call("wlogin", engine::ToJson(wire::StartPage::WReq{code, ""}), error);
    ASSERT_TRUE(who) << (error ? error->errorMsg : "");
    const auto login = engine::FromJson<wire::StartPage::WResponse>(*who).value;
    client.network->SetGameURL(login.serverURL);
    EXPECT_TRUE(
        client.Call("login", engine::ToJson(wire::StartPage::LoginReq{login.playerId}), error))
        << (error ? error->errorMsg : "");
}

}  // namespace

TEST_P(DamagedServerFile, IsMovedAsideWithOneErrorAndAFreshOneIsStartedWithoutBlocking) {
    test::ScratchFolder folder("server");
    const FileCase& damage = GetParam();
    const std::filesystem::path target = folder.Path() / (std::string("server.db") + damage.suffix);
    damage.make(target);
    // Taken before the start, because afterwards a fresh file lies at this path.
    const std::string original = Signature(target);
    auto log = std::make_shared<test::LockedLogSink>();

    auto server = StartUnblocked(folder, log);
    ASSERT_TRUE(server);
    EXPECT_EQ(log->CountContaining(engine::LogLevel::Error, "moved it aside"), 1) << log->Lines();
    // The port file goes aside under its own name, a journal beside the name of its database.
    const bool port = std::string_view(damage.suffix) == ".port";
    std::optional<std::filesystem::path> kept;
    for (const auto& path : FilesStartingWith(
             folder.Path(), port ? "server.db.port.corrupt-" : "server.db.corrupt-")) {
        const std::string name = path.filename().string();
        const bool journal = name.ends_with("-wal") || name.ends_with("-shm");
        // Picks the one moved file that corresponds to the damage. For "-wal" it must be a
        // journal; for "" it must not be, so a journal moved along with a broken database is
        // passed over. Any match will do for the port, whose prefix is already its own.
        if (port || journal == (std::string_view(damage.suffix) == "-wal")) {
            kept = path;
        }
    }
    ASSERT_TRUE(kept) << "nothing was moved aside";
    EXPECT_EQ(Signature(*kept), original) << "what was there is kept as it was";
    // Only a regular file begins this way, so a FIFO, link or folder left in place fails here.
    EXPECT_EQ(Signature(target).substr(0, 5), "file ");
    EXPECT_EQ(ModeOf(target), 0600u);
    ExpectPlayable(*server);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedServerFile,
    ::testing::Values(
        FileCase{"Garbage", "",
                 [](const auto& file) { test::WriteFile(file, StoreFixture("garbage.bin")); }},
        FileCase{"Truncated", "",
                 [](const auto& file) { test::WriteFile(file, StoreFixture("truncated.db")); }},
        FileCase{"HeaderOnly", "",
                 [](const auto& file) { test::WriteFile(file, StoreFixture("header_only.db")); }},
        FileCase{"DamagedPage", "",
                 [](const auto& file) { test::WriteFile(file, StoreFixture("damaged_page.db")); }},
        FileCase{"PlayersOfAnotherShape", "",
                 [](const auto& file) {
                     // A valid SQLite file whose table has the wrong columns, so a check of the
                     // file format alone would let it through.
                     test::RunSql(file, "CREATE TABLE players (id TEXT, name TEXT)");
                 }},
        FileCase{"Fifo", "", [](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        FileCase{"Folder", "",
                 [](const auto& file) {
                     std::filesystem::create_directory(file);
                     // Gives the folder some content, which its signature then shows to have moved
                     // along.
                     test::WriteFile(file / "inside", "kept");
                 }},
        FileCase{"LinkToADevice", "",
                 [](const auto& file) { std::filesystem::create_symlink("/dev/null", file); }},
        FileCase{"FifoAsItsJournal", "-wal",
                 [](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        FileCase{"FifoAsThePortFile", ".port",
                 [](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmbeddedServer, ItsFilesAreTheOwnersOnlyAlsoWhenAnEarlierRunMadeThemForAll) {
    test::ScratchFolder folder("server");
    const auto files = {folder / "server.db", folder / "server.db-wal", folder / "server.db-shm",
                        folder / "server.db.port"};
    {
        auto server = StartIn(folder);
        ASSERT_TRUE(server);
        ExpectPlayable(*server);
        // Checked while the server runs, since SQLite normally removes the -wal and -shm files
        // when the last connection closes.
        for (const auto& file : files) {
            EXPECT_EQ(ModeOf(file), 0600u) << file;
        }
    }
    // Only these two are sure to remain between runs. Mode 0644 lets everyone read them, and the
    // next start has to take that back.
    for (const auto& file : {folder / "server.db", folder / "server.db.port"}) {
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    }
    auto again = StartIn(folder);
    ASSERT_TRUE(again);
    ExpectPlayable(*again);
    for (const auto& file : files) {
        EXPECT_EQ(ModeOf(file), 0600u) << file;
    }
}
