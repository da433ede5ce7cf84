// Fault signals thrown as System. A handler is process-wide, so it is installed once and asks
// whether the faulting thread enabled the translation; a thread that did not, and any fault
// that the kernel did not raise for the thread's own instruction, gets the default action.
//
// The handler runs with SA_NODEFER so that unwinding out of it leaves the signal unblocked.
// Stack overflow is not translated: there is no stack left to run the handler on, and
// unwinding from an alternate stack is not reliable, so the process ends as it would anyway.
#include "ExceptionSpace/Exceptions.h"

#include <csignal>
#include <mutex>

namespace ExceptionSpace {

void TranslateFault(int signal);

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

thread_local bool translationEnabled = false;

void RestoreDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void OnFault(int signal, siginfo_t* info, void*) {
    const bool raisedByKernel = info != nullptr && info->si_code > 0;
    if (translationEnabled && raisedByKernel) {
        TranslateFault(signal);
    }
    // Returning re-runs the faulting instruction, which now meets the default action; a
    // signal sent from outside is raised again for the same effect.
    RestoreDefault(signal);
    if (!raisedByKernel) {
        raise(signal);
    }
}

void InstallHandlers() {
    for (const int signal : kFaultSignals) {
        struct sigaction action {};
        action.sa_sigaction = OnFault;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

} // namespace

void TranslateFault(int signal) {
    System::ThrowInstance(signal);
}

void System::ThrowInstance(int) {
    throw System();
}

void System::Enable() {
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
    translationEnabled = true;
}

void System::Disable() {
    translationEnabled = false;
}

} // namespace ExceptionSpace
