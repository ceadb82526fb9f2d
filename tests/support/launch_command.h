// How a test starts a program of this build (the game, the server). A cross build's programs are
// for another processor, which the host runs only through an emulator (qemu-user; there is no
// binfmt handler to do it behind the test's back), so the emulator's words come first there.
#pragma once

#include <string>
#include <vector>

namespace test {

/// The emulator's command line a program of this build runs under; empty for a native build.
std::vector<std::string> EmulatorWords();

/// The whole command line that starts `executable` with `flags`; its first word is the path
/// to hand posix_spawn.
std::vector<std::string> LaunchCommand(const std::string& executable,
                                       const std::vector<std::string>& flags = {});

}  // namespace test
