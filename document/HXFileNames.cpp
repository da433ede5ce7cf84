/*
 * Answers small questions about paths and export extensions for the document's commands.
 */
#include "HXFileNames.h"

#include <cstring>
#include <system_error>

#include "HXExportFilter.h"

std::string ExportExtension(const HXExportFilter& filter) {
    const MRPEXPORTINFO* info = filter.GetExportInfo();
    if (info == nullptr) {
        return {};
    }
    // The length is bounded by the array, so an extension that fills it without a terminating zero
    // is read correctly.
    return std::string(info->extension, strnlen(info->extension, sizeof(info->extension)));
}

bool FileExists(std::string_view path) {
    // With an error code a failed lookup gives false instead of an exception.
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(path), error);
}

std::filesystem::path FolderOf(std::string_view path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}
