/*
 * Builds the pick lists of the code tables, one query per list, against the store room's quoted
 * table. Most lists go through Read, which turns each row into a key plus every column as text.
 * The partner list builds its rows itself to add a joined address text. VAT rows come back as
 * typed AfaSor values instead, and Keys pulls the keys out of any list in order.
 */
#include "master/Lookups.h"

#include "db/Database.h"
#include "db/RoomTable.h"

namespace gabrolix::master {

namespace {

// Every column of the statement's row as text, the first one the key.
LookupList Read(db::Statement& st, int columns)
{
    LookupList out;
    while (st.step()) {
        LookupRow r;
        r.key = st.value(0).toString();
        // Column 0 is both the key and the first entry of columns, so a Fokszam row holds number
        // and name in columns.
        for (int c = 0; c < columns; ++c)
            r.columns << st.value(c).toString();
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

LookupList FokszamLookup(db::Database& db, int storeRoom)
{
    db::Statement st(db, QStringLiteral("SELECT FokonyviSzam, Megnevezes FROM %1 ORDER BY FokonyviSzam")
                             .arg(db::QuotedRoomTable(storeRoom, "Fokszam.DB")));
    return Read(st, 2);
}

LookupList MozgnemLookup(db::Database& db, int storeRoom, const QString& irany)
{
    const QString table = db::QuotedRoomTable(storeRoom, "Mozgnem.DB");
    // An empty direction drops the WHERE clause instead of binding an empty value, which would
    // match only rows whose direction is empty.
    if (irany.isEmpty()) {
        db::Statement st(db, QStringLiteral("SELECT MozgnemKod, Megnevezes, Irany FROM %1 ORDER BY MozgnemKod").arg(table));
        return Read(st, 3);
    }
    db::Statement st(db, QStringLiteral("SELECT MozgnemKod, Megnevezes, Irany FROM %1 WHERE Irany = :irany "
                                        "ORDER BY MozgnemKod")
                             .arg(table));
    st.bind(QStringLiteral(":irany"), irany);
    return Read(st, 3);
}

LookupList PartnerLookup(db::Database& db, int storeRoom)
{
    db::Statement st(db, QStringLiteral("SELECT PartAzon, Nev, Telepules, Utca, Irszam FROM %1 ORDER BY Nev")
                             .arg(db::QuotedRoomTable(storeRoom, "Partner.DB")));
    LookupList out;
    while (st.step()) {
        LookupRow r;
        r.key = st.value(0).toString();
        // The key stays out of columns here. The extra text joins postcode, town and street in the
        // form "postcode town, street".
        r.columns = {st.value(1).toString(), st.value(2).toString(), st.value(3).toString()};
        r.extra = st.value(4).toString() + u' ' + st.value(2).toString() + QStringLiteral(", ") + st.value(3).toString();
        out.push_back(std::move(r));
    }
    return out;
}

LookupList AnyagLookup(db::Database& db, int storeRoom, const QString& fokszam)
{
    // A plain equality: rows whose FokonyviSzam is NULL never match an empty ledger number here.
    db::Statement st(db, QStringLiteral("SELECT NyilvSzam, Megnevezes FROM %1 WHERE FokonyviSzam = :f ORDER BY NyilvSzam")
                             .arg(db::QuotedRoomTable(storeRoom, "Anyag.DB")));
    st.bind(QStringLiteral(":f"), fokszam);
    return Read(st, 2);
}

LookupList AnyagcsoportLookup(db::Database& db, int storeRoom)
{
    db::Statement st(db, QStringLiteral("SELECT Kod, Megnevezes FROM %1 ORDER BY Kod")
                             .arg(db::QuotedRoomTable(storeRoom, "Anyagcsoport.DB")));
    return Read(st, 2);
}

std::vector<AfaSor> AfaLookup(db::Database& db, int storeRoom, AfaOrder order)
{
    // Code order sorts by AfaKod alone. The other order groups rows by AfaCsoport, then start
    // date, so each group's history reads oldest first.
    const QString by = order == AfaOrder::Code ? QStringLiteral("AfaKod") : QStringLiteral("AfaCsoport, Datum, AfaKod");
    db::Statement st(db, QStringLiteral("SELECT AfaKod, AfaCsoport, Datum, AfaErtek FROM %1 ORDER BY %2")
                             .arg(db::QuotedRoomTable(storeRoom, "Afa.DB"), by));
    std::vector<AfaSor> out;
    while (st.step())
        out.push_back({st.value(0).toString(), st.value(1).toString(), st.value(2).toDate(), st.real(3)});
    return out;
}

QStringList Keys(const LookupList& list)
{
    QStringList keys;
    for (const LookupRow& r : list)
        keys << r.key;
    return keys;
}

}  // namespace gabrolix::master
