/*
 * Spawns a child with its standard output on a pipe and reads that pipe until a whole line has
 * come, which must be a positive port number. Each failure leaves the port at 0 and a reason in
 * _failure. A child that started but gave no port keeps running until Stop or the destructor ends
 * and reaps it.
 */
#include "support/server_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>

#include "support/launch_command.h"

extern char** environ;

namespace test {

ServerProcess::ServerProcess(const std::string& executable, const std::vector<std::string>& flags,
                             std::chrono::milliseconds limit) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        _failure = "no pipe for the server's output";
        return;
    }
    // argv points into these strings, so args must stay alive and unchanged until the spawn call
    // returns.
    std::vector<std::string> args = LaunchCommand(executable, flags);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    const int spawned = posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    // Kept open for the life of the object: without a reader, a later print by the child would
    // raise SIGPIPE or fail.
    _output = pipeEnds[0];
    if (spawned != 0) {
        // After a failed spawn the pid is unspecified, and -1 keeps Stop from signalling it.
        _pid = -1;
        _failure = "cannot start " + executable;
        return;
    }
    // The first line is the port; read it with a bound, never a fixed sleep.
    std::string line;
    // One deadline covers the whole line, so output that arrives in small pieces cannot extend the
    // wait.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd ready{_output, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            _failure = "the server printed no port within " + std::to_string(limit.count()) + " ms";
            return;
        }
        char bytes[64];
        const ssize_t got = ::read(_output, bytes, sizeof bytes);
        if (got <= 0) {
            _failure = "the server ended before it printed its port";
            return;
        }
        line.append(bytes, static_cast<std::size_t>(got));
    }
    int port = 0;
    // Parses only up to the newline: "8080\n" gives 8080, while an empty line or a number too big
    // for int is an error.
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.find('\n'), port);
    if (error != std::errc() || port <= 0) {
        _failure = "the server's first line is not a port: " + line;
        return;
    }
    _port = port;
}

int ServerProcess::Stop(int signal) {
    if (_pid <= 0) {
        return -1;
    }
    ::kill(_pid, signal);
    int status = 0;
    ::waitpid(_pid, &status, 0);
    // The pid may be reused once reaped, so a second Stop, such as the destructor's, must find -1
    // and do nothing.
    _pid = -1;
    return status;
}

ServerProcess::~ServerProcess() {
    Stop(SIGKILL);
    if (_output >= 0) {
        ::close(_output);
    }
}

}  // namespace test
