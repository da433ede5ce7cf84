// The per-user local socket through which a second start of the program hands its files to
// the running one. A connection is a conversation: connecting starts it, each line is one
// command, disconnecting ends it. Only the user may connect, and only to a socket of the
// user's; every conversation is served on its own and ends after a while even if its client
// stays.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <unistd.h>

class QLocalServer;
class QLocalSocket;

class HXShellServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kConversationTimeoutMs = 5000;

    explicit HXShellServer(QObject* parent = nullptr);
    ~HXShellServer() override;

    // $XDG_RUNTIME_DIR/mirastel.socket, or mirastel.socket in a folder of the user's own in the
    // temporary folder. Empty when that folder is not private to `owner`; `problem` then says
    // why.
    static QString DefaultName(QString* problem = nullptr, uid_t owner = ::getuid());
    // Listens on `name`; a socket of the user's left by an instance that is gone is replaced.
    // False when a running instance answers there, or when something else stands at `name`
    // (Refusal() then says what).
    bool Listen(const QString& name);
    QString FullName() const;
    QString Refusal() const { return m_refusal; }

    // The user whose sockets and clients are trusted; the running user's unless changed.
    void SetOwner(uid_t owner) { m_owner = owner; }
    void SetConversationTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // Ends every open conversation now, as if its client had gone.
    void EndConversations();

    // Hands `commands` to an instance of `owner`'s listening on `name`; false when none
    // answers, or when the socket or the process behind it is another user's.
    static bool Send(const QString& name, const QStringList& commands, int timeoutMs = 2000,
                     uid_t owner = ::getuid());

signals:
    void conversationStarted();
    void commandReceived(const QString& command);
    // The commands of one conversation, in the order they came, once it is over.
    void conversationEnded(const QStringList& commands);

private:
    void OnConnection();
    void OnReadable(QLocalSocket* socket);
    void EndConversation(QLocalSocket* socket);
    void Receive(QLocalSocket* socket, const QByteArray& line);

    QLocalServer* m_server;
    QString m_refusal;
    uid_t m_owner = ::getuid();
    int m_timeoutMs = kConversationTimeoutMs;
};
