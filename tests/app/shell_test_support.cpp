/*
 * Makes a real socket file that has no listener: bind creates the file, and closing the descriptor
 * does not unlink it.
 */
#include "shell_test_support.h"

#include <QFile>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

bool LeaveSocketBehind(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // A name that just fills sun_path is refused too, leaving room for the final zero.
    if (name.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (descriptor < 0) {
        return false;
    }
    const bool bound =
        ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(descriptor);
    return bound;
}
