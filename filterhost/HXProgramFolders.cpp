/*
 * Finds the running program through /proc/self/exe and chooses between a folder beside it and one
 * in an installed tree by testing which exists on disk.
 */
#include "HXProgramFolders.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// The error_code overload keeps a failed lookup from throwing; a path that cannot be examined
// counts as no folder.
bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

} // namespace

fs::path RunningProgramFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) {
        return {};
    }
    return program.parent_path();
}

fs::path BesideOrInstalledFolder(const fs::path& programFolder, std::string_view besideName,
                                 std::string_view installedRelative) {
    const fs::path beside = programFolder / besideName;
    if (IsFolder(beside)) {
        return beside;
    }
    // The ".." parts are folded by text alone, so /opt/bin with ../lib/x becomes /opt/lib/x.
    const fs::path installed = (programFolder / installedRelative).lexically_normal();
    return IsFolder(installed) ? installed : beside;
}

bool IsInstalledProgramFolder(const fs::path& programFolder) {
    return !programFolder.empty() && !IsFolder(programFolder / "filters") &&
           IsFolder(programFolder / InstalledFiltersFromProgram());
}

std::string_view InstalledFiltersFromProgram() {
    return MIRASTEL_FILTERS_FROM_BINDIR;
}

std::string_view InstalledHelpFromProgram() {
    return MIRASTEL_HELP_FROM_BINDIR;
}
