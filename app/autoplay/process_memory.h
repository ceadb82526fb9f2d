// The memory a process has used: its peak resident set ("VmHWM" of /proc/<pid>/status), which
// the kernel keeps for the whole life of the process, so two readings tell whether it grew in
// between. Linux only; elsewhere, or for a process that is gone, the reading is empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

/// In bytes; `process` is "self" or a process id.
std::optional<std::uint64_t> PeakResidentBytes(const std::string& process = "self");

}  // namespace app
