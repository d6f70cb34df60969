/*
 * Prepares each master test on top of the shell fixture: store room 1 active, an admin user, the
 * printer flag and the institution identity in the shared context. It also installs a modal hook
 * that answers dialogs from the dialogs queue. The SQL helpers all go through the context's
 * database, and rows, empty and the add helpers always address store room 1's tables. Handlers are
 * used front first, one per dialog shown. dialogsShown counts every dialog, including those
 * rejected because the queue was empty.
 */
#include "MasterFixture.h"

#include "db/Database.h"
#include "widgets/Modal.h"

using namespace gabrolix;
using namespace gabrolix::shell;

void MasterTest::SetUp()
{
    ShellTest::SetUp();
    ctx().AktivRaktar = 1;
    ctx().AktivRaktarNev = QStringLiteral("Raktár 1");
    ctx().MaxRaktar = 1;
    ctx().IsPrinter = 1;
    ctx().LoginUser = QStringLiteral("admin");
    ctx().SecurName = QStringLiteral("Rendszergazda");
    ctx().CegNev = QStringLiteral("Napsugár Óvoda és Bölcsőde Központi Konyhája");
    ctx().CegIrsz = QStringLiteral("6720");
    ctx().CegVaros = QStringLiteral("Szeged");
    ctx().CegCim = QStringLiteral("Kossuth Lajos sugárút 112.");
    widgets::SetModalHook([this](QDialog* d) {
        ++dialogsShown;
        // With no handler left the dialog is rejected at once, so an unexpected dialog cannot
        // block the test.
        if (dialogs.empty())
            return int(QDialog::Rejected);
        // The handler is taken off the queue before it runs, so a dialog it opens gets the next
        // handler rather than this one.
        auto handler = std::move(dialogs.front());
        dialogs.pop_front();
        return handler(d);
    });
}

void MasterTest::TearDown()
{
    // Clearing drops handlers left unused, which capture locals of the finished test.
    dialogs.clear();
    ShellTest::TearDown();
}

db::Database& MasterTest::database()
{
    return ctx().Db();
}

void MasterTest::exec(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params)
{
    database().exec(sql, params);
}

QVariant MasterTest::scalar(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params)
{
    return database().scalar(sql, params);
}

int MasterTest::rows(const QString& table)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM \"Raktar_1\\%1\"").arg(table)).toInt();
}

void MasterTest::empty(const QString& table)
{
    exec(QStringLiteral("DELETE FROM \"Raktar_1\\%1\"").arg(table));
}

void MasterTest::addMaterial(const QString& fokszam, const QString& nyilv, const QString& mertegys,
                             const QString& afaCsoport, const QString& vkod)
{
    exec(QStringLiteral("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, "
                        "AfaCsoport, Vkod) VALUES (:f, :n, 'Anyag', :m, :a, :v)"),
         {{":f", fokszam}, {":n", nyilv}, {":m", mertegys}, {":a", afaCsoport}, {":v", vkod}});
}

void MasterTest::addLedgerRow(const QString& mozgnem, const QString& partAzon)
{
    exec(QStringLiteral("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon) "
                        "VALUES ('00000001', '2024-01-02', 'BE', :m, '001', '0001', :p)"),
         {{":m", mozgnem}, {":p", partAzon}});
}

void MasterTest::setDisplay(bool onNew, bool onModify)
{
    ctx().IniFile->WriteBool(QStringLiteral("DialogSettings"), QStringLiteral("DisplayNew"), onNew);
    ctx().IniFile->WriteBool(QStringLiteral("DialogSettings"), QStringLiteral("DisplayModify"), onModify);
}

QStringList MasterTest::texts() const
{
    QStringList out;
    for (const auto& m : messages)
        out << m.text;
    return out;
}
