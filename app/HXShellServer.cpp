#include "HXShellServer.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

#include "HXShellCommandQueue.h"

namespace {
// Bytes kept of one line: the command's longest text and room for a line end.
constexpr qint64 kMaxLine = HXShellCommandQueue::kMaxCommand * 4 + 2;
constexpr const char* kDiscarding = "mirastelDiscarding";
} // namespace

HXShellServer::HXShellServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HXShellServer::OnConnection);
}

HXShellServer::~HXShellServer() {
    m_server->close();
}

QString HXShellServer::DefaultName() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) {
        return QDir(runtime).filePath(QStringLiteral("mirastel.socket"));
    }
    return QDir(QDir::tempPath()).filePath(QStringLiteral("mirastel-%1.socket").arg(::getuid()));
}

bool HXShellServer::Listen(const QString& name) {
    // Somebody answering means a running instance owns the name. Nobody: a crashed one left
    // its socket behind, which goes. (Qt would otherwise put the new socket in its place
    // even while the old one is alive.)
    if (QFileInfo::exists(name)) {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500)) {
            probe.disconnectFromServer();
            return false;
        }
        QLocalServer::removeServer(name);
    }
    return m_server->listen(name);
}

QString HXShellServer::FullName() const {
    return m_server->fullServerName();
}

bool HXShellServer::Send(const QString& name, const QStringList& commands, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    for (const QString& command : commands) {
        QString line = command;
        line.remove(QLatin1Char('\n'));
        line.remove(QLatin1Char('\r'));
        socket.write(line.toUtf8() + '\n');
    }
    socket.flush();
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(timeoutMs)) {
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(timeoutMs);
    }
    return true;
}

void HXShellServer::OnConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setReadBufferSize(kMaxLine * 4);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            OnReadable(socket);
            // A last command without its line end still counts.
            if (socket->bytesAvailable() > 0 && !socket->property(kDiscarding).toBool()) {
                QString command = QString::fromUtf8(socket->readAll().trimmed());
                command.truncate(HXShellCommandQueue::kMaxCommand);
                if (!command.isEmpty()) {
                    emit commandReceived(command);
                }
            }
            socket->deleteLater();
            emit conversationEnded();
        });
        emit conversationStarted();
        // Whatever arrived while the conversation was being opened.
        OnReadable(socket);
    }
}

// Lines longer than a command may be are cut, and the rest of such a line is dropped.
void HXShellServer::OnReadable(QLocalSocket* socket) {
    while (socket->bytesAvailable() > 0) {
        const bool discarding = socket->property(kDiscarding).toBool();
        if (!socket->canReadLine() && socket->bytesAvailable() < kMaxLine) {
            return;
        }
        QByteArray line = socket->readLine(kMaxLine);
        const bool complete = line.endsWith('\n');
        socket->setProperty(kDiscarding, !complete);
        if (discarding) {
            continue;
        }
        while (line.endsWith('\n') || line.endsWith('\r')) {
            line.chop(1);
        }
        if (!line.isEmpty()) {
            QString command = QString::fromUtf8(line);
            command.truncate(HXShellCommandQueue::kMaxCommand);
            emit commandReceived(command);
        }
    }
}
