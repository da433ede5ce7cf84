// What the editor puts on the system clipboard for a movie: the file as a URI list, and the
// movie type, whose bytes are read from the file only when another program asks for them.
#pragma once

#include <QMimeData>
#include <filesystem>

class HXMovieMimeData : public QMimeData {
public:
    static constexpr const char* kMovieType = "video/x-msvideo";
    // Files above this size are not handed out as bytes; the URI list still names them.
    static constexpr qint64 kMaxMovieBytes = qint64{256} * 1024 * 1024;

    explicit HXMovieMimeData(std::filesystem::path file);

    const std::filesystem::path& File() const { return m_file; }

    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::filesystem::path m_file;
};
