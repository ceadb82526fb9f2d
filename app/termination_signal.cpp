#include "app/termination_signal.h"

#include <signal.h>

#include <csignal>

namespace app {

namespace {

// A signal handler can only reach a flag of the process; it is set once and read by the loop.
volatile std::sig_atomic_t g_terminationRequested = 0;

void NoteTermination(int) {
    g_terminationRequested = 1;
}

}  // namespace

void InstallTerminationHandler() {
    struct sigaction action {};
    action.sa_handler = NoteTermination;
    sigemptyset(&action.sa_mask);
    // Calls that a signal interrupts go on; the loop looks at the flag once a frame.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TerminationRequested() {
    return g_terminationRequested != 0;
}

}  // namespace app
