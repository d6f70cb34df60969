/*
 * Builds the installation the admin tests share and the helpers that run code as another process
 * or user. SetUp makes a new database in a temporary folder with the root tables, an admin login
 * and two store rooms, each given two materials and a three-document ledger posted through the
 * stock ledger. tables() and files() reduce the installation to maps of rows and bytes that tests
 * compare before and after a backup or restore. Workstation forks a child and links it to the
 * parent by two pipes: the child writes one byte on the ready pipe, and the parent closing the
 * stop pipe is the signal to end. AsUser runs a body in such a child after it takes another user
 * id, and the seccomp helpers install filters, inherited by children, that trap or refuse one
 * system call.
 */
#include "AdminFixture.h"

#include "StockFixture.h"
#include "../TwoProcesses.h"
#include "db/RoomTable.h"

#include <QDirIterator>
#include <QFile>
#include <cstddef>
#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace admintest {

Workstation::Workstation(const std::function<int(Workstation&)>& body)
{
    // Both pipes exist before the fork, so parent and child each hold all four ends and then close
    // the ones that are not theirs.
    EXPECT_EQ(pipe(m_ready), 0);
    EXPECT_EQ(pipe(m_stop), 0);
    m_pid = fork();
    EXPECT_GE(m_pid, 0);
    // The child must drop its copy of the stop pipe's write end, or its read would never see end
    // of file when the parent closes its own.
    if (m_pid == 0) {
        ::close(m_ready[0]);
        ::close(m_stop[1]);
        // An exception escaping `body` leaves the child's exit code at 1.
        int rc = 1;
        try {
            rc = body(*this);
        } catch (...) {
        }
        // _exit skips atexit handlers, so the child never runs teardown meant for the parent's
        // copy of the test state.
        _exit(rc);
    }
    ::close(m_ready[1]);
    ::close(m_stop[0]);
}

Workstation::~Workstation()
{
    // Only the parent holds a positive pid, so the child's copy never waits on anything, and a
    // parent that already called finish does not close the pipes again.
    if (m_pid > 0)
        finish();
}

void Workstation::ready()
{
    if (write(m_ready[1], "r", 1) != 1)
        _exit(2);
}

bool Workstation::stopRequested()
{
    // Without O_NONBLOCK this would block; read gives 0 only at end of file, once the parent has
    // closed its write end, and -1 while that end is still open.
    fcntl(m_stop[0], F_SETFL, O_NONBLOCK);
    char c;
    return read(m_stop[0], &c, 1) == 0;  // the parent closed its end
}

void Workstation::waitForStop()
{
    // Blocking again: read returns 0 only when the parent's finish closes its end, and the loop
    // consumes any byte before that.
    fcntl(m_stop[0], F_SETFL, 0);
    char c;
    while (read(m_stop[0], &c, 1) > 0) {
    }
}

bool Workstation::awaitReady()
{
    char c = 0;
    // True only when Answered succeeds on the ready pipe and exactly the one byte from ready() is
    // then read.
    return gabrolix::testing::Answered(m_ready[0], "say it is under way") && read(m_ready[0], &c, 1) == 1;
}

int Workstation::finish()
{
    if (m_pid <= 0)
        return -1;
    ::close(m_stop[1]);
    ::close(m_ready[0]);
    // m_pid becomes -1 before the wait, so a later finish or the destructor returns at once.
    return gabrolix::testing::EndChild(std::exchange(m_pid, -1), true);
}

