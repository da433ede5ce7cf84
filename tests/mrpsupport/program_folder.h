// A private copy of the command-line tool with its own filters folder, so that tests can
// install plug-ins and list files without touching the build's, run with private settings
// and data folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mrptest {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // Copies a built plug-in (a file of the build's filters folder) into this filters folder.
    void AddPlugin(const std::string& fileName);
    void AddPluginFile(const std::filesystem::path& file);
    RunResult Run(const std::vector<std::string>& arguments) const;

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path Program() const { return m_root / "bin" / "mirastel-cli"; }
    std::filesystem::path Filters() const { return m_root / "bin" / "filters"; }
    std::filesystem::path DataHome() const { return m_root / "data"; }
    std::string Path(const std::string& name) const { return (m_root / name).string(); }

private:
    std::filesystem::path m_root;
};

// Runs argv[0] (a path) with the environment plus `environment` (NAME=VALUE entries that
// replace inherited ones), its output captured through files in `scratch`.
RunResult RunProcess(std::vector<std::string> argv, const std::vector<std::string>& environment,
                     const std::filesystem::path& scratch);

// The build's own filters folder.
std::filesystem::path BuiltFilters();
std::string CorpusImage(const std::string& name);

// A decoded still: width x height, R G B per pixel, rows top to bottom.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};
// Reads an uncompressed 8- or 24-bit BMP; width 0 when it cannot.
RgbImage ReadBmpRgb(const std::string& path);
// A corpus picture's reference decode (NAME.rgb beside it).
RgbImage ReadReference(const std::string& name, int width, int height);

} // namespace mrptest
