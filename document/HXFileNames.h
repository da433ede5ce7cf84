// Small helpers on file names shared by the document's commands.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class HXExportFilter;

// The export filter's default extension ("avi"), empty when it has none.
std::string ExportExtension(const HXExportFilter& filter);
bool FileExists(std::string_view path);
// The folder a file is in; "." for a bare name.
std::filesystem::path FolderOf(std::string_view path);
