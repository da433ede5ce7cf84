// Runs the built mirastel-cli as a separate process with its output captured, in a private
// settings folder so that no test touches the user's own settings.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

struct CliResult {
    int status = -1; // the exit status, or -1 when the process died of a signal
    int signal = 0;  // the signal that ended it
    std::string out; // stdout
    std::string err; // stderr
};

class CliRunner {
public:
    CliRunner();
    ~CliRunner();
    CliRunner(const CliRunner&) = delete;
    CliRunner& operator=(const CliRunner&) = delete;

    static std::filesystem::path Program();
    // Whether the plug-in that reads and writes AVI files is installed beside the program.
    static bool HasAviPlugin();
    static std::string Corpus(const std::string& relative);

    CliResult Run(const std::vector<std::string>& arguments) const;
    // Starts the program and returns its process id; Finish waits for it.
    pid_t Start(const std::vector<std::string>& arguments) const;
    CliResult Finish(pid_t pid) const;

    // A scratch folder removed with the runner.
    const std::filesystem::path& Folder() const { return m_folder; }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }

private:
    std::filesystem::path m_folder;
};

// Writes a 24-bit BMP of width x height filled by a simple pattern that depends on `seed`.
bool WriteTestBitmap(const std::string& path, int width, int height, int seed);
// What a shell command writes to its standard output; empty when it cannot be run.
std::string CommandOutput(const std::string& command);
// The whole content of a file; empty when it cannot be read.
std::string ReadFileText(const std::string& path);
