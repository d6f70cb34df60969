#include "ration/KiszabatGazda.h"

#include "base/HuFormat.h"
#include "db/Database.h"
#include "db/RoomTable.h"

#include <QSysInfo>

namespace gabrolix::ration {

namespace {

const QString kMunka = QStringLiteral("Kiszabat");

QString Lock(int storeRoom)
{
    return db::QuotedRoomTable(storeRoom, "Lock.db");
}

// Inside a transaction the file had them already (UpgradeKiszabatGazda).
void Upgrade(db::Database& db, int storeRoom)
{
    if (!db.inTransaction())
        UpgradeKiszabatGazda(db, storeRoom);
}

}  // namespace

void UpgradeKiszabatGazda(db::Database& db, int storeRoom)
{
    db.upgradeStoreRoomNow(db.resolve(db::RoomTable(storeRoom, QStringLiteral("Lock.db"))).storeRoom);
}

QString KiszabatGazda::text() const
{
    return QStringLiteral("a(z) %1 munkaállomáson %2 felhasználó, %3")
        .arg(gep, felhasznalo, hu::DateTimeToStr(idopont));
}

QString Munkaallomas()
{
    return QSysInfo::machineHostName();
}

std::optional<KiszabatGazda> ReadKiszabatGazda(db::Database& db, int storeRoom)
{
    Upgrade(db, storeRoom);
    db::Statement st(db, QStringLiteral("SELECT Gep, Felhasznalo, Idopont, Valtozat FROM %1 WHERE Munka = :m")
                             .arg(Lock(storeRoom)));
    st.bind(QStringLiteral(":m"), kMunka);
    if (!st.step())
        return std::nullopt;
    return KiszabatGazda{st.value(0).toString(), st.value(1).toString(),
                         QDateTime::fromString(st.value(2).toString(), Qt::ISODate), st.int64(3)};
}

KiszabatGazda TakeKiszabat(db::Database& db, int storeRoom, const QString& user)
{
    Upgrade(db, storeRoom);
    db::Transaction tx(db, db.writeFiles(db::RoomTable(storeRoom, QStringLiteral("Lock.db"))));
    const std::optional<KiszabatGazda> before = ReadKiszabatGazda(db, storeRoom);
    KiszabatGazda g{Munkaallomas(), user, QDateTime::currentDateTime(), before ? before->valtozat + 1 : 1};
    g.idopont = g.idopont.addMSecs(-g.idopont.time().msec());
    const db::Params params{{QStringLiteral(":m"), kMunka},
                            {QStringLiteral(":g"), g.gep},
                            {QStringLiteral(":u"), g.felhasznalo},
                            {QStringLiteral(":t"), g.idopont},
                            {QStringLiteral(":v"), g.valtozat}};
    if (before)
        db.exec(QStringLiteral("UPDATE %1 SET Gep = :g, Felhasznalo = :u, Idopont = :t, Valtozat = :v WHERE Munka = :m")
                    .arg(Lock(storeRoom)),
                params);
    else
        db.exec(QStringLiteral("INSERT INTO %1 (Munka, Gep, Felhasznalo, Idopont, Valtozat) VALUES (:m, :g, :u, :t, :v)")
                    .arg(Lock(storeRoom)),
                params);
    tx.commit();
    return g;
}

QString KiszabatElveve(db::Database& db, int storeRoom, qint64 valtozat)
{
    const std::optional<KiszabatGazda> g = ReadKiszabatGazda(db, storeRoom);
    if (g && g->valtozat == valtozat)
        return QString();
    const QString who = g ? g->text() : QStringLiteral("egy másik munkaállomás");
    return QStringLiteral("Ennek az ablaknak a számítása óta a kiszabat munkatábláit újra kiszámolták, "
                          "visszatöltötték vagy elvetették:\r%1.\r"
                          "Amit az ablak mutat, már nem a munkatáblák tartalma: nem lett kivételezve vagy "
                          "módosítva semmi.\r"
                          "Zárja be az ablakot, és készítsen új kiszabatot!")
        .arg(who);
}

}  // namespace gabrolix::ration
