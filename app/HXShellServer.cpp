#include "HXShellServer.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "HXShellCommandQueue.h"
#include "HXShellSocketCheck.h"

namespace {
// Bytes kept of one line: the command's longest text and room for a line end.
constexpr qint64 kMaxLine = HXShellCommandQueue::kMaxCommand * 4 + 2;
constexpr const char* kDiscarding = "mirastelDiscarding";
constexpr const char* kEnded = "mirastelEnded";
constexpr const char* kCommands = "mirastelCommands";
} // namespace

HXShellServer::HXShellServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HXShellServer::OnConnection);
}

HXShellServer::~HXShellServer() {
    m_server->close();
}

QString HXShellServer::DefaultName(QString* problem, uid_t owner) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) {
        return QDir(runtime).filePath(QStringLiteral("mirastel.socket"));
    }
    // The temporary folder is everybody's: the socket goes into a folder nobody else may
    // enter, so nobody else can put a socket of theirs in its place.
    const QString folder =
        QDir(QDir::tempPath()).filePath(QStringLiteral("mirastel-%1").arg(::getuid()));
    const QString refusal = HXShellSocketCheck::MakePrivateFolder(folder, owner);
    if (!refusal.isEmpty()) {
        if (problem != nullptr) {
            *problem = refusal;
        }
        return {};
    }
    return QDir(folder).filePath(QStringLiteral("mirastel.socket"));
}

bool HXShellServer::Listen(const QString& name) {
    m_refusal.clear();
    using HXShellSocketCheck::PathState;
    const PathState state = HXShellSocketCheck::Inspect(name, m_owner);
    if (state != PathState::Missing && state != PathState::OwnSocket) {
        m_refusal = HXShellSocketCheck::Problem(name, state);
        return false;
    }
    // Somebody answering means a running instance owns the name. Nobody: a crashed one left
    // its socket behind, which goes. (Qt would otherwise put the new socket in its place
    // even while the old one is alive.)
    if (state == PathState::OwnSocket) {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500)) {
            probe.disconnectFromServer();
            return false;
        }
        QLocalServer::removeServer(name);
    }
    if (!m_server->listen(name)) {
        m_refusal = QStringLiteral("%1: %2").arg(name, m_server->errorString());
        return false;
    }
    return true;
}

QString HXShellServer::FullName() const {
    return m_server->fullServerName();
}

bool HXShellServer::Send(const QString& name, const QStringList& commands, int timeoutMs,
                         uid_t owner) {
    // The path is looked at first so that nothing connects to another user's socket; the
    // peer's credentials then make sure of who answered.
    if (HXShellSocketCheck::Inspect(name, owner) != HXShellSocketCheck::PathState::OwnSocket) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    if (!HXShellSocketCheck::PeerIs(socket.socketDescriptor(), owner)) {
        socket.abort();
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
        if (!HXShellSocketCheck::PeerIs(socket->socketDescriptor(), m_owner)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(kMaxLine * 4);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, this,
                [this, socket] { EndConversation(socket); });
        // A client that neither finishes nor goes must not hold the program's attention.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, socket] { EndConversation(socket); });
        deadline->start(m_timeoutMs);
        emit conversationStarted();
        // Whatever arrived while the conversation was being opened.
        OnReadable(socket);
    }
}

void HXShellServer::EndConversations() {
    for (QLocalSocket* socket : m_server->findChildren<QLocalSocket*>()) {
        EndConversation(socket);
    }
}

void HXShellServer::EndConversation(QLocalSocket* socket) {
    if (socket->property(kEnded).toBool()) {
        return;
    }
    socket->setProperty(kEnded, true);
    OnReadable(socket);
    // A last command without its line end still counts.
    if (socket->bytesAvailable() > 0 && !socket->property(kDiscarding).toBool()) {
        Receive(socket, socket->readAll());
    }
    const QStringList commands = socket->property(kCommands).toStringList();
    socket->abort();
    socket->deleteLater();
    emit conversationEnded(commands);
}

void HXShellServer::Receive(QLocalSocket* socket, const QByteArray& line) {
    QString command = QString::fromUtf8(line.trimmed());
    command.truncate(HXShellCommandQueue::kMaxCommand);
    if (command.isEmpty()) {
        return;
    }
    QStringList commands = socket->property(kCommands).toStringList();
    commands << command;
    socket->setProperty(kCommands, commands);
    emit commandReceived(command);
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
        if (!discarding) {
            Receive(socket, line);
        }
    }
}
