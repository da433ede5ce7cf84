// The hxbmp24 library opened the way the host opens it, with its entry points resolved.
#ifndef TESTS_HXBMP24_LIBRARY_H
#define TESTS_HXBMP24_LIBRARY_H

#include "hxbmp24_options.h"
#include "mrpplugin.h"

#include <filesystem>
#include <string>

namespace hxbmp24_test {

class Hxbmp24Library {
public:
    explicit Hxbmp24Library(const std::filesystem::path& file = HXBMP24_PLUGIN_PATH);
    ~Hxbmp24Library();
    Hxbmp24Library(const Hxbmp24Library&) = delete;
    Hxbmp24Library& operator=(const Hxbmp24Library&) = delete;

    // Empty when every entry point was found; otherwise what went wrong.
    const std::string& Error() const { return error_; }

    // A record of the right size filled with the defaults; the result of the call in `ok`.
    hxbmp24::Hxbmp24Options DefaultOptions(bool* ok = nullptr) const;

    MRPGetPluginInfoFn getPluginInfo = nullptr;
    MRPDisplayAboutBoxFn displayAboutBox = nullptr;
    MRPGetEditFilterInformationFn getEditFilterInformation = nullptr;
    MRPGetFilterCapsFn getFilterCaps = nullptr;
    MRPGetDefaultFilterOptionsFn getDefaultFilterOptions = nullptr;
    MRPModifyFilterOptionsFn modifyFilterOptions = nullptr;
    MRPGetPreferredFormatFn getPreferredFormat = nullptr;
    MRPGetOutputFormatFn getOutputFormat = nullptr;
    MRPOpenFilterStreamFn openFilterStream = nullptr;
    MRPFilterFn filter = nullptr;
    MRPCloseFilterStreamFn closeFilterStream = nullptr;
    MRPSetPaletteFn setPalette = nullptr;
    MRPSetFilterOptionTextFn setFilterOptionText = nullptr;
    MRPGetFilterOptionTextFn getFilterOptionText = nullptr;

private:
    template <typename F> void Resolve(F& function, const char* name);

    void* handle_ = nullptr;
    std::string error_;
};

// A private copy of the library in a fresh folder, so that a test can put any file where
// that copy looks for its Omni palette.
class PluginCopy {
public:
    explicit PluginCopy(const std::string& baseName = "hxbmp24");
    ~PluginCopy();
    PluginCopy(const PluginCopy&) = delete;
    PluginCopy& operator=(const PluginCopy&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    const std::filesystem::path& LibraryFile() const { return library_; }
    std::filesystem::path OmniPath() const;

    // Puts `contents` at the Omni palette's place; `WriteOmniFrom` copies a file there.
    void WriteOmni(const std::string& contents) const;
    void WriteOmniFrom(const std::filesystem::path& file) const;

private:
    std::filesystem::path folder_;
    std::filesystem::path library_;
    std::string baseName_;
};

} // namespace hxbmp24_test

#endif
