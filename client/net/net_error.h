// A failed server call as the screens see it: the server's refusal, or code 1000 for what the
// client detected itself (time limit, HTTP error, no network, an answer it cannot read).
#pragma once

#include <string>

#include "wire/envelope.h"

using NetError = wire::NetError;

/// The client's own failure: code 1000, the "net_error" text, shown to the player.
NetError ClientNetError();
