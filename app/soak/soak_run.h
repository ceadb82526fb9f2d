// A soak run: one reference server (idletower-server, on a free port of 127.0.0.1, its clock
// running `speed` times real time) and many autoplay clients against it, each its own process
// (`idletower --autoplay`, since the client's services are one per process) with its own data
// folder under the scratch folder, all playing the same stretch of game time at that speed.
// When every client has ended (or overrun its time by far and been killed), the server is
// stopped, each summary is read back and the run is checked (soak_checks.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/soak/soak_checks.h"

namespace app {

struct SoakSettings {
    int clients = 50;
    /// Game seconds each client plays.
    double gameSeconds = 24 * 3600;
    /// Game time runs this many times real time, on the server and in every client.
    double speed = 60;
    int fps = 60;
    /// The folder of the idletower and idletower-server executables.
    std::filesystem::path binaries;
    /// Words put before each program's own command line: an emulator's, when the executables
    /// are for another processor than the one the run is on.
    std::vector<std::string> launcher;
    /// Emptied, then holds the server's database and log and one folder per client.
    std::filesystem::path scratch;
    std::uint32_t seed = 1;
    SoakLimits limits;
    /// Hears a line now and then while the run goes.
    std::function<void(const std::string&)> progress;
};

struct SoakResult {
    /// Set when the run could not start (no server, no executables).
    std::string error;
    std::vector<ClientOutcome> clients;
    double realSeconds = 0;
    /// The server's peak memory (MiB) just before it was stopped; 0 when unread.
    double serverMemory = 0;
    SoakVerdict verdict;
};

SoakResult RunSoak(const SoakSettings& settings);

/// The run as a table for a person: one line a client, the server's facts, the violations.
std::string FormatSoak(const SoakSettings& settings, const SoakResult& result);

}  // namespace app
