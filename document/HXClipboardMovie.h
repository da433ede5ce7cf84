// Writes the clipboard's movie as a new file of uncompressed video and PCM sound, so that
// what is pasted no longer depends on the file the clipboard refers to.
#pragma once

#include <filesystem>

class HXProgress;

// At most one video and one sound stream; progress in percent; false on failure or cancel
// (the target is then left to the caller to remove).
bool SaveClipboardMovie(const std::filesystem::path& source, const std::filesystem::path& target,
                        HXProgress& progress);
