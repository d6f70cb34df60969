#include "ration/KiszabatGazda.h"

#include "base/HuFormat.h"
#include "db/Database.h"
#include "db/RoomTable.h"

#include <QJsonArray>
#include <QJsonDocument>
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

QString KiszabatNap::text() const
{
    return QStringLiteral("Kiszabat dátum: %1\rÉtkezések: %2").arg(hu::DateToStr(datum), etkKodok.join(u", "));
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
    db::Statement st(db, QStringLiteral("SELECT Gep, Felhasznalo, Idopont, Valtozat, KiszabatDatum, EtkKodok, "
                                        "KiszabatValtozat FROM %1 WHERE Munka = :m")
                             .arg(Lock(storeRoom)));
    st.bind(QStringLiteral(":m"), kMunka);
    if (!st.step())
        return std::nullopt;
    KiszabatGazda g{st.value(0).toString(), st.value(1).toString(),
                    QDateTime::fromString(st.value(2).toString(), Qt::ISODate), st.int64(3)};
    // Kept under an earlier taking: a program that does not know the day took the tables since.
    const QDate datum = st.value(4).toDate();
    if (datum.isValid() && !st.value(6).isNull() && st.int64(6) == g.valtozat) {
        KiszabatNap nap{datum, {}};
        for (const QJsonValue& code : QJsonDocument::fromJson(st.value(5).toString().toUtf8()).array())
            nap.etkKodok << code.toString();
        g.nap = nap;
    }
    return g;
}

KiszabatGazda TakeKiszabat(db::Database& db, int storeRoom, const QString& user, const std::optional<KiszabatNap>& nap)
{
    Upgrade(db, storeRoom);
    db::Transaction tx(db, db.writeFiles(db::RoomTable(storeRoom, QStringLiteral("Lock.db"))));
    const std::optional<KiszabatGazda> before = ReadKiszabatGazda(db, storeRoom);
    KiszabatGazda g{Munkaallomas(), user, QDateTime::currentDateTime(), before ? before->valtozat + 1 : 1, nap};
    g.idopont = g.idopont.addMSecs(-g.idopont.time().msec());
    QVariant datum, kodok, napValtozat;
    if (nap) {
        datum = nap->datum;
        kodok = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(nap->etkKodok)).toJson(QJsonDocument::Compact));
        napValtozat = g.valtozat;
    }
    const db::Params params{{QStringLiteral(":m"), kMunka},
                            {QStringLiteral(":g"), g.gep},
                            {QStringLiteral(":u"), g.felhasznalo},
                            {QStringLiteral(":t"), g.idopont},
                            {QStringLiteral(":v"), g.valtozat},
                            {QStringLiteral(":d"), datum},
                            {QStringLiteral(":e"), kodok},
                            {QStringLiteral(":nv"), napValtozat}};
    if (before)
        db.exec(QStringLiteral("UPDATE %1 SET Gep = :g, Felhasznalo = :u, Idopont = :t, Valtozat = :v, "
                               "KiszabatDatum = :d, EtkKodok = :e, KiszabatValtozat = :nv WHERE Munka = :m")
                    .arg(Lock(storeRoom)),
                params);
    else
        db.exec(QStringLiteral("INSERT INTO %1 (Munka, Gep, Felhasznalo, Idopont, Valtozat, KiszabatDatum, EtkKodok, "
                               "KiszabatValtozat) VALUES (:m, :g, :u, :t, :v, :d, :e, :nv)")
                    .arg(Lock(storeRoom)),
                params);
    tx.commit();
    return g;
}

KiszabatGazda ResumeKiszabat(db::Database& db, int storeRoom, const QString& user, qint64 valtozat)
{
    Upgrade(db, storeRoom);
    db::Transaction tx(db, db.writeFiles(db::RoomTable(storeRoom, QStringLiteral("Lock.db"))));
    if (const QString refusal = KiszabatElveve(db, storeRoom, valtozat); !refusal.isEmpty())
        throw TablesTaken(refusal);
    const std::optional<KiszabatGazda> asked = ReadKiszabatGazda(db, storeRoom);
    if (!asked->nap)
        throw db::DbError(KiszabatNincsNap(asked));
    const KiszabatGazda g = TakeKiszabat(db, storeRoom, user, asked->nap);
    tx.commit();
    return g;
}

QString KiszabatNincsNap(const std::optional<KiszabatGazda>& gazda)
{
    return QStringLiteral("Találtam egy megkezdett kiszabatot, ami nem lett kiadva, de nem tudni, melyik napra és "
                          "mely étkezésekre számolták (a program egy korábbi változata kezdte).\r%1"
                          "Visszatölteni nem lehet: készítsen új kiszabatot!")
        .arg(gazda ? QStringLiteral("Készítette: ") + gazda->text() + QStringLiteral(".\r") : QString());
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
