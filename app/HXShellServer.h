// The per-user local socket through which a second start of the program hands its files to
// the running one. A connection is a conversation: connecting starts it, each line is one
// command, disconnecting ends it. Only the user may connect.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

class HXShellServer : public QObject {
    Q_OBJECT
public:
    explicit HXShellServer(QObject* parent = nullptr);
    ~HXShellServer() override;

    // $XDG_RUNTIME_DIR/mirastel.socket, or mirastel-<uid>.socket in the temporary folder.
    static QString DefaultName();
    // Listens on `name`; a socket file left by an instance that is gone is replaced.
    bool Listen(const QString& name);
    QString FullName() const;

    // Hands `commands` to an instance listening on `name`; false when none answers.
    static bool Send(const QString& name, const QStringList& commands, int timeoutMs = 2000);

signals:
    void conversationStarted();
    void commandReceived(const QString& command);
    void conversationEnded();

private:
    void OnConnection();
    void OnReadable(QLocalSocket* socket);

    QLocalServer* m_server;
};
