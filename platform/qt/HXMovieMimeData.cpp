/*
 * Offers a movie file to other programs under two types. The base class holds the URL from
 * construction on, while the movie type is listed by formats() and answered by retrieveData(),
 * which opens the file anew for each request.
 */
#include "HXMovieMimeData.h"

#include <QFile>
#include <QUrl>
#include <utility>

HXMovieMimeData::HXMovieMimeData(std::filesystem::path file) : m_file(std::move(file)) {
    setUrls({QUrl::fromLocalFile(QFile::decodeName(m_file.c_str()))});
}

QStringList HXMovieMimeData::formats() const {
    QStringList types = QMimeData::formats();
    types.append(QString::fromLatin1(kMovieType));
    return types;
}

QVariant HXMovieMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != QLatin1String(kMovieType)) {
        return QMimeData::retrieveData(mimeType, type);
    }
    QFile file(QFile::decodeName(m_file.c_str()));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxMovieBytes) {
        // An invalid variant means no data. A file of exactly 256 MiB is still read; one byte more
        // is refused.
        return {};
    }
    QByteArray bytes = file.readAll();
    // A file that changed size while being read is not handed out half.
    if (bytes.size() != file.size()) {
        return {};
    }
    return bytes;
}
