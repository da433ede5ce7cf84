// The checks that keep the single-instance socket the user's own: what stands at its path,
// the folder it lives in, and who is at the other end of a connection.
#pragma once

#include <QString>

#include <sys/types.h>

namespace HXShellSocketCheck {

enum class PathState {
    Missing,       // nothing there: free to listen
    OwnSocket,     // a socket of `owner`'s
    ForeignSocket, // a socket of another user's
    NotASocket,    // a regular file, a folder, a link or anything else
    Unreadable,    // the path cannot be examined
};

// Looks at `path` itself, never through a link.
PathState Inspect(const QString& path, uid_t owner);

// Why a path in `state` cannot be used, for a message; empty for Missing and OwnSocket.
QString Problem(const QString& path, PathState state);

// Makes `path` a folder of `owner`'s that only the owner may enter (0700) if it is missing,
// and accepts it only if it is such a folder and not a link. Empty on success, else the reason.
QString MakePrivateFolder(const QString& path, uid_t owner);

// True when the process at the other end of the connected local socket `descriptor` runs as
// `owner`.
bool PeerIs(qintptr descriptor, uid_t owner);

} // namespace HXShellSocketCheck
