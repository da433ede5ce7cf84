// Temporary files, created at once under their final name so that no other process can take
// the name between choosing and creating it. The owner deletes the file unless released.
#pragma once

#include <filesystem>
#include <string_view>

class HXTempFile {
public:
    HXTempFile() = default;
    ~HXTempFile();
    HXTempFile(HXTempFile&& other) noexcept;
    HXTempFile& operator=(HXTempFile&& other) noexcept;
    HXTempFile(const HXTempFile&) = delete;
    HXTempFile& operator=(const HXTempFile&) = delete;

    // A new empty file "MRPxxxxxx<extension>" (mode 0600) in `directory`, or in the temporary
    // folder when `directory` is empty. `extension` is ".avi" or "avi"; one that holds a path
    // separator is refused. Invalid when the file cannot be made.
    static HXTempFile Create(std::string_view extension,
                             const std::filesystem::path& directory = {});
    // The same, in the folder of `target` (a save that must end with a rename on one disk).
    static HXTempFile CreateBeside(const std::filesystem::path& target, std::string_view extension);
    // The new content of `target`, beside it: "MRP-saving-<target's name>-<pid>.<start>-XXXXXX
    // <extension>" (see HXSavingTemporary), the target's name cut short where the whole would
    // be too long for the folder; locked (flock) while its descriptor is open.
    static HXTempFile CreateForSave(const std::filesystem::path& target,
                                    std::string_view extension);

    bool IsValid() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }
    // The open descriptor of the new file, -1 once closed.
    int Descriptor() const { return m_fd; }
    // False when closing reported an error (where some file systems report lost writes).
    bool CloseDescriptor();
    // Gives up ownership: the file stays; its path is returned.
    std::filesystem::path Release();

private:
    static HXTempFile CreateNamed(const std::filesystem::path& folder, std::string_view stem,
                                  std::string_view extension);
    void Discard() noexcept;

    std::filesystem::path m_path;
    int m_fd = -1;
};

// $TMPDIR when set to an existing folder, /tmp otherwise.
std::filesystem::path TempDirectory();
