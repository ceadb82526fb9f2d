// The HTTP face of the game server on a cpp-httplib server: POST "/" for every API call (the
// API id in the "url" header, the token in "token"), GET "/adcallback?trans_id=..&extra=.."
// for the ad network's report of a finished video, and GET "/avatar/<id>" (the client asks
// for "<photo>96") for a small picture made from the id. Every POST answers 200 with an
// enciphered envelope, whatever it carried. A restarted server listens on the port of the one
// before, since clients store its address.
#pragma once

#include <httplib.h>

#include "server/game_server.h"

namespace server {

/// Adds the routes to `http`; `game` must outlive the server's run.
void InstallRoutes(httplib::Server& http, GameServer& game);

/// Lets a server started again take its port back while connections of the last run still
/// linger on it (clients keep theirs alive), yet never share it with a server that listens.
void ReusePortOfLastRun(httplib::Server& http);

}  // namespace server
