/*
 * Launches the command-line program as a child process and collects its exit status, signal and
 * output, with helpers that read files, run shell commands and write small bitmaps. Each runner
 * owns a temporary folder that holds the child's settings and the two files its output is
 * redirected to. Starting and finishing are separate steps, so a caller can act while the child
 * runs. Because both steps use the same two files, one runner must finish a run before it starts
 * the next.
 */
#include "cli_runner.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Appends the low `bytes` bytes of `value`, least significant first, whatever the host's byte
// order: 0x1234 in 2 bytes becomes 34 12.
void PutLittle(std::string& data, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        data += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

} // namespace

CliRunner::CliRunner() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mirastel-cli-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer.
    if (::mkdtemp(pattern.data()) != nullptr) {
        m_folder = pattern;
    }
    std::filesystem::create_directories(m_folder / "config");
}

CliRunner::~CliRunner() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::filesystem::path CliRunner::Program() {
    return std::filesystem::path(MIRASTEL_BINARY_DIR) / "bin" / "mirastel-cli";
}

bool CliRunner::HasAviPlugin() {
    CliRunner runner;
    const CliResult result = runner.Run({"filters", "--json"});
    // The search for avi begins at the export list, so an avi entry listed before it does not
    // count.
    const std::size_t exports = result.out.find("\"export\":");
    return exports != std::string::npos &&
           result.out.find("\"extension\":\"avi\"", exports) != std::string::npos;
}

std::string CliRunner::Corpus(const std::string& relative) {
    return (std::filesystem::path(MIRASTEL_CORPUS_DIR) / relative).string();
}

pid_t CliRunner::Start(const std::vector<std::string>& arguments) const {
    std::vector<std::string> words{Program().string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers refer to the buffers inside `words`, which must stay unchanged until the
    // spawn. The list ends with a null pointer.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // Inherited values are dropped so that the two entries appended below are the only ones of
        // their name.
        if (!text.starts_with("XDG_CONFIG_HOME=") && !text.starts_with("XDG_CACHE_HOME=")) {
            environment.emplace_back(text);
        }
    }
    environment.push_back("XDG_CONFIG_HOME=" + (m_folder / "config").string());
    // The plug-in probe's verdicts, shared by the runs of one build so each library of the
    // build is probed once.
    environment.push_back("XDG_CACHE_HOME=" + std::string(MIRASTEL_BINARY_DIR) + "/tests/cache");
    // Pointers are taken only once `environment` is complete, since a later push_back could move
    // its strings.
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (m_folder / ".stdout").string();
    const std::string err = (m_folder / ".stderr").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A child that reads its input meets end of file at once instead of waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

CliResult CliRunner::Finish(pid_t pid) const {
    CliResult result;
    // A failed start keeps the defaults, status -1 and signal 0; a death by signal also has status
    // -1 but a nonzero signal.
    if (pid < 0) {
        return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.out = ReadFileText((m_folder / ".stdout").string());
    result.err = ReadFileText((m_folder / ".stderr").string());
    return result;
}

CliResult CliRunner::Run(const std::vector<std::string>& arguments) const {
    return Finish(Start(arguments));
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string CommandOutput(const std::string& command) {
    // pclose runs on every return path, but its result is dropped: a command that fails still
    // yields what it printed.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        return {};
    }
    std::string text;
    char chunk[4096];
    std::size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof(chunk), pipe.get())) > 0) {
        text.append(chunk, read);
    }
    return text;
}

bool WriteTestBitmap(const std::string& path, int width, int height, int seed) {
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15, and (15 + 3) & ~3 gives 16.
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t image = stride * static_cast<uint32_t>(height);
    std::string data = "BM";
    // Pixels start after 54 bytes, a 14-byte file header and a 40-byte info header. A 4 x 2 image
    // has 24 pixel bytes, so the file size is 78.
    PutLittle(data, 54 + image, 4);
    PutLittle(data, 0, 4);
    PutLittle(data, 54, 4);
    PutLittle(data, 40, 4);
    PutLittle(data, static_cast<uint32_t>(width), 4);
    // A positive height means rows are stored bottom-up, so y = 0 below is the lowest row of the
    // picture.
    PutLittle(data, static_cast<uint32_t>(height), 4);
    PutLittle(data, 1, 2);
    PutLittle(data, 24, 2);
    PutLittle(data, 0, 4);
    PutLittle(data, image, 4);
    PutLittle(data, 2835, 4);
    PutLittle(data, 2835, 4);
    PutLittle(data, 0, 4);
    PutLittle(data, 0, 4);
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            // Bytes go in blue, green, red order, and each value wraps at 256: with seed 0, blue
            // at x = 64 is 0 again.
            row += static_cast<char>((x * 4 + seed * 16) & 0xFF);
            row += static_cast<char>((y * 4 + seed * 8) & 0xFF);
            row += static_cast<char>(((x + y) * 2 + seed * 32) & 0xFF);
        }
        row.resize(stride, '\0');
        data += row;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}
