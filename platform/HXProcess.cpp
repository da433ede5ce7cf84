/*
 * Runs an outside program with posix_spawn and follows it by polling waitpid. A positive m_pid
 * means a child that this object still has to reap; Wait and Terminate both clear it once the
 * child is gone, and Reap keeps the exit status. Moving hands the child over, and both the
 * destructor and move assignment go through Terminate, so they can block while a child is being
 * ended.
 */
#include "HXProcess.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

constexpr auto kPollStep = std::chrono::milliseconds(10);
constexpr auto kTerminateGrace = std::chrono::milliseconds(1000);

} // namespace

HXProcess::~HXProcess() {
    if (m_pid > 0) {
        Terminate();
    }
}

HXProcess::HXProcess(HXProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_exitCode(other.m_exitCode) {}

HXProcess& HXProcess::operator=(HXProcess&& other) noexcept {
    if (this != &other) {
        if (m_pid > 0) {
            Terminate();
        }
        // The source is left with -1, so its destructor does not end the child that now belongs
        // here.
        m_pid = std::exchange(other.m_pid, -1);
        m_exitCode = other.m_exitCode;
    }
    return *this;
}

HXProcess HXProcess::Start(std::span<const std::string> arguments,
                           const std::filesystem::path& workingDirectory) {
    HXProcess process;
    if (arguments.empty() || arguments.front().empty()) {
        return process;
    }
    // The vector borrows the strings' own storage and ends with the null pointer that posix_spawn
    // needs; `arguments` must stay unchanged until the spawn call returns.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return process;
    }
    const std::string folder = workingDirectory.string();
    bool ready = true;
    // The change of folder is carried out in the child, so this program's own working directory
    // stays as it is.
    if (!folder.empty()) {
        ready = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) == 0;
    }
    // The tool starts with default signal handling and nothing blocked, whatever this
    // program ignores or blocks for itself.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return process;
    }
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    // The flags are what make posix_spawn apply the two signal sets; without them the sets would
    // be ignored.
    ready =
        ready && posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
        posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
    pid_t pid = -1;
    if (ready &&
        posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), environ) == 0) {
        process.m_pid = pid;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn may report a program that cannot be executed only through the child's exit
    // status 127; that is seen by Wait.
    return process;
}

void HXProcess::Reap(int status) {
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_pid = -1;
}

HXProcess::State HXProcess::Wait(std::chrono::milliseconds timeout) {
    if (m_pid <= 0) {
        // With no child left, a recorded exit status is reported again as Exited. A process that
        // never started, or whose code is -1, gives Failed.
        return m_exitCode >= 0 ? State::Exited : State::Failed;
    }
    // The deadline is tested after waitpid, so a timeout of zero still makes one check without
    // sleeping.
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            Reap(status);
            return State::Exited;
        }
        if (done < 0) {
            // The child can no longer be waited for. Forgetting its id keeps a later Terminate
            // from signalling an unrelated process that has received the same id.
            m_pid = -1;
            return State::Failed;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return State::Running;
        }
        std::this_thread::sleep_for(kPollStep);
    }
}

void HXProcess::Terminate() {
    if (m_pid <= 0) {
        return;
    }
    ::kill(m_pid, SIGTERM);
    // Wait reaps a child that goes within the grace period; only one still running is killed and
    // then waited for without a time limit.
    if (Wait(kTerminateGrace) == State::Running) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        if (::waitpid(m_pid, &status, 0) == m_pid) {
            Reap(status);
        } else {
            m_pid = -1;
        }
    }
}
