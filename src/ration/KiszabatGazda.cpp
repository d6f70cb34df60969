/*
 * Keeps one Lock.db row per store room, under the key "Kiszabat", that records who took the ration
 * work tables. Each taking raises its number by one and may also store the started ration's day,
 * meals and computer. TakeKiszabat and ResumeKiszabat write the row in a transaction on Lock.db,
 * and ResumeKiszabat first refuses when the number has moved past the one the caller read.
 * ReadKiszabatGazda accepts the day and computer columns only when they were written under the
 * current number. Apart from the row, one byte per taking in the database folder's lock file tells
 * other workstations whether the holding screen is still open.
 */
#include "ration/KiszabatGazda.h"

#include "base/HuFormat.h"
#include "db/Database.h"
#include "db/RoomTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>

namespace gabrolix::ration {

namespace {

// The Munka key of the only row this code reads and writes in each store room's Lock.db.
const QString kMunka = QStringLiteral("Kiszabat");
// The database folder's lock file of the screens that hold ration tables: the byte of
// a taking is its store room's block and its number in it. Kept below 2^31, which
// every file server's locks reach.
const QString kJelFajl = QStringLiteral("kiszabat.zar");
constexpr qint64 kJelBlokk = qint64(1) << 26;

// Each store room owns a block of 2^26 bytes, and the number wraps inside it: store room 3 under
// number 70000000 gives 3*67108864 + 2891136 = 204217728. The product is computed in qint64
// because kJelBlokk is qint64.
qint64 JelBajt(int storeRoom, qint64 valtozat)
{
    return storeRoom * kJelBlokk + valtozat % kJelBlokk;
}

QString Lock(int storeRoom)
{
    return db::QuotedRoomTable(storeRoom, "Lock.db");
}

// The store room's own number (0: the database's default one).
int OwnRoom(db::Database& db, int storeRoom)
{
    // Resolving through the room table turns 0 into the default store room's own number, so marks
    // and upgrades made for 0 and for that number hit the same byte and tables.
    return db.resolve(db::RoomTable(storeRoom, QStringLiteral("Lock.db"))).storeRoom;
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
    db.upgradeStoreRoomNow(OwnRoom(db, storeRoom));
}

QString KiszabatNap::text() const
{
    return QStringLiteral("Kiszabat dátum: %1\rÉtkezések: %2").arg(hu::DateToStr(datum), etkKodok.join(u", "));
}

QString KiHolMikor::text() const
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
                                        "KiszabatValtozat, KeszitoGep, KeszitoFelhasznalo, KeszitoIdopont, "
                                        "KeszitoValtozat FROM %1 WHERE Munka = :m")
                             .arg(Lock(storeRoom)));
    st.bind(QStringLiteral(":m"), kMunka);
    // No row means no screen of this program has taken the tables in this store room.
    if (!st.step())
        return std::nullopt;
    KiszabatGazda g{{st.value(0).toString(), st.value(1).toString(),
                     QDateTime::fromString(st.value(2).toString(), Qt::ISODate)},
                    st.int64(3), std::nullopt, std::nullopt};
    // Kept under an earlier taking: a program that does not know them took the tables since.
    const auto keptNow = [&](int column) { return !st.value(column).isNull() && st.int64(column) == g.valtozat; };
    const QDate datum = st.value(4).toDate();
    // The day counts only when KiszabatValtozat equals Valtozat; a NULL or older number leaves
    // both nap and keszito empty. The meal codes are read from a JSON array in their stored order.
    if (datum.isValid() && keptNow(6)) {
        KiszabatNap nap{datum, {}};
        for (const QJsonValue& code : QJsonDocument::fromJson(st.value(5).toString().toUtf8()).array())
            nap.etkKodok << code.toString();
        g.nap = nap;
        // The computer also needs its own KeszitoValtozat to match, so a kept day can still come
        // without a keszito.
        if (keptNow(10))
            g.keszito = KiHolMikor{st.value(7).toString(), st.value(8).toString(),
                                   QDateTime::fromString(st.value(9).toString(), Qt::ISODate)};
    }
    return g;
}

