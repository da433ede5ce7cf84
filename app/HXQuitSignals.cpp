/*
 * Carries a termination signal from its handler through a pipe to the event loop, where a socket
 * notifier runs OnReadable. That cancels the running progress dialogs, and EndOnceIdle polls until
 * none is left or the limit passes, then calls the end function. The pipe is global because a
 * signal handler receives no object, so one instance at a time owns it.
 */
#include "HXQuitSignals.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "HXProgressDialog.h"

namespace {

// The pipe the handler writes the signal's number to; a write is all a handler may safely do.
int g_pipe[2] = {-1, -1};

extern "C" void OnQuitSignal(int signal) {
    const int saved = errno;
    const char number = static_cast<char>(signal);
    // A full pipe already holds a request; nothing more to say.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

void EndBySignal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

HXQuitSignals::HXQuitSignals(std::function<void(int)> end, QObject* parent)
    : QObject(parent), m_end(end ? std::move(end) : EndBySignal) {
    // A second instance finds the pipe taken and keeps a null notifier, which also makes its
    // destructor leave the handlers and the pipe alone.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &action, &m_previous[i]);
    }
}

HXQuitSignals::~HXQuitSignals() {
    if (m_notifier == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        // The earlier handling returns before the pipe closes, so that no late signal writes to a
        // closed descriptor.
        sigaction(kSignals[i], &m_previous[i], nullptr);
    }
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void HXQuitSignals::OnReadable() {
    char numbers[16];
    ssize_t got = 0;
    int signal = 0;
    // Empties the non-blocking pipe and keeps the last number: after SIGINT then SIGTERM, the
    // program ends by SIGTERM.
    while ((got = ::read(g_pipe[0], numbers, sizeof numbers)) > 0) {
        signal = numbers[got - 1];
    }
    if (signal == 0) {
        return;
    }
    HXProgressDialog::RequestQuit();
    EndOnceIdle(signal, 0);
}

void HXQuitSignals::EndOnceIdle(int signal, int waitedMs) {
    if (!HXProgressDialog::AnyRunning() || waitedMs >= kUnwindLimitMs) {
        m_end(signal);
        return;
    }
    QTimer::singleShot(kPollMs, this,
                       [this, signal, waitedMs] { EndOnceIdle(signal, waitedMs + kPollMs); });
}
