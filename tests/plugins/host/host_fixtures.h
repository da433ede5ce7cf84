// Paths of the test plug-ins and a scratch folder to assemble a filters folder in.
#pragma once

#include <filesystem>
#include <string>

#include "fixture_log.h"

extern "C" FixtureLog mirastel_fixture_log;

namespace host_test {

// "a_full", "b_missing", "c_refuse", "d_noinfo", "e_nopreferred" or "f_liar".
std::string FixturePath(const std::string& name);

// Resets the call log; the fixtures only ever add to it.
void ResetLog();

// Whether the library at `path` is still mapped into the process.
bool IsMapped(const std::string& path);

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Copies a fixture in under `fileName`.
    std::string AddFixture(const std::string& name, const std::string& fileName) const;
    std::string AddFile(const std::string& fileName, const std::string& contents) const;

private:
    std::filesystem::path m_path;
};

} // namespace host_test