namespace {

// The taking of TakeKiszabat; `keszito` names who computed the ration of `nap` (none:
// this taking is its computation).
KiszabatGazda Take(db::Database& db, int storeRoom, const QString& user, const std::optional<KiszabatNap>& nap,
                   const std::optional<KiHolMikor>* keszito)
{
    Upgrade(db, storeRoom);
    db::Transaction tx(db, db.writeFiles(db::RoomTable(storeRoom, QStringLiteral("Lock.db"))));
    // Read inside the transaction, so the next number is chosen under the Lock.db lock: the first
    // taking gets 1, and each later one gets the previous number plus 1.
    const std::optional<KiszabatGazda> before = ReadKiszabatGazda(db, storeRoom);
    KiszabatGazda g{{Munkaallomas(), user, QDateTime::currentDateTime()}, before ? before->valtozat + 1 : 1, nap,
                    std::nullopt};
    // Drops the milliseconds, so the stored time is in whole seconds.
    g.idopont = g.idopont.addMSecs(-g.idopont.time().msec());
    if (nap)
        g.keszito = keszito ? *keszito : std::optional<KiHolMikor>(static_cast<const KiHolMikor&>(g));
    // Left as null QVariants when there is no day or no computer, so those columns are written as
    // NULL and a later read finds none.
    QVariant datum, kodok, napValtozat, kGep, kUser, kIdo, kValtozat;
    if (nap) {
        datum = nap->datum;
        kodok = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(nap->etkKodok)).toJson(QJsonDocument::Compact));
        // Both version columns get the new number, which is what keptNow compares against on the
        // next read.
        napValtozat = g.valtozat;
    }
    if (g.keszito) {
        kGep = g.keszito->gep;
        kUser = g.keszito->felhasznalo;
        kIdo = g.keszito->idopont;
        kValtozat = g.valtozat;
    }
    const db::Params params{{QStringLiteral(":m"), kMunka},           {QStringLiteral(":g"), g.gep},
                            {QStringLiteral(":u"), g.felhasznalo},    {QStringLiteral(":t"), g.idopont},
                            {QStringLiteral(":v"), g.valtozat},       {QStringLiteral(":d"), datum},
                            {QStringLiteral(":e"), kodok},            {QStringLiteral(":nv"), napValtozat},
                            {QStringLiteral(":kg"), kGep},            {QStringLiteral(":ku"), kUser},
                            {QStringLiteral(":kt"), kIdo},            {QStringLiteral(":kv"), kValtozat}};
    // Updates the existing row; the store room's first taking inserts it instead.
    if (before)
        db.exec(QStringLiteral("UPDATE %1 SET Gep = :g, Felhasznalo = :u, Idopont = :t, Valtozat = :v, "
                               "KiszabatDatum = :d, EtkKodok = :e, KiszabatValtozat = :nv, KeszitoGep = :kg, "
                               "KeszitoFelhasznalo = :ku, KeszitoIdopont = :kt, KeszitoValtozat = :kv "
                               "WHERE Munka = :m")
                    .arg(Lock(storeRoom)),
                params);
    else
        db.exec(QStringLiteral("INSERT INTO %1 (Munka, Gep, Felhasznalo, Idopont, Valtozat, KiszabatDatum, EtkKodok, "
                               "KiszabatValtozat, KeszitoGep, KeszitoFelhasznalo, KeszitoIdopont, KeszitoValtozat) "
                               "VALUES (:m, :g, :u, :t, :v, :d, :e, :nv, :kg, :ku, :kt, :kv)")
                    .arg(Lock(storeRoom)),
                params);
    tx.commit();
    return g;
}

}  // namespace

