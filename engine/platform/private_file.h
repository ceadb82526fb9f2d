// Writing the game's own files in its data folder: every file is owner-only (0600) whatever
// the umask, and is replaced whole (a temporary file renamed into place), so that readers see
// the old file or the new one, never a part of either, and whatever stood at the path (an old
// file readable by others, a FIFO) is replaced rather than opened.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace engine {

/// Writes the new file's bytes to the descriptor it is given; an error abandons the file.
using FillFile = std::function<std::error_code(int descriptor)>;

/// Replaces `file` by an owner-only file filled by `fill`, making its folder (0700) when
/// missing. `durable` syncs the file and the folder, so that the new file survives a power loss.
std::error_code ReplaceFile(const std::filesystem::path& file, const FillFile& fill, bool durable);
/// The same with the file's bytes.
std::error_code ReplaceFile(const std::filesystem::path& file, std::string_view bytes,
                            bool durable);
/// Writes every byte to the descriptor.
std::error_code WriteAll(int descriptor, std::string_view bytes);

}  // namespace engine
