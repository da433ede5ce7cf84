/*
 * Keeps a list of bitmap paths on disk between runs. LoadOnce reads it on the first call, from the
 * user's data folder if a list was saved there, otherwise from the folder of the named module.
 * Paths below the program's folder are stored with a marker in place of that folder, so they still
 * fit after the program has moved. Loading and saving both drop entries whose files are gone.
 */
#include "ImageFilterSpace/BitmapList.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <link.h>
#include <unistd.h>

#include "ExceptionSpace/Exceptions.h"
#include "FileSpace/CSimpleFile.h"
#include "FileSpace/StringList.h"
#include "FileSpace/Utility.h"

namespace ImageFilterSpace {
namespace {

constexpr std::string_view kRelative = "RELATIVE";

// The sizes are compared first, which keeps std::equal from running past b. The casts are needed
// because std::tolower is undefined for negative char values.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Passed through the void pointer of dl_iterate_phdr: wanted goes in without ".so", and found
// stays empty if no module matches.
struct ModuleSearch {
    std::string wanted;
    std::string found;
};

// A non-zero result ends the walk, so the first match wins. Entries without a name, such as the
// main program's, are passed over.
int MatchModule(dl_phdr_info* info, std::size_t, void* data) {
    auto& search = *static_cast<ModuleSearch*>(data);
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') {
        return 0;
    }
    const std::string file = FileSpace::Utility::PartialEnd(info->dlpi_name);
    if (SameNameIgnoringCase(file, search.wanted + ".so")) {
        search.found = info->dlpi_name;
        return 1;
    }
    return 0;
}

std::string DataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, as it would make the folder depend on the current directory.
    if (data != nullptr && data[0] == '/') {
        return std::string(data) + "/Halvex/Mirastel";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share/Halvex/Mirastel";
}

} // namespace

std::string BitmapList::MirastelDirectory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string{} : FileSpace::Utility::PartialStart(program.string());
}

std::string BitmapList::ModuleDirectory(const std::string& moduleName) {
    ModuleSearch search{moduleName, {}};
    dl_iterate_phdr(MatchModule, &search);
    if (search.found.empty()) {
        return MirastelDirectory();
    }
    std::error_code error;
    // The loader may report a relative name, which is resolved against the current directory; if
    // that fails, the name is used as found.
    const std::filesystem::path absolute = std::filesystem::absolute(search.found, error);
    return FileSpace::Utility::PartialStart(error ? search.found
                                                  : absolute.lexically_normal().string());
}

std::string BitmapList::SavePath() const {
    return DataFolder() + "/" + m_fileName;
}

std::string BitmapList::LoadPath() const {
    const std::string saved = SavePath();
    if (FileSpace::Utility::ExistStatus(saved)) {
        return saved;
    }
    return ModuleDirectory(m_moduleName) + "/" + m_fileName;
}

void BitmapList::VerifyPaths(std::vector<std::string>& paths) {
    std::erase_if(paths,
                  [](const std::string& path) { return !FileSpace::Utility::ExistStatus(path); });
}

// With the program in /opt/app, /opt/app/Paper/a.bmp becomes RELATIVE/Paper/a.bmp. The added slash
// keeps /opt/app2/a.bmp from matching.
std::string BitmapList::StoredForm(const std::string& path, const std::string& programFolder) {
    if (!programFolder.empty() && path.starts_with(programFolder + "/")) {
        return std::string(kRelative) + path.substr(programFolder.size());
    }
    return path;
}

// Undoes StoredForm and also takes a backslash after the marker. A name like RELATIVES/a.bmp is
// returned unchanged, since no separator follows the marker.
std::string BitmapList::ReadForm(const std::string& stored, const std::string& programFolder) {
    const std::string_view text(stored);
    if (text.starts_with(kRelative) && text.size() > kRelative.size() &&
        (text[kRelative.size()] == '/' || text[kRelative.size()] == '\\')) {
        return programFolder + "/" + stored.substr(kRelative.size() + 1);
    }
    return stored;
}

void BitmapList::LoadOnce() {
    if (m_isFirstLoad) {
        // Cleared before the load, so a load that throws is not tried again by the next call.
        m_isFirstLoad = GeneralSpace::False;
        Load(LoadPath());
    }
}

// A missing file leaves the current list as it is; once the file is known to exist, the old
// entries go before it is read.
void BitmapList::Load(const std::string& path) {
    if (!FileSpace::Utility::ExistStatus(path)) {
        return;
    }
    m_paths.clear();
    FileSpace::CSimpleFile file;
    file.OpenRead(path);
    // At most 64 MiB is read, so an oversized file cannot demand unlimited memory. The resize then
    // cuts the buffer to what was really read.
    std::vector<unsigned char> bytes(
        static_cast<std::size_t>(std::min<uint64_t>(file.Length(), uint64_t{64} << 20)));
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    file.Close();
    const std::string program = MirastelDirectory();
    for (const std::string& stored : FileSpace::ReadStringList(bytes)) {
        std::string entry = ReadForm(stored, program);
        if (FileSpace::Utility::ExistStatus(entry)) {
            m_paths.push_back(std::move(entry));
        }
    }
}

void BitmapList::Save(const std::string& path) {
    // Works on m_paths itself, so saving also shortens the list in memory.
    VerifyPaths(m_paths);
    const std::string program = MirastelDirectory();
    std::vector<std::string> stored;
    stored.reserve(m_paths.size());
    for (const std::string& entry : m_paths) {
        stored.push_back(StoredForm(entry, program));
    }
    const std::vector<unsigned char> bytes = FileSpace::WriteStringList(stored);
    std::error_code error;
    // A failure here is not checked, but without the folder the open below throws.
    std::filesystem::create_directories(FileSpace::Utility::PartialStart(path), error);
    const std::string temporary = path + ".new";
    // OpenReadWriteCreate keeps existing contents, so a longer leftover would keep its tail behind
    // the new list.
    std::filesystem::remove(temporary, error); // left by a save that did not finish
    {
        FileSpace::CSimpleFile file;
        file.OpenReadWriteCreate(temporary);
        file.Write(bytes.data(), bytes.size());
        // Closed explicitly so that an error throws before the rename, while the old list is still
        // in place.
        file.Close();
    }
    // Both names are in the same folder, so the rename replaces the old list in one step and a
    // reader sees either the old or the new one.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        ExceptionSpace::Throw<ExceptionSpace::Environment>();
    }
}

} // namespace ImageFilterSpace
