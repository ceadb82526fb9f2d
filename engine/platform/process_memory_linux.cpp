// Process memory on Linux: the "VmHWM" line of /proc/<pid>/status.
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/process_memory.h"

namespace engine {

namespace {

std::optional<std::uint64_t> PeakFromStatus(const std::string& process) {
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) != 0) {
            continue;
        }
        std::istringstream fields(line.substr(6));
        std::uint64_t kib = 0;
        std::string unit;
        if (fields >> kib >> unit && unit == "kB") {
            return kib * 1024;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> PeakResidentBytes() {
    return PeakFromStatus("self");
}

std::optional<std::uint64_t> PeakResidentBytesOf(std::int64_t processId) {
    if (processId <= 0) {
        return std::nullopt;  // not a process: 0 and negative ids name groups to kill, not files
    }
    return PeakFromStatus(std::to_string(processId));
}

}  // namespace engine
