// The flags of idletower-showcase:
//   idletower-showcase --out DIR [--only SCREEN[,SCREEN...]] [--sets 0,1,5,50,latin32,...]
//                      [--assets DIR]
// --only may be given more than once; screens are the view names the run visits (kUsage lists
// them). --sets as showcase::ParseSets reads it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/showcase/showcase_run.h"

namespace showcase {

struct ParsedFlags {
    /// Empty when the flags do not read; the reason is then in `error`.
    std::optional<RunSettings> settings;
    bool help = false;
    std::string error;
};

ParsedFlags ParseFlags(const std::vector<std::string>& arguments);

/// The usage text, with the screens and the sets.
std::string Usage();

}  // namespace showcase
