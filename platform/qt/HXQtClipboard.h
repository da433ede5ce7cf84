// The clipboard on the system clipboard, so that movies pass between editor windows and
// programs. Qt allows the clipboard only on the thread of the QGuiApplication; called from
// any other thread, or without an application, it holds nothing and takes nothing.
#pragma once

#include <QMimeData>
#include <QPointer>
#include <filesystem>
#include <optional>

#include "HXClipboard.h"

class HXQtClipboard : public HXClipboard {
public:
    HXQtClipboard() = default;
    // Empties the clipboard if it still holds this object's movie, and deletes an owned file.
    ~HXQtClipboard() override;
    HXQtClipboard(const HXQtClipboard&) = delete;
    HXQtClipboard& operator=(const HXQtClipboard&) = delete;

    bool PutMovieFile(const std::filesystem::path& file, bool owned) override;
    // Also a movie another program put there: exactly one local file with the movie type.
    std::optional<std::filesystem::path> GetMovieFile() const override;
    // Clears the system clipboard only while it holds what this object put there, so that
    // another program's data is left alone; the owned file goes in any case.
    void Empty() override;

private:
    void DropOwnedFile();

    std::filesystem::path m_file;
    bool m_owned = false;
    // Qt owns and deletes the data it was given; this only tells whether it is still there.
    QPointer<QMimeData> m_placed;
};
