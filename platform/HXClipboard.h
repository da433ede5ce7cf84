// The clipboard holds a movie as a file. The editor backs it with the system clipboard (the
// file as a URI list); tests and the command-line tool use the in-memory one.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

class HXClipboard {
public:
    virtual ~HXClipboard() = default;

    // Puts a movie file on the clipboard. With owned set the clipboard deletes the file once
    // it is replaced or emptied.
    virtual bool PutMovieFile(const std::filesystem::path& file, bool owned) = 0;
    // The movie file on the clipboard, when there is one and it still exists.
    virtual std::optional<std::filesystem::path> GetMovieFile() const = 0;
    virtual void Empty() = 0;

    bool HasMovie() const { return GetMovieFile().has_value(); }
};

class HXMemoryClipboard : public HXClipboard {
public:
    HXMemoryClipboard() = default;
    ~HXMemoryClipboard() override;
    HXMemoryClipboard(const HXMemoryClipboard&) = delete;
    HXMemoryClipboard& operator=(const HXMemoryClipboard&) = delete;

    bool PutMovieFile(const std::filesystem::path& file, bool owned) override;
    std::optional<std::filesystem::path> GetMovieFile() const override;
    void Empty() override;

private:
    void DropLocked();

    mutable std::mutex m_mutex;
    std::filesystem::path m_file;
    bool m_owned = false;
};
