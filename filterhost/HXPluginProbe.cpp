#include "HXPluginProbe.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HXPluginTrace.h"

extern char** environ;

namespace {

// Probes running at once: enough that a folder of new libraries is done quickly, few enough
// that a folder of hundreds does not start hundreds of processes.
constexpr std::size_t kProbesAtOnce = 8;

using Clock = std::chrono::steady_clock;

struct Probe {
    std::size_t index = 0; // into the paths
    pid_t pid = -1;
    int output = -1; // read end of the probe's report pipe
    std::string said;
    Clock::time_point deadline;
    bool exited = false;
    int status = 0;
};

// Starts the probe program on one library with a pipe to this process as its descriptor 3
// (where it says it is done: whatever the library writes to its standard output cannot be
// taken for that), its input and output /dev/null, its errors too unless the trace is on, no
// other descriptor of ours, and the signals as a new program has them.
std::optional<Probe> StartProbe(const std::string& program, const std::string& library,
                                std::size_t index, std::chrono::milliseconds timeout) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (std::getenv("MIRASTEL_DEBUG") == nullptr) {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], kPluginProbeReportDescriptor);
    posix_spawn_file_actions_addclosefrom_np(&actions, kPluginProbeReportDescriptor + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string programArgument = program;
    std::string libraryArgument = library;
    char* argv[] = {programArgument.data(), libraryArgument.data(), nullptr};
    Probe probe;
    probe.index = index;
    probe.deadline = Clock::now() + timeout;
    const int failed =
        ::posix_spawn(&probe.pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (failed != 0) {
        ::close(pipeEnds[0]);
        return std::nullopt;
    }
    probe.output = pipeEnds[0];
    return probe;
}

void ReadWhatIsThere(Probe& probe) {
    char buffer[64];
    const ssize_t got = ::read(probe.output, buffer, sizeof buffer);
    if (got > 0) {
        // Only the first line counts; a library that writes more cannot grow this without end.
        if (probe.said.size() < 256) {
            probe.said.append(buffer, static_cast<std::size_t>(got));
        }
    } else if (got == 0 || errno != EINTR) {
        ::close(probe.output);
        probe.output = -1;
    }
}

HXPluginVerdict Finish(Probe& probe) {
    if (!probe.exited) {
        ::kill(probe.pid, SIGKILL);
        while (::waitpid(probe.pid, &probe.status, 0) < 0 && errno == EINTR) {
        }
    }
    if (probe.output >= 0) {
        ::close(probe.output);
    }
    if (!probe.exited) {
        return HXPluginVerdict::Hung;
    }
    const bool described = WIFEXITED(probe.status) && WEXITSTATUS(probe.status) == 0 &&
                           probe.said.starts_with(kPluginProbeDescribed);
    return described ? HXPluginVerdict::Described : HXPluginVerdict::Crashed;
}

// Waits until a probe has ended or passed its deadline and gives back its place in running.
std::size_t WaitForOne(std::vector<Probe>& running) {
    for (;;) {
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < running.size(); ++i) {
            Probe& probe = running[i];
            if (!probe.exited && ::waitpid(probe.pid, &probe.status, WNOHANG) == probe.pid) {
                probe.exited = true;
            }
            // A library may leave a process of its own holding the pipe: the exit decides.
            if (probe.exited || now >= probe.deadline) {
                if (probe.exited && probe.output >= 0) {
                    ::fcntl(probe.output, F_SETFL, O_NONBLOCK);
                    while (probe.output >= 0) {
                        ReadWhatIsThere(probe);
                    }
                }
                return i;
            }
        }
        std::vector<pollfd> waiting;
        for (const Probe& probe : running) {
            if (probe.output >= 0) {
                waiting.push_back({probe.output, POLLIN, 0});
            }
        }
        // Short naps: an exit shows only through waitpid.
        ::poll(waiting.data(), waiting.size(), 20);
        for (Probe& probe : running) {
            const auto ready = std::find_if(waiting.begin(), waiting.end(), [&](const pollfd& p) {
                return p.fd == probe.output && p.revents != 0;
            });
            if (probe.output >= 0 && ready != waiting.end()) {
                ReadWhatIsThere(probe);
            }
        }
    }
}

} // namespace

HXPluginProbeSettings DefaultPluginProbeSettings() {
    HXPluginProbeSettings settings;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && !self.empty()) {
        const std::filesystem::path program = self.parent_path() / kPluginProbeProgram;
        if (::access(program.c_str(), X_OK) == 0) {
            settings.program = program.string();
        }
    }
    settings.cacheFile = DefaultPluginProbeCacheFile();
    return settings;
}

std::vector<HXPluginProbeOutcome> ProbePluginLibraries(std::span<const std::string> paths,
                                                       const HXPluginProbeSettings& settings) {
    std::vector<HXPluginProbeOutcome> outcomes(paths.size());
    if (settings.program.empty()) {
        if (!paths.empty()) {
            HXPluginTrace("No %s beside the program: plug-ins are described in this process\n",
                          kPluginProbeProgram);
        }
        return outcomes;
    }
    HXPluginProbeCache cache(settings.cacheFile);
    std::vector<std::optional<HXPluginStamp>> stamps(paths.size());
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        stamps[i] = PluginStampOf(paths[i]);
        const auto known = stamps[i] ? cache.Find(*stamps[i]) : std::nullopt;
        if (known) {
            outcomes[i].verdict = *known;
        } else {
            pending.push_back(i);
        }
    }
    std::vector<Probe> running;
    std::size_t next = 0;
    bool anyProbed = false;
    while (next < pending.size() || !running.empty()) {
        while (next < pending.size() && running.size() < kProbesAtOnce) {
            const std::size_t index = pending[next++];
            auto probe = StartProbe(settings.program, paths[index], index, settings.timeout);
            if (!probe) {
                HXPluginTrace("Could not start %s for %s\n", settings.program.c_str(),
                              paths[index].c_str());
                continue; // described in this process, as without a probe
            }
            running.push_back(std::move(*probe));
        }
        if (running.empty()) {
            break;
        }
        const std::size_t done = WaitForOne(running);
        Probe probe = std::move(running[done]);
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(done));
        HXPluginProbeOutcome& outcome = outcomes[probe.index];
        outcome.verdict = Finish(probe);
        outcome.probedNow = true;
        anyProbed = true;
        if (stamps[probe.index]) {
            cache.Set(*stamps[probe.index], outcome.verdict);
        }
    }
    if (anyProbed && !settings.cacheFile.empty() && !cache.Save()) {
        HXPluginTrace("Could not save the plug-in probe's verdicts to %s\n",
                      settings.cacheFile.c_str());
    }
    return outcomes;
}
