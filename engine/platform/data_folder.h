// Where the game keeps its own files (the key-value store, the device id): one private folder
// per user, where the system keeps an application's data. Where that is comes from the
// system's backend (data_folder_linux.cpp: the XDG base-directory convention). Folders made
// here are owner-only (mode 0700) from the moment they exist; folders that already exist are
// left as they are.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace engine {

class Log;

/// The product's data folder. On Linux: $XDG_DATA_HOME/<productName> when that is set and
/// absolute, else $HOME/.local/share/<productName> (the home folder from the user database when
/// HOME is unset or relative). The program names its product; an empty name is a programmer
/// error.
std::filesystem::path DefaultDataFolder(std::string_view productName);

/// Creates the folder and its missing parents with mode 0700, logging nothing; the returned
/// error says why it failed. For callers that report the failure in their own words.
std::error_code CreatePrivateFolder(const std::filesystem::path& folder);

/// Creates the folder like CreatePrivateFolder; a failure is one error log line.
bool EnsureFolder(const std::filesystem::path& folder, Log& log);

}  // namespace engine
