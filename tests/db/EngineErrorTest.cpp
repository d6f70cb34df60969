// Failures of the engine as the user reads them: a Hungarian sentence for the
// kind of failure, the engine's own text as a detail, never the statement.
#include "DbFixture.h"

#include "db/EngineError.h"
#include "db/Snapshot.h"

#include <QFile>
#include <cerrno>
#include <sqlite3.h>
#include <unistd.h>

using namespace gabrolix::db;

namespace {

// SQLite's own sentences: none of them may be the main text of a message.
QStringList EnglishSentences()
{
    QStringList out;
    for (int rc = SQLITE_ERROR; rc <= SQLITE_WARNING; ++rc)
        out << QString::fromUtf8(sqlite3_errstr(rc));
    return out;
}

// The text before the engine's detail.
QString MainText(const QString& message)
{
    return message.section(QStringLiteral("\r("), 0, 0);
}

}  // namespace

TEST(EngineErrors, EveryCodeReadsAsTheSentenceOfItsKind)
{
    using F = EngineFault;
    const struct {
        int rc;
        int systemErrno;
        F kind;
    } cases[] = {
        {SQLITE_IOERR, EIO, F::IoError},
        {SQLITE_IOERR_WRITE, EBADF, F::IoError},  // a journal the system opened read-only
        {SQLITE_IOERR_FSYNC, EIO, F::IoError},
        {SQLITE_IOERR_SHORT_READ, 0, F::IoError},
        // A short read fails no call: the error number is one left from an earlier call.
        {SQLITE_IOERR_SHORT_READ, EACCES, F::IoError},
        {SQLITE_IOERR_SHORT_READ, ENOSPC, F::IoError},
        {SQLITE_FULL, ENOSPC, F::DiskFull},
        // A quota met by a write, a full disk met by an fsync or by making a journal.
        {SQLITE_IOERR_WRITE, EDQUOT, F::DiskFull},
        {SQLITE_IOERR_FSYNC, ENOSPC, F::DiskFull},
        {SQLITE_IOERR_FSYNC, EDQUOT, F::DiskFull},
        {SQLITE_CANTOPEN, ENOSPC, F::DiskFull},
        {SQLITE_CANTOPEN, ENOENT, F::CannotOpen},
        {SQLITE_CANTOPEN_ISDIR, EISDIR, F::CannotOpen},
        {SQLITE_CORRUPT, 0, F::Damaged},
        {SQLITE_CORRUPT_INDEX, 0, F::Damaged},
        {SQLITE_NOTADB, 0, F::Damaged},
        {SQLITE_BUSY, 0, F::Locked},
        {SQLITE_BUSY_SNAPSHOT, 0, F::Locked},
        {SQLITE_LOCKED, 0, F::Locked},
        {SQLITE_READONLY, 0, F::ReadOnly},
        {SQLITE_READONLY_DIRECTORY, 0, F::ReadOnly},
        {SQLITE_PERM, 0, F::NoAccess},
        {SQLITE_AUTH, 0, F::NoAccess},
        {SQLITE_CANTOPEN, EACCES, F::NoAccess},
        {SQLITE_IOERR_WRITE, EPERM, F::NoAccess},
        {SQLITE_IOERR_DELETE, EACCES, F::NoAccess},
        // The system's error speaks only for a file the engine opened, read or wrote.
        {SQLITE_ERROR, EACCES, F::Other},
        {SQLITE_FULL, EACCES, F::DiskFull},
        {SQLITE_CONSTRAINT_FOREIGNKEY, 0, F::Other},
    };
    const QStringList english = EnglishSentences();
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, errno %2").arg(c.rc).arg(c.systemErrno).toStdString());
        EXPECT_EQ(FaultOf(c.rc, c.systemErrno), c.kind);
        const QString engine = QString::fromUtf8(sqlite3_errstr(c.rc));
        const QString text = EngineErrorText(c.rc, c.systemErrno, engine);
        // A full disk says it in Hungarian alone.
        EXPECT_EQ(text, c.kind == F::DiskFull ? FaultSentence(c.kind) : FaultSentence(c.kind) + "\r(" + engine + u')');
        for (const QString& sentence : english)
            EXPECT_FALSE(MainText(text).contains(sentence, Qt::CaseInsensitive)) << text.toStdString();
    }
    // One sentence for each kind, and the file on a line of its own when one is named.
    QSet<QString> sentences;
    for (F kind : {F::IoError, F::DiskFull, F::CannotOpen, F::Damaged, F::Locked, F::ReadOnly, F::NoAccess, F::Other})
        sentences.insert(FaultSentence(kind));
    EXPECT_EQ(sentences.size(), 8);
    EXPECT_EQ(EngineErrorText(SQLITE_CANTOPEN, ENOENT, "unable to open database file", "/adat/gabrolix.sqlite"),
              FaultSentence(F::CannotOpen) + "\r/adat/gabrolix.sqlite\r(unable to open database file)");
}

