/*
 * Provides what the plug-in host tests share: the call log the fixture libraries write to, the
 * paths of those libraries, a check for mapped files and a temporary folder that removes itself.
 */
#include "host_fixtures.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <fstream>

// C linkage and default visibility let the fixtures, which are separate shared objects, find this
// one log by its plain name.
extern "C" __attribute__((visibility("default"))) FixtureLog mirastel_fixture_log;
FixtureLog mirastel_fixture_log;

namespace host_test {

std::string FixturePath(const std::string& name) {
    return std::string(HOST_FIXTURE_DIR) + "/" + name + ".so";
}

void ResetLog() {
    FixtureLog& log = mirastel_fixture_log;
    log.pluginInfoCalls = 0;
    log.capsCalls = 0;
    log.openFilterStreamCalls = 0;
    log.closeFilterStreamCalls = 0;
    log.nullOptionsCalls = 0;
    log.blockOptionsCalls = 0;
    log.readersInside = 0;
    log.checkersInside = 0;
    log.checkersMost = 0;
    log.openImports = 0;
    log.exportsByPath = 0;
    // 0 is a valid descriptor, so -1 stands for none.
    log.exportDescriptor = -1;
    log.exportDescriptorNamed = false;
    log.importInfoCalls = 0;
    log.exportInfoCalls = 0;
    log.editInfoCalls = 0;
    log.importOptionCalls = 0;
    log.importOptionValue = 0;
}

bool IsMapped(const std::string& path) {
    // RTLD_NOLOAD gives a handle only if the library is already loaded. That handle counts as a
    // reference, so without the dlclose below the check itself would keep the library mapped.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mrp-host-XXXXXX").string();
    // mkdtemp writes the final name into the buffer, which must be writable. On failure the path
    // stays empty.
    if (mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The overload with an error code does not report failures by throwing, which a destructor
    // must not do.
    std::filesystem::remove_all(m_path, ignored);
}

std::string ScratchFolder::AddFixture(const std::string& name, const std::string& fileName) const {
    const std::filesystem::path target = m_path / fileName;
    // Throws if the target already exists.
    std::filesystem::copy_file(FixturePath(name), target);
    return target.string();
}

std::string ScratchFolder::AddFile(const std::string& fileName, const std::string& contents) const {
    const std::filesystem::path target = m_path / fileName;
    // The temporary stream is closed at the end of the statement, so the contents are written
    // before the path is returned.
    std::ofstream(target, std::ios::binary) << contents;
    return target.string();
}

} // namespace host_test
