#include "module_path.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace hxbmp24 {
namespace {

std::string LocateModule() {
    Dl_info info{};
    // Any address inside this library identifies it.
    if (dladdr(reinterpret_cast<const void*>(&LocateModule), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    std::error_code error;
    const auto absolute = std::filesystem::absolute(info.dli_fname, error);
    return error ? std::string{} : absolute.lexically_normal().string();
}

// Resolved while the library is being loaded: a later change of the working directory
// must not move the Omni palette when the loader was given a relative name.
std::string& StoredModuleFileName() {
    static std::string name = LocateModule();
    return name;
}

[[gnu::constructor]] void RecordModuleOnLoad() {
    StoredModuleFileName();
}

} // namespace

const std::string& ModuleFileName() {
    return StoredModuleFileName();
}

std::string OmniPalettePath() {
    const std::filesystem::path module(ModuleFileName());
    if (module.empty()) {
        return {};
    }
    return (module.parent_path() / module.stem() / "omni.pal").string();
}

} // namespace hxbmp24
