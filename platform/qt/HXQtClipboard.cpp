/*
 * Places a movie file on the system clipboard and finds one there. PutMovieFile hands Qt a data
 * object and remembers it in m_placed; the other methods compare that pointer with the clipboard's
 * current data to tell this object's movie from another program's. The members m_file and m_owned
 * describe the movie last placed, and DropOwnedFile deletes its file if it is owned.
 */
#include "HXQtClipboard.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <QUrl>
#include <memory>
#include <system_error>

#include "HXMovieMimeData.h"

namespace {

QClipboard* UsableClipboard() {
    if (qGuiApp == nullptr || QThread::currentThread() != qGuiApp->thread()) {
        return nullptr;
    }
    return QGuiApplication::clipboard();
}

bool IsExistingFile(const std::filesystem::path& file) {
    std::error_code error;
    // With an error_code, a path that cannot be examined counts as no file instead of throwing.
    return !file.empty() && std::filesystem::is_regular_file(file, error);
}

} // namespace

HXQtClipboard::~HXQtClipboard() {
    Empty();
}

bool HXQtClipboard::PutMovieFile(const std::filesystem::path& file, bool owned) {
    if (!IsExistingFile(file)) {
        return false;
    }
    QClipboard* clipboard = UsableClipboard();
    if (clipboard == nullptr) {
        return false;
    }
    // Other programs get the name as a URL, which must be absolute.
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(file, error).lexically_normal();
    if (error) {
        return false;
    }
    auto data = std::make_unique<HXMovieMimeData>(absolute);
    // The address is kept because release() gives the object to Qt; from here on it serves only to
    // recognise the data.
    QMimeData* placed = data.get();
    clipboard->setMimeData(data.release(), QClipboard::Clipboard);
    // If the clipboard did not take the data, the method stops before m_file and m_owned change,
    // so the caller's new file is not adopted.
    if (clipboard->mimeData(QClipboard::Clipboard) != placed) {
        return false;
    }
    // Placing the same path again must not delete the file that was just placed. A different
    // earlier file goes now, while m_file still names it.
    if (absolute != m_file) {
        DropOwnedFile();
    }
    m_file = absolute;
    m_owned = owned;
    m_placed = placed;
    return true;
}

std::optional<std::filesystem::path> HXQtClipboard::GetMovieFile() const {
    QClipboard* clipboard = UsableClipboard();
    if (clipboard == nullptr) {
        return std::nullopt;
    }
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    if (data == nullptr) {
        return std::nullopt;
    }
    std::filesystem::path file;
    // The QPointer turns null once Qt deletes the data, so a new object at the same address is not
    // mistaken for ours.
    if (!m_placed.isNull() && data == m_placed.data()) {
        // Our own movie: the name as it was given, without a trip through a URL.
        file = m_file;
    } else {
        if (!data->hasFormat(QLatin1String(HXMovieMimeData::kMovieType)) || !data->hasUrls()) {
            return std::nullopt;
        }
        const QList<QUrl> urls = data->urls();
        if (urls.size() != 1 || !urls.front().isLocalFile()) {
            return std::nullopt;
        }
        file = std::filesystem::path(QFile::encodeName(urls.front().toLocalFile()).toStdString());
        if (!file.is_absolute()) {
            return std::nullopt;
        }
    }
    // Checked for both sources, since the file may have been deleted after it was placed.
    if (!IsExistingFile(file)) {
        return std::nullopt;
    }
    return file;
}

void HXQtClipboard::Empty() {
    if (QClipboard* clipboard = UsableClipboard();
        clipboard != nullptr && !m_placed.isNull() &&
        clipboard->mimeData(QClipboard::Clipboard) == m_placed.data()) {
        clipboard->clear(QClipboard::Clipboard);
    }
    m_placed = nullptr;
    DropOwnedFile();
}

// The members are reset whether or not a file was deleted, so a second call, such as the
// destructor's after Empty, removes nothing. A failed removal is ignored.
void HXQtClipboard::DropOwnedFile() {
    if (m_owned && !m_file.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_file, ignored);
    }
    m_file.clear();
    m_owned = false;
}
