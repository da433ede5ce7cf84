#include "HXCliProgress.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) {
    g_interrupted = 1;
}

} // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Once: a second Ctrl-C while a slow step ignores the first still stops the program.
    action.sa_flags = SA_RESETHAND;
    // A closed terminal (SIGHUP) ends the work as Ctrl-C does, with the partial file removed.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    // Past the file-size limit a write fails (EFBIG) and the save is reported and cleaned up,
    // instead of the signal ending the program with the unfinished file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool WasInterrupted() {
    return g_interrupted != 0;
}

bool HXCliProgress::IsCancelled() const {
    return HXProgress::IsCancelled() || WasInterrupted();
}
