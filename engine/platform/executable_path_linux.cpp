// The running program on Linux: the link /proc/self/exe.
#include <system_error>

#include "engine/platform/executable_path.h"

namespace engine {

std::optional<std::filesystem::path> ExecutablePath() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || executable.empty()) {
        return std::nullopt;
    }
    return executable;
}

}  // namespace engine