void AdminTest::SetUp()
{
    ASSERT_TRUE(tmp.isValid());
    dbPath = QDir(tmp.path()).filePath("db");
    programPath = QDir(tmp.path()).filePath("program");
    QDir().mkpath(programPath);
    db = std::make_unique<db::Database>(dbPath, db::Database::Mode::Create);
    db->createRootTables();
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('admin', 'x', 5)");
    for (int n : {1, 2}) {
        db->createStoreRoom(n);
        db->exec("INSERT INTO \"raktarak.db\" (RaktarKod, RaktarNev) VALUES (:n, :m)",
                 {{":n", n}, {":m", QStringLiteral("Konyha %1").arg(n)}});
        // The store room's table name holds a backslash, e.g. "Raktar_1\Anyag.DB" for store room
        // 1, and is quoted whole.
        const QString anyag = QStringLiteral("\"Raktar_%1\\Anyag.DB\"").arg(n);
        for (const auto& [nyilv, name, k] : {std::tuple{"0001", "Liszt", 2}, std::tuple{"0002", "Cukor", 0}})
            db->exec(QStringLiteral("INSERT INTO %1 (FokonyviSzam, NyilvSzam, Megnevezes, AfaCsoport, Kerekites, "
                                    "NyilvAr, KeszletMennyiseg, KeszletErtek) VALUES ('101', :n, :m, '01', :k, 0, 0, 0)")
                         .arg(anyag),
                     {{":n", QString(nyilv)}, {":m", QString::fromUtf8(name)}, {":k", k}});
        db->exec(QStringLiteral("INSERT INTO \"Raktar_%1\\Munkaev.DB\" (MunkaEv, AktivEv) VALUES ('2024', 1)").arg(n));
        // Each store room ends with 10 Liszt received at 250, 4 Cukor at 400 and 2.5 Liszt issued.
        postLedger(n);
    }
    db->setDefaultStoreRoom(1);
}

void AdminTest::open()
{
    // Opens the existing database without Mode::Create, as the program would after a restore.
    db = std::make_unique<db::Database>(dbPath);
    db->setDefaultStoreRoom(1);
}

void AdminTest::close()
{
    db.reset();
}

namespace {
stocktest::Mat Material(const char* nyilv)
{
    return {"101", nyilv, "", 0};
}
}  // namespace

stock::TetelInput AdminTest::Receipt(const QString& biz, QDate d, const char* nyilv, double menny, double beAr)
{
    return stocktest::StockTest::Receipt(biz, d, Material(nyilv), menny, beAr, "01", "00000");
}

stock::TetelInput AdminTest::Issue(const QString& biz, QDate d, const char* nyilv, double menny)
{
    return stocktest::StockTest::Issue(biz, d, Material(nyilv), menny);
}

stock::PostResult AdminTest::post(int storeRoom, const stock::TetelInput& in)
{
    stock::Context ctx;
    ctx.loginUser = "admin";
    // The working year is the item's own year, so a ledger posted for another year goes into that
    // year.
    ctx.munkaEv = in.datum.year();
    ctx.storeRoom = storeRoom;
    stock::StockLedger ledger(*db, ctx);
    return ledger.PostRaktarTetel(in);
}

void AdminTest::postLedger(int storeRoom, int year)
{
    // Year 2024 and i = 3 give "24" and "000003", so "24000003".
    auto biz = [&](int i) { return QStringLiteral("%1%2").arg(year % 100, 2, 10, QChar('0')).arg(i, 6, 10, QChar('0')); };
    ASSERT_TRUE(post(storeRoom, Receipt(biz(1), QDate(year, 3, 1), "0001", 10, 250)).posted);
    ASSERT_TRUE(post(storeRoom, Receipt(biz(2), QDate(year, 3, 2), "0002", 4, 400)).posted);
    ASSERT_TRUE(post(storeRoom, Issue(biz(3), QDate(year, 6, 30), "0001", 2.5)).posted);
}

std::map<QString, QStringList> AdminTest::tables()
{
    std::map<QString, QStringList> out;
    auto dump = [&](const QString& prefix, const std::vector<db::TableDef>& defs) {
        for (const db::TableDef& def : defs) {
            QStringList rows;
            // Rows in rowid order make two dumps equal only when rows match in content and order.
            db::Statement st(*db, QStringLiteral("SELECT * FROM \"%1%2\" ORDER BY rowid").arg(prefix, def.fileName));
            while (st.step()) {
                QStringList cells;
                for (int i = 0; i < st.columnCount(); ++i)
                    cells << (st.isNull(i) ? QStringLiteral("<null>") : st.value(i).toString());
                rows << cells.join(u'|');
            }
            out[prefix + def.fileName] = rows;
        }
    };
    dump(QString(), db::schema::RootTables());
    // Store rooms are read from the database folder, so rooms a restore adds or drops show in the
    // dump.
    for (int n : db::StoreRoomsOf(dbPath))
        dump(QStringLiteral("Raktar_%1\\").arg(n), db::schema::StoreRoomTables());
    return out;
}

std::map<QString, QByteArray> AdminTest::files() const
{
    std::map<QString, QByteArray> out;
    // Hidden and system files are included so no file a restore writes escapes the comparison.
    QDirIterator it(tmp.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName() == u"visszatoltes.zar")  // the restores' lock file, empty, there once a restore ran
            continue;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        out[QDir(tmp.path()).relativeFilePath(path)] = f.readAll();
    }
    return out;
}

