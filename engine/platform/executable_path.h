// The file of the running program, for finding what was installed beside it. Where the program
// is not a file of its own (a phone's application runs inside the system's process), or the
// system does not say, there is none.
#pragma once

#include <filesystem>
#include <optional>

namespace engine {

/// The running program's file, absolute.
std::optional<std::filesystem::path> ExecutablePath();

}  // namespace engine
