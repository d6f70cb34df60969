/*
 * Keeps one primary instance per lock directory. The constructor takes gabrolix.lock without
 * waiting, and only the instance that gets it listens on gabrolix.sock. When a client's data
 * starts with "activate", the listener calls onActivate and hangs up. A later start sends that
 * word through activatePrimary or yieldToPrimary and waits for the primary to disconnect.
 */
#include "shell/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace gabrolix::shell {

SingleInstance::SingleInstance(const QString& dir)
{
    // The directory is chosen in order: the argument, then the runtime location, then the temp
    // path.
    QString base = dir;
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    QDir().mkpath(base);
    m_socketPath = QDir(base).filePath(QStringLiteral("gabrolix.sock"));
    m_lock = std::make_unique<QLockFile>(QDir(base).filePath(QStringLiteral("gabrolix.lock")));
    m_lock->setStaleLockTime(0);  // a lock of a crashed instance is stale once its process is gone
    m_primary = m_lock->tryLock(0);
    if (!m_primary)
        return;
    // Only the lock holder clears a leftover socket file, so a live primary's socket is never
    // removed by a second start.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(m_socketPath);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, s, [this, s] {
                if (s->readAll().startsWith("activate") && onActivate)
                    onActivate();
                s->disconnectFromServer();
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::activatePrimary()
{
    QLocalSocket s;
    s.connectToServer(m_socketPath);
    // Each wait below is bounded at 2000 ms, so an unresponsive primary delays the caller by at
    // most a few seconds.
    if (!s.waitForConnected(2000))
        return false;
    s.write("activate\n");
    s.flush();
    s.waitForBytesWritten(2000);
    s.waitForDisconnected(2000);
    return true;
}

void SingleInstance::yieldToPrimary(const std::function<void(const QString& text)>& tell)
{
    // `tell` runs first and may block, so activation happens only after the user has seen the
    // message.
    tell(QStringLiteral("Nem futtathatja egyszerre több példányban a programot!\nA már futó alkalmazás lesz aktiválva"));
    activatePrimary();
}

}  // namespace gabrolix::shell
