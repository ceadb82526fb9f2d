// The benchmarks' scratch folder: their generated assets and data folders live there, so a run
// leaves nothing behind and never touches the user's own data.
#pragma once

#include "engine/platform/scratch_folder.h"

namespace bench {

class ScratchFolder : public engine::ScratchFolder {
  public:
    ScratchFolder() : engine::ScratchFolder("idletower-bench") {}
};

}  // namespace bench
