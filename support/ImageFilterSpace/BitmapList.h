// The installed-bitmap list of one filter class (textures or watermarks), shared by every
// filter object of that class in the process, and its list file.
//
// The list file is written under $XDG_DATA_HOME/Halvex/Mirastel/ (~/.local/share when unset),
// whoever may write elsewhere: the program's own folder is shared by every user of it. Until a
// list has been saved there, the one beside the plug-in module (the loaded library named after
// the class, or the program when none is loaded) is read as the installed default.
#pragma once

#include <string>
#include <vector>

#include "GeneralSpace/Bool.h"

namespace ImageFilterSpace {

class BitmapList {
public:
    // moduleName: the library's file name without ".so", matched without regard to case;
    // fileName: the list file's name.
    BitmapList(const char* moduleName, const char* fileName)
        : m_moduleName(moduleName), m_fileName(fileName) {}

    std::vector<std::string>& Paths() { return m_paths; }
    GeneralSpace::Bool& IsFirstLoad() { return m_isFirstLoad; }

    // Loads the list once per process.
    void LoadOnce();
    // Nothing happens when the file does not exist. Entries whose files are missing are
    // dropped. Throws on a damaged file.
    void Load(const std::string& path);
    // Drops missing entries, then writes the list file whole (a new file renamed over the
    // old one).
    void Save(const std::string& path);

    // Where the list is saved, and where it is read from.
    std::string SavePath() const;
    std::string LoadPath() const;

    // The folder of the program (the process's own executable).
    static std::string MirastelDirectory();
    // The folder of the loaded library named moduleName, or the program's.
    static std::string ModuleDirectory(const std::string& moduleName);
    // Keeps, in order, the paths whose files exist.
    static void VerifyPaths(std::vector<std::string>& paths);
    // "RELATIVE" and the rest for a path inside the program's folder; the path otherwise.
    static std::string StoredForm(const std::string& path, const std::string& programFolder);
    static std::string ReadForm(const std::string& stored, const std::string& programFolder);

private:
    std::string m_moduleName;
    std::string m_fileName;
    std::vector<std::string> m_paths;
    GeneralSpace::Bool m_isFirstLoad = GeneralSpace::True;
};

} // namespace ImageFilterSpace
