// A file written beside its target under a temporary name and renamed over the target only
// when everything was written, so a failed, cancelled or killed save leaves any earlier file as
// it was and never a partial one under the target's name.
//
// The temporary file is "MRP-saving-<target's name>-<pid>.<start>-XXXXXX<extension>" in the
// target's folder (see HXSavingTemporary; those a killed process left go at the next save),
// mode 0600 until the rename, so that one left behind by a killed process says what it is and
// shows nobody else the unfinished content. A target that is a symbolic link stays one: the
// file it names is replaced. Only a regular file is ever replaced: a device, a pipe, a socket or
// a folder under the target's name (or at the end of its links) is left alone and the save
// refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "HXTempFile.h"

class HXReplacingFile {
public:
    HXReplacingFile() = default;
    // Removes the temporary file unless Commit succeeded.
    ~HXReplacingFile();
    HXReplacingFile(const HXReplacingFile&) = delete;
    HXReplacingFile& operator=(const HXReplacingFile&) = delete;

    // `extension` (".avi" or "avi"; empty: the target's own) ends the temporary file's name,
    // for writers that go by it. False when the temporary file cannot be made; errno says why:
    // ELOOP for links that loop, EEXIST for a target that is there but no regular file.
    bool Create(std::string_view target, std::string_view extension = {});
    // Writes into `fd` instead: an empty file that the caller made beside its own target and
    // puts in place itself (the descriptor stays the caller's). Commit then only flushes it.
    bool Borrow(int fd);
    bool IsOpen() const { return Descriptor() >= 0; }
    // The descriptor written through (-1 before Create and after Commit) and the temporary
    // file's name. A writer may write through either, or put a new file of its own under the
    // name.
    int Descriptor() const { return m_borrowed >= 0 ? m_borrowed : m_temporary.Descriptor(); }
    const std::filesystem::path& TemporaryPath() const { return m_temporary.Path(); }
    // The file that Commit replaces: the target after its symbolic links.
    const std::filesystem::path& Target() const { return m_target; }

    // The permissions Commit gives the new file whatever the replaced one had (private files
    // that must never be readable by others, even for a moment).
    void SetMode(unsigned mode) { m_mode = static_cast<int>(mode & 07777); }

    bool Write(std::span<const uint8_t> bytes);
    bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
    // Gives whatever file now has the temporary name the permissions of the file it replaces
    // (those of any new file when there is none), flushes it to the disk, renames it over the
    // target and flushes the folder, so that after a power loss the target's name holds either
    // the old file or the whole new one. On failure the temporary file is removed.
    bool Commit() { return Seal() && Place(true); }
    // The two halves of Commit, for a caller that puts several files in place only once all of
    // them are written: Seal does everything but the rename (the file then waits, closed, under
    // its temporary name), Place renames it over the target. Without `syncFolder` the caller
    // flushes the folder itself (SyncFolderOf) after placing the last file there.
    bool Seal();
    bool Place(bool syncFolder);
    void Abandon();
    // Whether the file under the temporary name has grown to the file-size limit the process
    // runs under: why a writer whose errno did not reach the caller stopped.
    bool ReachedFileSizeLimit() const;

private:
    HXTempFile m_temporary;
    std::filesystem::path m_target;
    int m_borrowed = -1;
    bool m_sealed = false;
    int m_mode = -1;
};

// Puts sealed files in place one after another, each folder flushed once its files are in it:
// a series saved as a whole. False at the first file that cannot be placed.
bool PlaceTogether(std::span<const std::unique_ptr<HXReplacingFile>> files);

// The whole of `bytes` as the new content of `path`, through an HXReplacingFile; `mode`, when
// given, as for SetMode.
bool HXWriteFileReplacing(std::string_view path, std::span<const uint8_t> bytes,
                          std::optional<unsigned> mode = std::nullopt);

// The file a save to `name` replaces: `name` itself, or where its chain of symbolic links ends
// (that file need not exist yet). Empty for a chain that loops or is too long.
std::filesystem::path ResolveSaveTarget(const std::filesystem::path& name);

// Flushes the folder that holds `path` to the disk, where a rename only lasts once it is.
void SyncFolderOf(const std::filesystem::path& path);

// The permissions a file made now gets when asked for 0666: the creation mask applied.
unsigned NewFileMode();
