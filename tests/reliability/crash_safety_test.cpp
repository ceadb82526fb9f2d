// Crash safety of the two databases: a child process writes in a loop and is killed with
// SIGKILL at a random moment (seeded, so a failure repeats); before going on after each write
// that returned, it tells the parent through a pipe. The parent then opens the files itself and
// checks that they open cleanly (no damaged-file recovery, integrity intact) and hold every
// write the child had reported, plus at most the one in flight, whole or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "engine/log/log.h"
#include "engine/store/key_value_store.h"
#include "server/balance.h"
#include "server/game_server.h"
#include "server/player_store.h"
#include "server/server_clock.h"
#include "support/scratch_folder.h"
#include "wire/api_calls.h"
#include "wire/cryption.h"
#include "wire/envelope.h"
#include "wire/login_records.h"
#include "wire/session_records.h"

#ifndef IDLETOWER_ASSETS_DIR
#define IDLETOWER_ASSETS_DIR "assets"
#endif

namespace {

constexpr std::uint32_t kSeed = 20261222;
constexpr int kRounds = 16;

/// A child process writing in a loop, and the read end of the pipe it reports through.
struct Writer {
    pid_t pid = -1;
    int reports = -1;
};

/// Forks a child that runs `body` with the write end of the report pipe, then ends without
/// running any destructor of the parent's objects.
Writer Spawn(const std::function<void(int)>& body) {
    int ends[2];
    if (::pipe(ends) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        try {
            body(ends[1]);
        } catch (...) {
            ::_exit(8);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        ADD_FAILURE() << "fork failed";
        return {};
    }
    return {pid, ends[0]};
}

/// Tells the parent that write number `step` has returned; blocks while the pipe is full, so
/// the child never runs ahead of what the parent can know.
void Report(int pipe, std::uint32_t step) {
    const char* bytes = reinterpret_cast<const char*>(&step);
    std::size_t written = 0;
    while (written < sizeof step) {
        const ssize_t n = ::write(pipe, bytes + written, sizeof step - written);
        if (n <= 0) {
            ::_exit(4);
        }
        written += static_cast<std::size_t>(n);
    }
}

/// Reads one report; nothing once the child has gone.
std::optional<std::uint32_t> ReadReport(int pipe) {
    std::uint32_t step = 0;
    char* bytes = reinterpret_cast<char*>(&step);
    std::size_t read = 0;
    while (read < sizeof step) {
        const ssize_t n = ::read(pipe, bytes + read, sizeof step - read);
        if (n <= 0) {
            return std::nullopt;
        }
        read += static_cast<std::size_t>(n);
    }
    return step;
}

/// Lets the child run for a random moment (sometimes before its first write has returned,
/// sometimes well into the loop), kills it, and answers the last step it reported (0: none).
std::uint32_t KillAtRandom(Writer& writer, std::mt19937& random) {
    const bool waitForFirst = random() % 4 != 0;
    std::uint32_t last = 0;
    if (waitForFirst) {
        if (const auto step = ReadReport(writer.reports)) {
            last = *step;
        }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40'000));
    ::kill(writer.pid, SIGKILL);
    int status = 0;
    ::waitpid(writer.pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended on its own (status " << status << ")";
    while (const auto step = ReadReport(writer.reports)) {
        last = *step;
    }
    ::close(writer.reports);
    return last;
}

bool HasDamagedCopies(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string IntegrityOf(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(raw);
    return verdict;
}

// --- The key-value store -------------------------------------------------------------------

constexpr int kKeys = 24;

using Value = std::variant<std::int32_t, std::string>;
using Contents = std::map<std::string, Value>;

/// One change of a step: a value for the key, or its deletion.
struct Change {
    std::string key;
    std::optional<Value> value;
};

/// The changes of step `step` of round `round`, the same in the child and in the parent's
/// model: an integer, a text of up to 16 KB (so that a save spans many pages), and now and
/// then a deletion.
std::vector<Change> ChangesOf(int round, std::uint32_t step) {
    std::vector<Change> changes;
    changes.push_back({"n" + std::to_string(step % kKeys),
                       static_cast<std::int32_t>(round * 1'000'000 + static_cast<int>(step))});
    const std::size_t length = (step * 37 + static_cast<std::uint32_t>(round)) % 17 * 1000;
    std::string text = "r" + std::to_string(round) + "s" + std::to_string(step) + ":";
    text.resize(text.size() + length, static_cast<char>('a' + step % 26));
    changes.push_back({"t" + std::to_string(step * 7 % kKeys), std::move(text)});
    if (step % 5 == 0) {
        changes.push_back({"t" + std::to_string((step * 3 + 1) % kKeys), std::nullopt});
    }
    return changes;
}

void Apply(Contents& contents, const std::vector<Change>& changes) {
    for (const auto& change : changes) {
        if (change.value) {
            contents[change.key] = *change.value;
        } else {
            contents.erase(change.key);
        }
    }
}

/// Everything the store holds under the keys the writers use.
Contents Read(const engine::KeyValueStore& store) {
    static const std::string kNoText = "\x01no text";
    Contents contents;
    for (const char* prefix : {"n", "t"}) {
        for (int i = 0; i < kKeys; ++i) {
            const std::string key = prefix + std::to_string(i);
            if (!store.HasKey(key)) {
                continue;
            }
            const std::string text = store.GetString(key, kNoText);
            if (text != kNoText) {
                contents[key] = text;
            } else {
                contents[key] = store.GetInt(key);
            }
        }
    }
    return contents;
}

/// The child: sets and saves step after step, reporting each save that returned true.
void WriteStoreForever(const std::filesystem::path& file, int round, int pipe) {
    engine::Log log;
    engine::KeyValueStore store(file, log);
    for (std::uint32_t step = 1; step < 1'000'000; ++step) {
        for (const auto& change : ChangesOf(round, step)) {
            if (!change.value) {
                store.DeleteKey(change.key);
            } else if (const auto* number = std::get_if<std::int32_t>(&*change.value)) {
                store.SetInt(change.key, *number);
            } else {
                store.SetString(change.key, std::get<std::string>(*change.value));
            }
        }
        if (!store.Save()) {
            ::_exit(5);
        }
        Report(pipe, step);
    }
}

TEST(CrashSafety, KeyValueStoreKeepsEverySaveThatReturned) {
    test::ScratchFolder scratch;
    const auto file = scratch / "prefs.db";
    std::mt19937 random(kSeed);
    Contents before;  // what the file held when the round's writer started
    int steps = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("seed " + std::to_string(kSeed) + ", round " + std::to_string(round));
        Writer writer = Spawn([&](int pipe) { WriteStoreForever(file, round, pipe); });
        ASSERT_GT(writer.pid, 0);
        const std::uint32_t reported = KillAtRandom(writer, random);
        steps += static_cast<int>(reported);

        engine::Log log;
        auto& lines = log.AddSink<engine::CaptureLogSink>();
        engine::KeyValueStore store(file, log);
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_TRUE(lines.Entries().empty()) << lines.Entries().front().text;
        EXPECT_FALSE(HasDamagedCopies(scratch.Path()));

        // The file holds exactly the state after the last reported save, or after the one
        // that was in flight when the kill came.
        Contents expected = before;
        for (std::uint32_t step = 1; step <= reported; ++step) {
            Apply(expected, ChangesOf(round, step));
        }
        Contents inFlight = expected;
        Apply(inFlight, ChangesOf(round, reported + 1));
        const Contents found = Read(store);
        EXPECT_TRUE(found == expected || found == inFlight)
            << "after " << reported << " reported saves the store holds " << found.size()
            << " keys, expected " << expected.size() << " (or " << inFlight.size() << ")";
        before = found;
    }
    EXPECT_EQ(IntegrityOf(file), "ok");
    // Most rounds must have killed the writer in the middle of its loop, not before it began.
    EXPECT_GE(steps, kRounds);
}

// --- The reference server's database --------------------------------------------------------

/// The client side of one session on a server in the same process.
class Client {
  public:
    explicit Client(server::GameServer& game)
        : _game(game), _cipher(Cryption::Create(server::kDefaultBootstrapKey)) {}

    /// The answer record's text of a successful call; nothing for a refusal.
    std::optional<std::string> Call(std::string_view id, const std::string& plain) {
        const std::string answer =
            _game.HandlePost(id, _token, "", _cipher->ConductEncryption(plain));
        const auto opened = _cipher->ConductDecrypt(answer);
        if (!opened) {
            return std::nullopt;
        }
        const auto envelope = engine::FromJson<wire::Request::Response>(*opened);
        if (!envelope || envelope.value.status != wire::kSuccessStatus) {
            return std::nullopt;
        }
        return envelope.value.msg;
    }

    bool Connect(const std::string& deviceId) {
        const auto answer =
            Call(wire::api::Connect::id, engine::ToJson(wire::Network::ConnectReq{deviceId}));
        const auto session = answer ? engine::FromJson<wire::Network::ConnectResp>(*answer)
                                    : engine::JsonResult<wire::Network::ConnectResp>{{}, "refused"};
        if (!session) {
            return false;
        }
        _token = session.value.token;
        _cipher = Cryption::Create(session.value.signKey);
        return _cipher != nullptr;
    }

  private:
    server::GameServer& _game;
    std::shared_ptr<Cryption> _cipher;
    std::string _token;
};

std::string WeChatUser(int round, std::uint32_t step) {
    return "r" + std::to_string(round) + "p" + std::to_string(step);
}

std::string DeviceOf(int round) {
    return "device-" + std::to_string(round);
}

server::ServerOptions OptionsFor(const std::filesystem::path& file) {
    server::ServerOptions options;
    options.balance =
        server::LoadBalance(std::string(IDLETOWER_ASSETS_DIR) + "/server/balance.json").value;
    options.database = file;
    options.clock = std::make_shared<server::ManualServerClock>(1'766'376'000'000);
    return options;
}

/// The child: a new player by WeChat login per step, each reported once its answer is in.
void SignUpForever(const std::filesystem::path& file, int round, int pipe) {
    server::ServerOptions options = OptionsFor(file);
    options.seed = static_cast<std::uint64_t>(round);
    server::GameServer game(std::move(options));
    Client client(game);
    if (!client.Connect(DeviceOf(round))) {
        ::_exit(6);
    }
    for (std::uint32_t step = 1; step < 1'000'000; ++step) {
        const wire::StartPage::WReq request{WeChatUser(round, step) + ":1", ""};
        if (!client.Call(wire::api::WLogin::id, engine::ToJson(request))) {
            ::_exit(7);
        }
        Report(pipe, step);
    }
}

/// Which parts of step's sign-up are in the database: the player, its used code, and the
/// device binding. Leaves the database as it was.
struct SignUp {
    bool player = false;
    bool code = false;
    bool device = false;
};

SignUp SignUpOf(server::PlayerStore& store, int round, std::uint32_t step) {
    SignUp found;
    store.Begin();
    const auto player = store.FindPlayerByWeChat(WeChatUser(round, step));
    found.player = player.has_value();
    found.code = !store.UseCode(WeChatUser(round, step) + ":1");
    found.device = player && store.IsDeviceBound(DeviceOf(round), *player);
    store.Rollback();
    return found;
}

TEST(CrashSafety, ServerDatabaseKeepsEveryAnsweredCall) {
    test::ScratchFolder scratch;
    const auto file = scratch / "server.db";
    std::mt19937 random(kSeed + 1);
    int steps = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("seed " + std::to_string(kSeed + 1) + ", round " + std::to_string(round));
        Writer writer = Spawn([&](int pipe) { SignUpForever(file, round, pipe); });
        ASSERT_GT(writer.pid, 0);
        const std::uint32_t reported = KillAtRandom(writer, random);
        steps += static_cast<int>(reported);

        std::unique_ptr<server::PlayerStore> store;
        ASSERT_NO_THROW(store = std::make_unique<server::PlayerStore>(file));
        for (std::uint32_t step = 1; step <= reported; ++step) {
            const SignUp found = SignUpOf(*store, round, step);
            ASSERT_TRUE(found.player && found.code && found.device)
                << "answered sign-up " << step << " of " << reported << " is missing a part";
        }
        // The call in flight is in whole or not at all; nothing after it was ever sent.
        const SignUp inFlight = SignUpOf(*store, round, reported + 1);
        EXPECT_TRUE(inFlight.player == inFlight.code && inFlight.code == inFlight.device);
        const SignUp after = SignUpOf(*store, round, reported + 2);
        EXPECT_FALSE(after.player || after.code || after.device);
        store.reset();
        EXPECT_EQ(IntegrityOf(file), "ok");
    }
    // The server opens the file the kills left, as a restarted server would.
    EXPECT_NO_THROW(server::GameServer{OptionsFor(file)});
    EXPECT_GE(steps, kRounds);
}

}  // namespace
