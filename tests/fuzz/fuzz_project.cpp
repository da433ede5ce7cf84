// The project reader on arbitrary bytes: anything it accepts must write out and read back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "HXProject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string path = "/projects/cut.mrproj";
    HXProject project;
    std::string error;
    if (!ReadProjectText(text, path, project, error)) {
        if (error.empty() || !project.entries.empty()) {
            std::abort(); // a refusal always says why and hands out nothing
        }
        return 0;
    }
    HXProject again;
    if (!ReadProjectText(WriteProjectText(project, path), path, again, error) ||
        again.entries.size() != project.entries.size()) {
        std::abort();
    }
    return 0;
}