void AdminTest::cutAfterTheRootsFile(const QString& archive) const
{
    admin::RestoreRequest req = request(admin::Scope::Database, 1, archive);
    // The callback throws at its first call, and EXPECT_THROW checks the int leaves RestoreArchive
    // uncaught.
    req.afterReplace = [](const QString&) { throw 1; };
    EXPECT_THROW(admin::RestoreArchive(req), int);
}

admin::RestoreRequest AdminTest::request(admin::Scope scope, int storeRoom, const QString& archive) const
{
    admin::RestoreRequest r;
    r.target = {dbPath, scope, storeRoom};
    r.archive = archive;
    r.safetyCopy = admin::SafetyCopyPath(programPath);
    r.lockTimeoutMs = 50;
    return r;
}

QString AdminTest::backup(admin::Scope scope, int storeRoom, const QString& name) const
{
    const QString archive = QDir(tmp.path()).filePath(name);
    admin::MakeBackup({dbPath, scope, storeRoom}, archive, admin::BackupFolder(programPath, dbPath));
    return archive;
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QString Folder(const QString& dbPath, const char* pattern)
{
    const QStringList names = QDir(dbPath).entryList({pattern}, QDir::Dirs | QDir::NoDotAndDotDot);
    // An empty string when no folder or more than one matches.
    return names.size() == 1 ? QDir(dbPath).filePath(names.front()) : QString();
}

void ShareWithEveryone(const QString& dir)
{
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), it.fileInfo().isDir() ? 0777 : 0666), 0);
    }
    EXPECT_EQ(::chmod(QFile::encodeName(dir).constData(), 0777), 0);
}

void CopyTree(const QString& from, const QString& to)
{
    ASSERT_TRUE(QDir().mkpath(to));
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString copy = QDir(to).filePath(QDir(from).relativeFilePath(path));
        ASSERT_TRUE(it.fileInfo().isDir() ? QDir().mkpath(copy) : QFile::copy(path, copy)) << path.toStdString();
    }
}

int AsUser(uid_t uid, const std::function<int()>& body, mode_t mask, const std::vector<gid_t>& groups)
{
    Workstation other([&](Workstation&) {
        // Groups and group id have to be set while still root; after setuid the child could no
        // longer change them, and 90 marks that failure.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            return 90;
        ::umask(mask);
        return body();
    });
    return other.finish();
}

namespace {

// From here on, in this process and what it forks or runs: calls of `nr` whose argument `arg`
// is `value` (any call of it, when `arg` is -1) get `action`.
bool FilterSystemCall(long nr, int arg, unsigned value, __u32 action)
{
    // Loads the system call number; every other check compares against it.
    std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    if (arg < 0) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(nr), 0, 1));
    } else {
        // A different call number jumps 3 past the argument load, its test and the action, to the
        // allow.
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(nr), 0, 3));
        // Loads the 32-bit word at the start of argument `arg`'s 8-byte slot; for `arg` 3 that is
        // offset args + 24.
        filter.push_back(
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, __u32(offsetof(seccomp_data, args) + sizeof(__u64) * unsigned(arg))));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 1));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    // Without no-new-privileges set, a process lacking CAP_SYS_ADMIN may not install a filter; an
    // installed filter stays for the process's life.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

}  // namespace

bool TrapSystemCall(long nr, int arg, unsigned value, void (*handler)(int, siginfo_t*, void*))
{
    struct sigaction sa {};
    sa.sa_sigaction = handler;
    sa.sa_flags = SA_SIGINFO;
    // The handler is in place before the filter, so no trapped call ever meets SIGSYS's default
    // action, which ends the process.
    if (::sigaction(SIGSYS, &sa, nullptr) != 0)
        return false;
    return FilterSystemCall(nr, arg, value, SECCOMP_RET_TRAP);
}

bool RefuseSystemCall(long nr, int error)
{
    // The error is masked to SECCOMP_RET_DATA's bits and `arg` -1 makes every call of `nr` fail.
    return FilterSystemCall(nr, -1, 0, SECCOMP_RET_ERRNO | (__u32(error) & SECCOMP_RET_DATA));
}

}  // namespace admintest
