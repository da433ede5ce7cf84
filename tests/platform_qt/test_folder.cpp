/*
 * Makes a uniquely named directory under the system's temporary path and deletes the whole tree on
 * destruction; an empty path marks a failed creation.
 */
#include "test_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

TestFolder::TestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mirastel-qt-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp rewrites the X's in place, so it needs a writable, null-terminated copy.
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) != nullptr) {
        m_path = buffer.data();
    }
}

TestFolder::~TestFolder() {
    if (!m_path.empty()) {
        // With an error_code a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

std::filesystem::path TestFolder::MakeFile(std::string_view name, std::string_view content) const {
    const std::filesystem::path file = m_path / name;
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

std::string TestFolder::Read(std::string_view name) const {
    std::ifstream in(m_path / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
