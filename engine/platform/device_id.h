// The identifier of this installation: 32 lower-case hex digits made from random bytes the first
// time, kept in the file "device_id" in the data folder and read back on every later call. The
// file is replaced atomically (temporary file, fsync, rename), so a crash never leaves half an
// id behind. A missing, empty or malformed file is replaced by a new id; a folder that cannot
// be written yields a fresh id that lasts only as long as the caller keeps it, so read it once
// per run. Nothing here depends on the system: the id lives wherever the data folder is.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class Log;

/// The device id kept in `dataFolder` (made, with the folder, when missing or malformed).
std::string DeviceId(const std::filesystem::path& dataFolder, Log& log);

}  // namespace engine
