// The real `idletower` as a child process of a test, its standard error in a file, in a window
// of SDL's offscreen video driver (no display needed) with dummy audio; killed and reaped when
// the object goes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/log/log.h"
#include "engine/store/key_value_store.h"
#include "support/launch_command.h"
#include "support/scratch_folder.h"

extern char** environ;

namespace test {

/// The game as a child process, its standard error in a file; killed and reaped when it goes.
class GameProcess {
  public:
    GameProcess(const std::vector<std::string>& flags, const std::filesystem::path& errors)
        : _errors(errors) {
        const std::string executable = IDLETOWER_GAME_EXECUTABLE;
        std::vector<std::string> words = test::LaunchCommand(executable, flags);
        std::vector<char*> argv;
        for (auto& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        // Under the sanitizer build, the leak check at exit would judge what the system's video
        // and audio libraries keep until the end; this test judges how the game ends.
        std::vector<std::string> environment = {"SDL_VIDEODRIVER=offscreen",
                                                "SDL_AUDIODRIVER=dummy",
                                                "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view variable = *entry;
            if (!variable.starts_with("SDL_VIDEODRIVER=") &&
                !variable.starts_with("SDL_AUDIODRIVER=") &&
                !variable.starts_with("ASAN_OPTIONS=") && !variable.starts_with("DISPLAY=")) {
                environment.emplace_back(variable);
            }
        }
        std::vector<char*> envp;
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            _pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~GameProcess() {
        if (_pid > 0 && !_status) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool Started() const { return _pid > 0; }
    std::string Errors() const { return test::ReadFile(_errors); }

    /// Waits until the game has written `text` to standard error, or has ended, or `limit`.
    bool WaitForLine(const std::string& text, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + Emulated(limit);
        while (std::chrono::steady_clock::now() < deadline && !Ended()) {
            if (Errors().find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Errors().find(text) != std::string::npos;
    }

    /// Waits for the end for at most `limit`; the exit code, or nothing when it has not ended
    /// or did not exit by itself.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + Emulated(limit);
        while (!Ended() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!_status || !WIFEXITED(*_status)) {
            return std::nullopt;
        }
        return WEXITSTATUS(*_status);
    }

    void Signal(int signal) const { ::kill(_pid, signal); }

  private:
    /// A game under an emulator runs several times slower than the machine, so the limits,
    /// which only tell a hang from a slow start or end, grow with it.
    template <class Duration>
    static Duration Emulated(Duration limit) {
        return test::EmulatorWords().empty() ? limit : limit * 4;
    }

    bool Ended() {
        if (_status) {
            return true;
        }
        int status = 0;
        if (::waitpid(_pid, &status, WNOHANG) == _pid) {
            _status = status;
        }
        return _status.has_value();
    }

    std::filesystem::path _errors;
    pid_t _pid = -1;
    std::optional<int> _status;
};

/// The game's stored text under `key` in the data folder, read as the game reads it.
inline std::string StoredText(const std::filesystem::path& dataDir, std::string_view key) {
    engine::Log log;
    engine::KeyValueStore store(dataDir / "prefs.db", log);
    return store.GetString(key);
}

}  // namespace test
