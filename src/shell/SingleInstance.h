#pragma once
// One running program per desktop user: a lock file marks the running instance,
// a local socket lets a second start bring it to the front.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace gabrolix::shell {

class SingleInstance : public QObject {
public:
    // `dir` holds the lock and the socket (default: the user's runtime directory).
    explicit SingleInstance(const QString& dir = QString());
    ~SingleInstance() override;

    // True for the first instance; it then listens for activation requests.
    bool isPrimary() const { return m_primary; }
    // A second instance: asks the first to come to the front. False when nobody answered.
    bool activatePrimary();
    // A second start: `tell` shows that the program runs already (a message the user
    // closes), and only then is the running window brought to the front.
    void yieldToPrimary(const std::function<void(const QString& text)>& tell);
    // Called in the first instance when a second start asks it to come forward.
    std::function<void()> onActivate;

private:
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_primary = false;
};

}  // namespace gabrolix::shell
