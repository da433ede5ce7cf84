/*
 * Gives each test a temporary folder holding its own copy of the command-line tool, and reads back
 * what the tool produces. The ProgramFolder constructor lays out the tree, plug-ins are copied in,
 * and Run starts the tool through RunProcess with its settings, data and cache folders pointed
 * into that tree. ReadBmpRgb and ReadReference bring pictures into one RGB layout for comparison.
 * The destructor deletes the tree, so results must be read while the object lives.
 */
#include "program_folder.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace mrptest {
namespace {

// A file that cannot be opened gives an empty string, which callers see as missing output or an
// undecodable picture.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads count bytes, least significant first: 36 04 (hex) gives 0x436 = 1078. The caller must make
// sure the bytes exist; the cast keeps values from 0x80 up from being sign-extended.
uint32_t Little(const std::string& bytes, std::size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

} // namespace

std::filesystem::path BuiltFilters() {
    return std::filesystem::path(MIRASTEL_BINARY_DIR) / "bin" / "filters";
}

std::string CorpusImage(const std::string& name) {
    return (std::filesystem::path(MIRASTEL_CORPUS_DIR) / "images" / name).string();
}

ProgramFolder::ProgramFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mrpsupport-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so afterwards pattern holds the real folder
    // name.
    if (::mkdtemp(pattern.data()) != nullptr) {
        m_root = pattern;
    }
    // Also creates the bin folder above it, which the copies below need.
    std::filesystem::create_directories(Filters());
    std::filesystem::create_directories(m_root / "config");
    std::filesystem::create_directories(DataHome());
    const std::filesystem::path built = std::filesystem::path(MIRASTEL_BINARY_DIR) / "bin";
    std::filesystem::copy_file(built / "mirastel-cli", Program());
    // Installed beside the tool, as the probe that describes new plug-ins.
    std::error_code absent;
    // The error_code overload lets setup continue when the probe was not built, whereas a missing
    // tool throws above.
    std::filesystem::copy_file(built / "mirastel-plugin-probe",
                               Program().parent_path() / "mirastel-plugin-probe", absent);
}

ProgramFolder::~ProgramFolder() {
    std::error_code ignored;
    // A test may have taken away write permission on the filters folder, which would stop its
    // entries from being removed. The error_code forms keep the destructor from throwing.
    std::filesystem::permissions(Filters(), std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_root, ignored);
}

void ProgramFolder::AddPlugin(const std::string& fileName) {
    AddPluginFile(BuiltFilters() / fileName);
}

void ProgramFolder::AddPluginFile(const std::filesystem::path& file) {
    std::filesystem::copy_file(file, Filters() / file.filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

RunResult ProgramFolder::Run(const std::vector<std::string>& arguments) const {
    std::vector<std::string> words{Program().string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // Output goes to fixed file names in the root, so runs in one ProgramFolder must not overlap.
    return RunProcess(words,
                      {"XDG_CONFIG_HOME=" + (m_root / "config").string(),
                       "XDG_DATA_HOME=" + DataHome().string(),
                       "XDG_CACHE_HOME=" + (m_root / "cache").string()},
                      m_root);
}

RunResult RunProcess(std::vector<std::string> words, const std::vector<std::string>& extra,
                     const std::filesystem::path& scratch) {
    std::vector<char*> argv;
    // The argument array points into words, which must not change from here until the spawn.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& e) {
            // The '=' is part of the comparison, so an entry for XDG_DATA_HOME does not displace
            // XDG_DATA_HOME_X.
            return text.starts_with(e.substr(0, e.find('=') + 1));
        });
        if (!replaced) {
            environment.emplace_back(text);
        }
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    // Pointers are taken only once environment is complete, since growing the vector could move
    // the strings.
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    const std::string out = (scratch / ".stdout").string();
    const std::string err = (scratch / ".stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files rather than pipes, so a child with much output cannot block on a full pipe while the
    // parent waits.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    RunResult result;
    // The p form searches PATH for names without a slash, such as cmake.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // Status -1 stands both for a child ended by a signal and for one that never started.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    return result;
}

RgbImage ReadBmpRgb(const std::string& path) {
    const std::string bytes = ReadAll(path);
    RgbImage image;
    // 54 bytes cover the file header (14) and the smallest info header accepted here (40), so the
    // fixed-offset reads below stay in range. A nonzero compression field is refused.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || Little(bytes, 30, 4) != 0) {
        return image;
    }
    const uint32_t offset = Little(bytes, 10, 4);
    const uint32_t headerSize = Little(bytes, 14, 4);
    const auto width = static_cast<int32_t>(Little(bytes, 18, 4));
    const auto height = static_cast<int32_t>(Little(bytes, 22, 4));
    const uint32_t bits = Little(bytes, 28, 2);
    uint32_t colours = Little(bytes, 46, 4);
    // In a BMP header, zero colours used means the full table.
    if (colours == 0) {
        colours = 256;
    }
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15, and (15 + 3) & ~3 =
    // 16.
    const std::size_t stride = ((bits == 24 ? width * 3 : width) + 3) & ~3;
    if ((bits != 8 && bits != 24) || width <= 0 || height <= 0 ||
        bytes.size() < offset + stride * static_cast<std::size_t>(height)) {
        return image;
    }
    image.width = width;
    image.height = height;
    for (int32_t y = 0; y < height; ++y) {
        // Rows are stored bottom to top: with height 48, y = 0 reads stored row 47.
        const std::size_t row = offset + stride * static_cast<std::size_t>(height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            std::size_t at = row + static_cast<std::size_t>(x) * 3;
            if (bits == 8) {
                const auto index =
                    static_cast<unsigned char>(bytes[row + static_cast<std::size_t>(x)]);
                // Table entries take 4 bytes after both headers: index 3 with a 40-byte header is
                // at 14 + 40 + 12 = 66.
                at = 14 + headerSize + std::size_t{index} * 4;
                if (index >= colours) {
                    return {};
                }
            }
            // Stored as blue, green, red, hence the reversed offsets.
            image.rgb.push_back(static_cast<unsigned char>(bytes[at + 2]));
            image.rgb.push_back(static_cast<unsigned char>(bytes[at + 1]));
            image.rgb.push_back(static_cast<unsigned char>(bytes[at]));
        }
    }
    return image;
}

RgbImage ReadReference(const std::string& name, int width, int height) {
    const std::string bytes = ReadAll(CorpusImage(name + ".rgb"));
    RgbImage image{width, height, std::vector<unsigned char>(bytes.begin(), bytes.end())};
    // A missing or wrongly sized file is marked by width 0 while rgb keeps its bytes, so callers
    // check width. 64 x 48 needs 9216 bytes.
    if (image.rgb.size() != static_cast<std::size_t>(width * height * 3)) {
        image.width = 0;
    }
    return image;
}

} // namespace mrptest