KiszabatGazda TakeKiszabat(db::Database& db, int storeRoom, const QString& user, const std::optional<KiszabatNap>& nap)
{
    return Take(db, storeRoom, user, nap, nullptr);
}

KiszabatGazda ResumeKiszabat(db::Database& db, int storeRoom, const QString& user, qint64 valtozat)
{
    Upgrade(db, storeRoom);
    db::Transaction tx(db, db.writeFiles(db::RoomTable(storeRoom, QStringLiteral("Lock.db"))));
    // Checked inside the same transaction as the taking, so no other taking can slip in between
    // the check and the new number.
    if (const QString refusal = KiszabatElveve(db, storeRoom, valtozat); !refusal.isEmpty())
        throw TablesTaken(refusal);
    // A record is present here, because KiszabatElveve returns empty only for a record under
    // valtozat.
    const std::optional<KiszabatGazda> asked = ReadKiszabatGazda(db, storeRoom);
    if (!asked->nap)
        throw db::DbError(KiszabatNincsNap(asked));
    // Who computed it stays named, whoever resumes it.
    const KiszabatGazda g = Take(db, storeRoom, user, asked->nap, &asked->keszito);
    tx.commit();
    return g;
}

QString KiszabatKerdes(db::Database& db, int storeRoom, const KiszabatGazda& g)
{
    // g.nap must hold a day; the question is asked only about a kept one.
    QString text = g.nap->text() + QStringLiteral("\rKészítette: ");
    // A ration an earlier program computed: who took its tables last is what is known.
    text += (g.keszito ? g.keszito->text()
                       : QStringLiteral("nem tudni, a program egy korábbi változata számolta; utoljára átvette: ")
                             + g.text())
            + u'.';
    db::OpenMark mark(db.rootDir(), kJelFajl);
    // Uses the byte of the current record's number, so it tells whether the screen that took the
    // tables last is still open. No value means the lock file could not be queried, and false adds
    // no line.
    const std::optional<bool> open = mark.markedElsewhere(JelBajt(OwnRoom(db, storeRoom), g.valtozat));
    if (!open)
        text += QStringLiteral("\rNem tudni, nyitva van-e most a képernyője másik munkaállomáson:\r") + mark.error();
    else if (*open)
        text += QStringLiteral("\rMost is nyitva van a képernyője: %1 óta. Akár visszatölti, akár újat kezd, ott az "
                               "ablak már nem dolgozhat vele.")
                    .arg(g.text());
    return text;
}

KiszabatJel::KiszabatJel(db::Database& db, int storeRoom)
    : m_storeRoom(OwnRoom(db, storeRoom)), m_mark(db.rootDir(), kJelFajl)
{
}

void KiszabatJel::take(qint64 valtozat)
{
    // Marks beside any earlier marks; keepOnly later narrows them to one.
    m_mark.mark(JelBajt(m_storeRoom, valtozat));
}

void KiszabatJel::keepOnly(std::optional<qint64> valtozat)
{
    m_mark.keepOnly(valtozat ? std::optional<qint64>(JelBajt(m_storeRoom, *valtozat)) : std::nullopt);
}

QString KiszabatJel::error() const
{
    return m_mark.error();
}

QString KiszabatNincsNap(const std::optional<KiszabatGazda>& gazda)
{
    return QStringLiteral("Találtam egy megkezdett kiszabatot, ami nem lett kiadva, de nem tudni, melyik napra és "
                          "mely étkezésekre számolták (a program egy korábbi változata kezdte).\r%1"
                          "Visszatölteni nem lehet: készítsen új kiszabatot!")
        .arg(gazda ? QStringLiteral("Utoljára átvette: ") + gazda->text() + QStringLiteral(".\r") : QString());
}

QString KiszabatElveve(db::Database& db, int storeRoom, qint64 valtozat)
{
    const std::optional<KiszabatGazda> g = ReadKiszabatGazda(db, storeRoom);
    // Still held only when a record exists and its number is still the caller's; a missing record
    // counts as taken.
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