// Where the kind's sentence would name the wrong cause: a journal a reading connection
// cannot play back is no read-only file; a full disk met writing a named file (a backup's
// copy, gone with the failure) is no database that cannot grow, and the disk to free is
// named by its top folder, in Hungarian only.
TEST(EngineErrors, AFailureNamesItsTrueCause)
{
    const QString copy = QStringLiteral("/adat/Backup/mentes-ab12cd/Raktar_1/gabrolix.sqlite");
    const QString full = QStringLiteral("Megtelt a lemez, ezért nem írható rá több adat. Szabadítson fel rajta helyet "
                                        "(az alábbi mappában vagy alatta), majd próbálja újra:\r/");
    const struct {
        int rc;
        int systemErrno;
        QString file;
        QString text;  // without the engine's own words, which follow unless the disk is full
        bool engineWords;
    } cases[] = {
        {SQLITE_READONLY_ROLLBACK, 0, {},
         "Az adatbázis fájlja mellett félbemaradt írás naplója (-journal fájl) áll: amíg egy munkaállomás vissza nem "
         "játssza, a fájl csak olvasásra nem nyitható meg.", true},
        {SQLITE_READONLY_ROLLBACK, 0, copy,
         "Az adatbázis fájlja mellett félbemaradt írás naplója (-journal fájl) áll: amíg egy munkaállomás vissza nem "
         "játssza, a fájl csak olvasásra nem nyitható meg.\r" + copy, true},
        {SQLITE_FULL, ENOSPC, copy, full, false},
        {SQLITE_IOERR_WRITE, ENOSPC, copy, full, false},
        {SQLITE_IOERR_FSYNC, EDQUOT, copy, full, false},
        // Without a file the writes are the database's own.
        {SQLITE_FULL, ENOSPC, {}, FaultSentence(EngineFault::DiskFull), false},
        {SQLITE_READONLY, 0, {}, FaultSentence(EngineFault::ReadOnly), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, errno %2, %3").arg(c.rc).arg(c.systemErrno).arg(c.file).toStdString());
        const QString engine = QString::fromUtf8(sqlite3_errstr(c.rc));
        EXPECT_EQ(EngineErrorText(c.rc, c.systemErrno, engine, c.file),
                  c.engineWords ? c.text + "\r(" + engine + ")" : c.text);
    }
}

// A copy of a store room whose journal's name is a second name of the file itself:
// the reading copy meets a journal to play back, and says nothing of a read-only file.
TEST_F(DbTest, ACopyOverAJournalThatIsTheFileItselfIsNotCalledReadOnly)
{
    db.reset();
    const QString room = tmp.filePath("Raktar_1/gabrolix.sqlite");
    ASSERT_EQ(::link(QFile::encodeName(room).constData(), QFile::encodeName(room + "-journal").constData()), 0);
    try {
        SnapshotFile(room, tmp.filePath("masolat.sqlite"), 100);
        ADD_FAILURE() << "copied";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("csak olvasható:"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Raktar_1"))) << e.message().toStdString();
    }
}

// What the engine answers to real statements on real files.
TEST_F(DbTest, EngineFailuresReadAsTheirKindWithoutTheStatement)
{
    // A file that may not grow: the write meets a full disk.
    db->exec("PRAGMA r1.max_page_count = " + db->scalar("PRAGMA r1.page_count").toString());
    try {
        Transaction tx(*db);
        for (int i = 0; i < 1000; ++i)
            db->exec("INSERT INTO \"ReceptFej.DB\" (EtelKod, Leiras) VALUES (:k, :l)",
                     {{":k", QStringLiteral("%1").arg(i, 4, 10, QChar('0'))}, {":l", QString(4000, u'x')}});
        ADD_FAILURE() << "the file grew";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), FaultSentence(EngineFault::DiskFull));
    }
    db.reset();

    // A store room's file overwritten with something else: attached, it reads as damaged,
    // named with the restore that mends it; the same file opened on its own too.
    const QString room2 = tmp.filePath("Raktar_2/gabrolix.sqlite");
    {
        QFile f(room2);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
    }
    // With one store room the whole database's items are greyed and no backup holds the
    // root's file: the words name the backup each kind of installation has, and what to
    // do where the program does not start.
    const QString anew = QStringLiteral("az adatbázist újra kell létrehozni (gabrolix-newdb), és abba visszatölteni a "
                                        "mentést; a raktár mentéséből a felhasználók hiányoznak, őket újra fel kell "
                                        "venni.");
    const QString roomRestore = QStringLiteral("Töltse vissza a legutóbbi mentésből: a raktár mentését az Egyebek → "
                                               "Raktár mentés / betöltés, a teljes adatbázis mentését (két vagy több "
                                               "raktárnál) az Egyebek → Adatbázis mentés / betöltés almenüben!\rHa a "
                                               "program emiatt nem indul el, ")
                                + anew;
    const QString damaged = QStringLiteral("Az adatbázis fájlja sérült, vagy nem adatbázisfájl.\r%1\r%2\r(file is not "
                                           "a database)")
                                .arg(room2, roomRestore);
    {
        Database other(tmp.path());
        try {
            other.scalar("SELECT COUNT(*) FROM \"Raktar_2\\Anyag.DB\"");
            ADD_FAILURE() << "read a damaged file";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), damaged);
        }
    }
    try {
        Database own(tmp.filePath("Raktar_2"));
        ADD_FAILURE() << "opened a damaged file";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), damaged);
    }

    // The root's file so: its own words, which need not know the number of store rooms it held.
    const QString root = tmp.filePath("gabrolix.sqlite");
    {
        QFile f(root);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
    }
    try {
        Database broken(tmp.path());
        broken.scalar("SELECT COUNT(*) FROM \"login.DB\"");
        ADD_FAILURE() << "read a damaged file";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Az adatbázis fájlja sérült, vagy nem adatbázisfájl.\r%1\rAz adatbázis "
                                              "mappájának gabrolix.sqlite fájlja a felhasználókat, a jogosultságaikat "
                                              "és a raktárak listáját tárolja: két vagy több raktárnál töltse vissza a "
                                              "teljes adatbázis legutóbbi mentéséből (Egyebek → Adatbázis mentés / "
                                              "betöltés)!\rEgy raktárnál, vagy ha a program emiatt nem indul el, %2\r"
                                              "(file is not a database)")
                                   .arg(root, anew));
    }
}

