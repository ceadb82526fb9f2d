// The game's asset folder as the tests read it.
#pragma once

#include <filesystem>

namespace test {

inline const std::filesystem::path kAssets = IDLETOWER_ASSETS_DIR;

}  // namespace test
