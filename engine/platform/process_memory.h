// The memory a process has used: its peak resident set, which the system keeps for the whole
// life of the process, so two readings tell whether it grew in between. Where the system does
// not say, or for a process that is gone or not ours to read, the reading is empty.
#pragma once

#include <cstdint>
#include <optional>

namespace engine {

/// This process's peak resident memory, in bytes.
std::optional<std::uint64_t> PeakResidentBytes();

/// The peak resident memory of another process (a child the caller started), in bytes.
std::optional<std::uint64_t> PeakResidentBytesOf(std::int64_t processId);

}  // namespace engine
