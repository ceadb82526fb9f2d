// SIGTERM and SIGINT end the game: the system asks (a logout, a shutdown, Ctrl-C), and no
// question is put to a player who may not be there. The handler only notes the request; the
// frame loop sees it and ends the run the normal way, so the store is saved, calls in flight
// are dropped and the built-in server commits and stops. Installed before SDL starts: SDL then
// leaves both signals alone, and its quit event means only the window's close button, which
// stays the phone's back key.
#pragma once

namespace app {

/// Makes SIGTERM and SIGINT requests to end the run instead of killing the process.
void InstallTerminationHandler();

/// True once SIGTERM or SIGINT has arrived.
bool TerminationRequested();

}  // namespace app
