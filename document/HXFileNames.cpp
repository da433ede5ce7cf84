#include "HXFileNames.h"

#include <cstring>
#include <system_error>

#include "HXExportFilter.h"

std::string ExportExtension(const HXExportFilter& filter) {
    const MRPEXPORTINFO* info = filter.GetExportInfo();
    if (info == nullptr) {
        return {};
    }
    return std::string(info->extension, strnlen(info->extension, sizeof(info->extension)));
}

bool SameFile(std::string_view a, std::string_view b) {
    std::error_code error;
    const bool same =
        std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), error);
    return error ? a == b : same;
}

bool FileExists(std::string_view path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(path), error);
}

std::filesystem::path FolderOf(std::string_view path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}
