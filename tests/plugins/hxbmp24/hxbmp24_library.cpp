/*
 * Opens the plug-in with dlopen and looks up its entry points by name, and builds throwaway copies
 * of it for tests that need their own palette file. Failures to open or resolve are gathered as
 * text in error_, so a test should find Error() empty before it calls through the pointers.
 */
#include "hxbmp24_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace hxbmp24_test {

Hxbmp24Library::Hxbmp24Library(const std::filesystem::path& file) {
    // RTLD_NOW makes unresolved symbols fail here rather than in a later call; RTLD_LOCAL keeps
    // this library's symbols from serving libraries loaded afterwards.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        error_ = reason != nullptr ? reason : "dlopen failed";
        return;
    }
    Resolve(getPluginInfo, "GetPluginInfo");
    Resolve(displayAboutBox, "DisplayAboutBox");
    Resolve(getEditFilterInformation, "GetEditFilterInformation");
    Resolve(getFilterCaps, "GetFilterCaps");
    Resolve(getDefaultFilterOptions, "GetDefaultFilterOptions");
    Resolve(modifyFilterOptions, "ModifyFilterOptions");
    Resolve(getPreferredFormat, "GetPreferredFormat");
    Resolve(getOutputFormat, "GetOutputFormat");
    Resolve(openFilterStream, "OpenFilterStream");
    Resolve(filter, "Filter");
    Resolve(closeFilterStream, "CloseFilterStream");
    Resolve(setPalette, "SetPalette");
    Resolve(setFilterOptionText, "SetFilterOptionText");
    Resolve(getFilterOptionText, "GetFilterOptionText");
}

Hxbmp24Library::~Hxbmp24Library() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

template <typename F> void Hxbmp24Library::Resolve(F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(handle_, name));
    if (function == nullptr) {
        // Appends, so one run names every missing entry point.
        error_ += std::string("missing ") + name + "; ";
    }
}

hxbmp24::Hxbmp24Options Hxbmp24Library::DefaultOptions(bool* ok) const {
    hxbmp24::Hxbmp24Options options;
    // The non-zero fill makes a field the plug-in leaves unwritten show up instead of passing for
    // a zero default. The size must be set after it, before the call.
    std::memset(&options, 0xA5, sizeof options);
    options.size = hxbmp24::kOptionsSize;
    const bool result =
        MRP_BOOL16_OK(getDefaultFilterOptions(reinterpret_cast<MRPFILTEROPTIONS*>(&options), 0));
    if (ok != nullptr) {
        *ok = result;
    }
    return options;
}

PluginCopy::PluginCopy(const std::string& baseName) : baseName_(baseName) {
    std::string pattern = (std::filesystem::temp_directory_path() / "hxbmp24-test-XXXXXX").string();
    // mkdtemp replaces the X's in place. On failure folder_ stays empty, which tells the
    // destructor there is nothing to remove.
    if (mkdtemp(pattern.data()) == nullptr) {
        return;
    }
    folder_ = pattern;
    library_ = folder_ / (baseName + ".so");
    std::filesystem::copy_file(HXBMP24_PLUGIN_PATH, library_);
    // For "hxbmp24" this gives hxbmp24.so beside a folder hxbmp24, which has no omni.pal until a
    // test writes one.
    std::filesystem::create_directory(folder_ / baseName);
}

PluginCopy::~PluginCopy() {
    std::error_code error;
    if (!folder_.empty()) {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::filesystem::remove_all(folder_, error);
    }
}

std::filesystem::path PluginCopy::OmniPath() const {
    return folder_ / baseName_ / "omni.pal";
}

void PluginCopy::WriteOmni(const std::string& contents) const {
    std::ofstream out(OmniPath(), std::ios::binary | std::ios::trunc);
    out.write(contents.data(), std::streamsize(contents.size()));
}

void PluginCopy::WriteOmniFrom(const std::filesystem::path& file) const {
    std::filesystem::copy_file(file, OmniPath(), std::filesystem::copy_options::overwrite_existing);
}

} // namespace hxbmp24_test
