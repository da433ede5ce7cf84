// An outside program started with an argument vector (never through a shell), waited for in
// steps, and ended when the user gives up on it.
#pragma once

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <sys/types.h>

class HXProcess {
public:
    enum class State { Running, Exited, Failed };

    HXProcess() = default;
    // A process still running when its owner goes is ended, so none is left behind.
    ~HXProcess();
    HXProcess(HXProcess&& other) noexcept;
    HXProcess& operator=(HXProcess&& other) noexcept;
    HXProcess(const HXProcess&) = delete;
    HXProcess& operator=(const HXProcess&) = delete;

    // arguments[0] is the program's path, searched nowhere else. An empty working directory
    // keeps ours. Not started (IsStarted false) when the program cannot be run.
    static HXProcess Start(std::span<const std::string> arguments,
                           const std::filesystem::path& workingDirectory = {});

    bool IsStarted() const { return m_pid > 0; }
    // Waits up to `timeout` for the process to end.
    State Wait(std::chrono::milliseconds timeout);
    // Asks the process to end, then forces it after a short grace; reaps it.
    void Terminate();
    // The exit status once it has exited; -1 before or when killed by a signal.
    int ExitCode() const { return m_exitCode; }

private:
    void Reap(int status);

    pid_t m_pid = -1;
    int m_exitCode = -1;
};