// A store room's file cut short (a copy broken off, a fault of the disk) is attached,
// and a read or a write through the program then meets its missing pages: the message
// names that file, not the root's nor another store room's, and sends the user to the
// restore. A copy opened as one (a restore's staged copy) is not sent there.
TEST_F(DbTest, ADamagedStoreRoomIsNamedWithTheRestoreThatMendsIt)
{
    {
        Transaction tx(*db, {2});
        for (int i = 0; i < 500; ++i)
            db->exec("INSERT INTO \"Raktar_2\\ReceptFej.DB\" (EtelKod, Leiras) VALUES (:k, :l)",
                     {{":k", QStringLiteral("%1").arg(i, 4, 10, QChar('0'))}, {":l", QString(1000, u'x')}});
        tx.commit();
    }
    db.reset();
    const QString room2 = tmp.filePath("Raktar_2/gabrolix.sqlite");
    {
        QFile f(room2);
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    const QString named = QStringLiteral("Az adatbázis fájlja sérült, vagy nem adatbázisfájl.\r%1\rTöltse vissza a "
                                         "legutóbbi mentésből: a raktár mentését az Egyebek → Raktár mentés / "
                                         "betöltés, a teljes adatbázis mentését (két vagy több raktárnál) az Egyebek "
                                         "→ Adatbázis mentés / betöltés almenüben!\rHa a program emiatt nem indul el, "
                                         "az adatbázist újra kell létrehozni (gabrolix-newdb), és abba visszatölteni "
                                         "a mentést; a raktár mentéséből a felhasználók hiányoznak, őket újra fel kell "
                                         "venni.\r(database disk image is malformed)")
                              .arg(room2);
    {
        Database other(tmp.path());
        other.setDefaultStoreRoom(1);
        for (const char* sql : {"SELECT COUNT(*), SUM(LENGTH(Leiras)) FROM \"Raktar_2\\ReceptFej.DB\"",
                                "UPDATE \"Raktar_2\\ReceptFej.DB\" SET Leiras = 'y'"}) {
            SCOPED_TRACE(sql);
            try {
                other.exec(QString::fromLatin1(sql));
                ADD_FAILURE() << "went through a damaged file";
            } catch (const DbError& e) {
                EXPECT_EQ(e.message(), named);
            }
        }
        // The other files read as before.
        EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM \"Raktar_1\\ReceptFej.DB\"").toInt(), 0);
    }
    try {
        Database copy(tmp.filePath("Raktar_2"), Database::Mode::OpenNoLink);
        copy.scalar("SELECT SUM(LENGTH(Leiras)) FROM main.ReceptFej");
        ADD_FAILURE() << "went through a damaged file";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Az adatbázis fájlja sérült, vagy nem adatbázisfájl.\r%1\r"
                                              "(database disk image is malformed)")
                                   .arg(room2));
    }
}
