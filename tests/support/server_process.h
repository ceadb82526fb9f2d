// The real `idletower-server` executable as a child process of a test: started with the given
// flags on 127.0.0.1, its port read from the first line it prints (waited for with a bound), and
// ended by a signal of the test's choosing: SIGKILL for a crash, SIGTERM for a clean stop. The
// process is killed and reaped when the object goes, whatever happened before.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace test {

class ServerProcess {
  public:
    /// Starts the server with `flags` (after the executable's path); `ok()` tells whether it
    /// printed its port within `limit`, `Failure()` why not.
    ServerProcess(const std::string& executable, const std::vector<std::string>& flags,
                  std::chrono::milliseconds limit = std::chrono::seconds(20));
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool ok() const { return _port > 0; }
    const std::string& Failure() const { return _failure; }
    int Port() const { return _port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }

    /// Sends `signal` and waits for the process to end; its exit status as waitpid gives it.
    int Stop(int signal);

  private:
    pid_t _pid = -1;
    int _output = -1;
    int _port = 0;
    std::string _failure;
};

}  // namespace test
