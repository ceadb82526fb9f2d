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

/// A connection idle this long is closed by the server; clients stop reusing one that has been
/// idle nearly as long, so that no request meets a connection as it closes.
inline constexpr time_t kKeepAliveSeconds = 5;
/// Answers per connection before the server closes it. Far above what a session sends in a
/// burst: every close provokes re-sends of the requests already on their way.
inline constexpr std::size_t kKeepAliveRequests = 1000;

/// Adds the routes to `http`; `game` must outlive the server's run.
void InstallRoutes(httplib::Server& http, GameServer& game);

/// Sets the keep-alive limits above on a server that clients use.
void SetKeepAliveLimits(httplib::Server& http);

/// Lets a server started again take its port back while connections of the last run still
/// linger on it (clients keep theirs alive), yet never share it with a server that listens.
void ReusePortOfLastRun(httplib::Server& http);

}  // namespace server
