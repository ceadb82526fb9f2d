// Which game-server address a stored account logs in at. A server on this machine (the one a
// run starts inside the game, or a layer in front of it) may listen on another port than the run
// that stored the address, when another program holds the old one; the address it hands out now
// comes with the run (its "local-game-url" setting). A stored address on this machine
// (http://127.0.0.1 or http://localhost) is one an earlier such server handed out, and is taken
// over by the current one; any other stored address names a remote server and is kept as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Whether `address` is a plain-http address of a server on this machine.
bool IsThisMachinesAddress(std::string_view address);

/// The address to log in at: `stored`, or `localGameUrl` when `stored` is an address on this
/// machine and the run has a local server.
std::string GameAddressToUse(const std::string& stored,
                             const std::optional<std::string>& localGameUrl);
