#pragma once
// An installation in a temporary folder: the program directory and the alias
// root with two store rooms, materials and a consistent ledger; and the views
// the backup and repair tests compare: every table row by row, and every file
// below the temporary folder byte by byte.

#include "admin/backup/Backup.h"
#include "admin/backup/Restore.h"
#include "db/Database.h"
#include "stock/StockLedger.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <sys/types.h>
#include <vector>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace admintest {

using namespace gabrolix;

// Another workstation: a child process running `body` (its result is the exit
// code). The two sides meet on pipes: the child says once that it is under way,
// the parent says when it should end.
class Workstation {
public:
    explicit Workstation(const std::function<int(Workstation&)>& body);
    ~Workstation();
    // The child's side.
    void ready();
    bool stopRequested();  // does not wait
    void waitForStop();
    // The parent's side.
    bool awaitReady();
    int finish();  // asks it to end and waits; its exit code, -1 when it did not exit

private:
    pid_t m_pid = -1;
    int m_ready[2] = {-1, -1};
    int m_stop[2] = {-1, -1};
};

class AdminTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A connection that must not cross a fork or stay open over a restore.
    void open();
    void close();

    // Three documents in each store room: receipts of Liszt and Cukor, an issue of Liszt.
    void postLedger(int storeRoom, int year = 2024);
    stock::PostResult post(int storeRoom, const stock::TetelInput& in);
    // Items of Liszt ("0001") or Cukor ("0002") as the entry forms fill them.
    static stock::TetelInput Receipt(const QString& biz, QDate d, const char* nyilv, double menny, double beAr);
    static stock::TetelInput Issue(const QString& biz, QDate d, const char* nyilv, double menny);

    // Every table of the root and of each store room, rows in rowid order, as text.
    std::map<QString, QStringList> tables();
    // Every file below the temporary folder (the program directory included),
    // but the restores' lock file.
    std::map<QString, QByteArray> files() const;

    admin::RestoreRequest request(admin::Scope scope, int storeRoom, const QString& archive) const;
    QString backup(admin::Scope scope, int storeRoom, const QString& name) const;
    // A whole restore of `archive` stopped as a kill would once the root's file is
    // replaced: its record is left for the next start to finish.
    void cutAfterTheRootsFile(const QString& archive) const;

    QTemporaryDir tmp;
    QString dbPath, programPath;
    std::unique_ptr<db::Database> db;
};

// The whole file.
QByteArray Read(const QString& path);

// The one folder of the alias root whose name matches.
QString Folder(const QString& dbPath, const char* pattern);

// Every file and folder below `dir` open to every user, as a database folder shared by
// workstations logged in as different users is.
void ShareWithEveryone(const QString& dir);

// The files and folders below `from` copied to `to`.
void CopyTree(const QString& from, const QString& to);

// `body` run by a workstation logged in as another user: a child process of root
// that takes the user id, a primary group of the same number, the supplementary
// `groups` and the umask `mask`. Its result, or -1 when it did not end normally.
int AsUser(uid_t uid, const std::function<int()>& body, mode_t mask = 022, const std::vector<gid_t>& groups = {});

// From here on every call of the system call `nr` whose argument `arg` is `value`
// (any call of it, when `arg` is -1) runs `handler` (SIGSYS, registers in its context) instead; the handler makes the
// call itself with another value there, so that it is not trapped again. False where
// the system does not let this process set it.
bool TrapSystemCall(long nr, int arg, unsigned value, void (*handler)(int, siginfo_t*, void*));
// From here on, in this process and whatever it runs, every call of the system call `nr`
// fails with `error`, as on a system without it or under a sandbox's filter. False where
// the system does not let this process set it.
bool RefuseSystemCall(long nr, int error);

}  // namespace admintest
