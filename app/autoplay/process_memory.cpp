/*
 * Scans a process's status text line by line until the peak-memory line turns up.
 */
#include "app/autoplay/process_memory.h"

#include <fstream>
#include <sstream>

namespace app {

std::optional<std::uint64_t> PeakResidentBytes(const std::string& process) {
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) != 0) {
            continue;
        }
        std::istringstream fields(line.substr(6));
        std::uint64_t kib = 0;
        std::string unit;
        // A line of 2048 kB returns 2097152; an unreadable number or another unit gives no
        // reading.
        if (fields >> kib >> unit && unit == "kB") {
            return kib * 1024;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace app
