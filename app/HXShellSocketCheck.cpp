/*
 * Decides whether a local socket, its folder and its peer belong to one given user. HXShellServer
 * asks Inspect before it listens or connects, MakePrivateFolder when the socket has to go into the
 * temporary folder, and PeerIs once a connection stands. No state is kept between calls, so an
 * answer holds only for the moment of asking.
 */
#include "HXShellSocketCheck.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>

namespace HXShellSocketCheck {

namespace {

bool Lstat(const QString& path, struct stat& info) {
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

PathState Inspect(const QString& path, uid_t owner) {
    struct stat info {};
    if (!Lstat(path, info)) {
        // ENOENT also covers a missing parent folder; other errors, such as a parent that may not
        // be searched, give Unreadable, and Listen then refuses.
        return errno == ENOENT ? PathState::Missing : PathState::Unreadable;
    }
    if (!S_ISSOCK(info.st_mode)) {
        return PathState::NotASocket;
    }
    return info.st_uid == owner ? PathState::OwnSocket : PathState::ForeignSocket;
}

QString Problem(const QString& path, PathState state) {
    switch (state) {
    case PathState::Missing:
    case PathState::OwnSocket:
        return {};
    case PathState::ForeignSocket:
        return QStringLiteral("%1 belongs to another user.").arg(path);
    case PathState::NotASocket:
        return QStringLiteral("%1 is not a socket.").arg(path);
    case PathState::Unreadable:
        break;
    }
    return QStringLiteral("%1 cannot be examined.").arg(path);
}

QString MakePrivateFolder(const QString& path, uid_t owner) {
    const QByteArray name = QFile::encodeName(path);
    // An existing entry is no failure here: mkdir leaves it untouched, and the checks below decide
    // whether it will do.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        return QStringLiteral("%1 cannot be made: %2.")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat info {};
    if (!Lstat(path, info)) {
        return QStringLiteral("%1 cannot be examined.").arg(path);
    }
    if (!S_ISDIR(info.st_mode)) {
        return QStringLiteral("%1 is not a folder.").arg(path);
    }
    if (info.st_uid != owner) {
        return QStringLiteral("%1 belongs to another user.").arg(path);
    }
    // Mode 0750 leaves 050 here and is refused; 0700 leaves 0 and passes.
    if ((info.st_mode & 077) != 0) {
        return QStringLiteral("%1 can be entered by other users (mode %2).")
            .arg(path)
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    return {};
}

bool PeerIs(qintptr descriptor, uid_t owner) {
    struct ucred peer {};
    socklen_t size = sizeof(peer);
    // A failed or short lookup counts as a stranger.
    if (descriptor < 0 ||
        ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        size != sizeof(peer)) {
        return false;
    }
    return peer.uid == owner;
}

} // namespace HXShellSocketCheck
