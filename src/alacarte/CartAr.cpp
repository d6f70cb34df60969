/*
 * Provides the pricing arithmetic for menu items, VAT lookups, the item lists for dishes and
 * materials, and the add, change and delete operations on a store room's CartBear.DB price rows. A
 * price row is keyed by ledger number and item code, with the ledger '1000' marking a dish from
 * ReceptFej.DB; any other ledger refers to a material in Anyag.DB. Each write runs in a
 * transaction on the store room and rechecks the row's existence inside it. BuildTmpBear rebuilds
 * TmpBear.db from those rows, working out the cost, VAT, fixed-price net and profit of each item.
 */
#include "alacarte/CartAr.h"

#include "base/Rounding.h"
#include "db/Database.h"
#include "db/RoomTable.h"
#include "master/Afa.h"
#include "master/Lookups.h"

#include <QHash>
#include <algorithm>

namespace gabrolix::alacarte {

using db::Statement;

namespace {

double Money4(double x)
{
    // Rounds to 4 decimals, half to even; adding 0.0 turns a negative zero into positive zero.
    return RoundHalfEven(x, 4) + 0.0;
}

}  // namespace

// ---------------------------------------------------------------- margin and price

Arazas ArHaszonkulcsbol(double netto, double afaKulcs, double haszonkulcs)
{
    Arazas a;
    // Marks up the cost by a percentage and adds VAT on the selling net: netto 200, rate 27,
    // margin 50 gives a net of 300, VAT 81, gross 381 and profit 100.
    a.eladottNetto = netto + haszonkulcs * (netto / 100);
    a.afa = (afaKulcs / 100) * a.eladottNetto;
    a.brutto = a.eladottNetto + a.afa;
    a.haszon = a.eladottNetto - netto;
    a.haszonkulcs = haszonkulcs;
    return a;
}

Arazas HaszonkulcsArbol(double netto, double afaKulcs, double fixar)
{
    Arazas a;
    // Works back from a gross fixed price, the inverse of ArHaszonkulcsbol: netto 200, rate 27,
    // fixar 381 gives a net of 300, profit 100, margin 50 and VAT 81.
    a.eladottNetto = (100 / (afaKulcs + 100)) * fixar;
    a.haszon = a.eladottNetto - netto;
    // A zero or negative cost gives a margin of 0 instead of dividing by zero.
    a.haszonkulcs = netto > 0 ? a.haszon / (netto / 100) : 0;
    a.brutto = fixar;
    a.afa = fixar - a.eladottNetto;
    return a;
}

double HaszonkulcsKijelzes(double haszonkulcs)
{
    // Rounds to one decimal, half to even, and clamps the result to 0 to kHaszonkulcsMax.
    return std::clamp(RoundHalfEven(haszonkulcs, 1), 0.0, kHaszonkulcsMax) + 0.0;
}

double FixarKijelzes(double fixar)
{
    return std::clamp(RoundHalfEven(fixar, 2), 0.0, kFixarMax) + 0.0;
}

// ---------------------------------------------------------------- VAT

AfaValasztas AfaInForce(db::Database& db, int storeRoom, const QString& afaCsoport, const QDate& datum)
{
    AfaValasztas v;
    v.afaCsoport = afaCsoport;
    v.afaKod = master::AfaKodInForce(db, storeRoom, afaCsoport, datum);
    // With no code in force, the group is returned as given with an empty code.
    if (v.afaKod.isEmpty())
        return v;
    Statement st(db, QStringLiteral("SELECT AfaCsoport, AfaErtek FROM %1 WHERE AfaKod = :k")
                         .arg(db::QuotedRoomTable(storeRoom, "Afa.DB")));
    st.bind(QStringLiteral(":k"), v.afaKod);
    // If the code has no row in Afa.DB, the rate is left at the struct's default.
    if (st.step()) {
        v.afaCsoport = st.value(0).toString();
        v.afaErtek = st.real(1);
    }
    return v;
}

AfaValasztas AlapAfa(db::Database& db, int storeRoom, const QString& defaultGroup, const QDate& datum)
{
    const AfaValasztas v = AfaInForce(db, storeRoom, defaultGroup, datum);
    if (!v.afaKod.isEmpty())
        return v;
    // Falls back to the first group, in code order, that has a code in force on the date; if none
    // has one, the result for the default group is returned with its empty code.
    for (const master::AfaSor& a : master::AfaLookup(db, storeRoom, master::AfaOrder::Code)) {
        const AfaValasztas first = AfaInForce(db, storeRoom, a.csoport, datum);
        if (!first.afaKod.isEmpty())
            return first;
    }
    return v;
}

// ---------------------------------------------------------------- items

std::vector<CartTetel> ReceptTetelek(db::Database& db, int storeRoom, bool arazott)
{
    // When only priced items are wanted, the join keeps just the recipes that have a dish price
    // row under ledger '1000'.
    const QString priced = arazott ? QStringLiteral("JOIN %1 b ON b.FokSzam = '1000' AND b.Etelkod = r.EtelKod ")
                                         .arg(db::QuotedRoomTable(storeRoom, "CartBear.DB"))
                                   : QString();
    Statement st(db, QStringLiteral("SELECT r.EtelKod, r.Megnevezes, r.Netto FROM %1 r %2"
                                    "ORDER BY r.Megnevezes COLLATE HU, r.Enorma, r.EtelKod")
                         .arg(db::QuotedRoomTable(storeRoom, "ReceptFej.DB"), priced));
    std::vector<CartTetel> out;
    while (st.step()) {
        CartTetel t;
        t.key = st.value(0).toString();
        t.megnevezes = st.value(1).toString();
        // Netto is divided by 100, as BuildTmpBear does with the same column.
        t.netto = st.real(2) / 100;
        out.push_back(std::move(t));
    }
    return out;
}

std::vector<CartTetel> AnyagTetelek(db::Database& db, int storeRoom, const QString& fokSzam, bool arazott)
{
    const QString priced =
        arazott ? QStringLiteral("JOIN %1 b ON b.FokSzam = a.FokonyviSzam AND b.Etelkod = a.NyilvSzam ")
                      .arg(db::QuotedRoomTable(storeRoom, "CartBear.DB"))
                : QString();
    // The unit is joined with LEFT JOIN, so a material whose unit code is missing from Mertegys.DB
    // is still listed, with an empty unit name.
    Statement st(db, QStringLiteral("SELECT a.NyilvSzam, a.Megnevezes, a.NyilvAr, a.Mertekegyseg, m.Megnevezes, "
                                    "a.Kerekites FROM %1 a %2LEFT JOIN %3 m ON m.MertKod = a.Mertekegyseg "
                                    "WHERE a.FokonyviSzam = :f ORDER BY a.Megnevezes COLLATE HU, a.NyilvSzam")
                         .arg(db::QuotedRoomTable(storeRoom, "Anyag.DB"), priced,
                              db::QuotedRoomTable(storeRoom, "Mertegys.DB")));
    st.bind(QStringLiteral(":f"), fokSzam);
    std::vector<CartTetel> out;
    while (st.step()) {
        CartTetel t;
        t.key = st.value(0).toString();
        t.megnevezes = st.value(1).toString();
        t.netto = st.real(2);
        t.mertekegyseg = st.value(3).toString();
        t.egysegNev = st.value(4).toString();
        // A missing rounding value counts as 0.
        t.kerekites = st.isNull(5) ? 0 : int(st.int64(5));
        out.push_back(std::move(t));
    }
    return out;
}

// ---------------------------------------------------------------- prices

namespace {

// The store room's `file` has a row of the item.
bool HasItemRow(db::Database& db, int storeRoom, const char* file, const QString& fokSzam, const QString& etelkod)
{
    // The query yields a value only when a row matches, so isValid tells whether one exists.
    return db
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE FokSzam = :f AND Etelkod = :e LIMIT 1")
                    .arg(db::QuotedRoomTable(storeRoom, file)),
                {{QStringLiteral(":f"), fokSzam}, {QStringLiteral(":e"), etelkod}})
        .isValid();
}

}  // namespace

bool CartArHasznalt(db::Database& db, int storeRoom, const QString& fokSzam, const QString& etelkod)
{
    return HasItemRow(db, storeRoom, "CartEtlap.DB", fokSzam, etelkod);
}

namespace {

bool Letezik(db::Database& db, int storeRoom, const QString& fokSzam, const QString& etelkod)
{
    return HasItemRow(db, storeRoom, "CartBear.DB", fokSzam, etelkod);
}

db::Params SorParams(const CartArSor& sor, const QDate& today)
{
    return {{QStringLiteral(":f"), sor.fokSzam},
            {QStringLiteral(":e"), sor.etelkod},
            {QStringLiteral(":h"), sor.haszonkulcs},
            {QStringLiteral(":x"), sor.fixar},
            {QStringLiteral(":d"), today},
            {QStringLiteral(":a"), sor.afaCsoport}};
}

}  // namespace

ArRefusal UjCartAr(db::Database& db, int storeRoom, const CartArSor& sor, const QDate& today)
{
    // The existence check and the insert share one transaction, so the row cannot appear between
    // them.
    db::Transaction tx(db, {storeRoom});
    if (Letezik(db, storeRoom, sor.fokSzam, sor.etelkod))
        return ArRefusal::Letezik;
    db.exec(QStringLiteral("INSERT INTO %1 (FokSzam, Etelkod, Haszonkulcs, Fixar, Datum, AfaCsoport) "
                           "VALUES (:f, :e, :h, :x, :d, :a)")
                .arg(db::QuotedRoomTable(storeRoom, "CartBear.DB")),
            SorParams(sor, today));
    tx.commit();
    return ArRefusal::None;
}

ArRefusal ModositCartAr(db::Database& db, int storeRoom, const QString& fokSzam, const QString& etelkod,
                        const CartArSor& sor, const QDate& today)
{
    db::Transaction tx(db, {storeRoom});
    if (!Letezik(db, storeRoom, fokSzam, etelkod))
        return ArRefusal::NincsSor;
    // Another row pricing the new item; the row itself is no duplicate.
    if ((sor.fokSzam != fokSzam || sor.etelkod != etelkod) && Letezik(db, storeRoom, sor.fokSzam, sor.etelkod))
        return ArRefusal::Letezik;
    db::Params p = SorParams(sor, today);
    p.emplace_back(QStringLiteral(":of"), fokSzam);
    p.emplace_back(QStringLiteral(":oe"), etelkod);
    // The key columns may change too; the row is found by its old key passed in :of and :oe, and
    // Datum is set to today.
    db.exec(QStringLiteral("UPDATE %1 SET FokSzam = :f, Etelkod = :e, Haszonkulcs = :h, Fixar = :x, Datum = :d, "
                           "AfaCsoport = :a WHERE FokSzam = :of AND Etelkod = :oe")
                .arg(db::QuotedRoomTable(storeRoom, "CartBear.DB")),
            p);
    tx.commit();
    return ArRefusal::None;
}

ArRefusal TorolCartAr(db::Database& db, int storeRoom, const QString& fokSzam, const QString& etelkod)
{
    db::Transaction tx(db, {storeRoom});
    // A price that CartEtlap.DB still uses is refused before anything is deleted.
    if (CartArHasznalt(db, storeRoom, fokSzam, etelkod))
        return ArRefusal::Hasznalt;
    const int n = db.exec(QStringLiteral("DELETE FROM %1 WHERE FokSzam = :f AND Etelkod = :e")
                              .arg(db::QuotedRoomTable(storeRoom, "CartBear.DB")),
                          {{QStringLiteral(":f"), fokSzam}, {QStringLiteral(":e"), etelkod}});
    // No row matched the key, so the result is returned without committing.
    if (n == 0)
        return ArRefusal::NincsSor;
    tx.commit();
    return ArRefusal::None;
}

// ---------------------------------------------------------------- the browse's work table

int BuildTmpBear(db::Database& db, int storeRoom, const QDate& today)
{
    const auto t = [storeRoom](const char* file) { return db::QuotedRoomTable(storeRoom, file); };
    // The rate in force today of each VAT group, asked once per group.
    QHash<QString, double> rates;
    // Caches each group's rate on first use, so every group is looked up once per build whether it
    // is a price row's group or a material's own group.
    const auto rate = [&](const QString& group) {
        auto it = rates.find(group);
        if (it == rates.end())
            it = rates.insert(group, AfaInForce(db, storeRoom, group, today).afaErtek);
        return *it;
    };

    db::Transaction tx(db, {storeRoom});
    // The work table is emptied first, so it ends up holding only the rows built here.
    db.exec(QStringLiteral("DELETE FROM %1").arg(t("TmpBear.db")));
    Statement ins(db, QStringLiteral("INSERT INTO %1 (Fokszam, EtelKod, Megnevezes, Egyseg, Netto, Afa, Brutto, "
                                     "Haszonkulcs, Fixar, Datum, AfaCsoport, AfaKulcs, FixNetto, FixAfa, Nyereseg) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(t("TmpBear.db")));
    int rows = 0;
    // Price columns first, then the item's: name, unit, cost, VAT (or the group of its own VAT).
    const QString price = QStringLiteral("b.FokSzam, b.Etelkod, b.Haszonkulcs, b.Fixar, b.Datum, b.AfaCsoport");
    // Column order from both selects: 0 ledger, 1 code, 2 margin, 3 fixed price, 4 date, 5 price
    // VAT group, 6 name, 7 unit (NULL for dishes), 8 cost, 9 VAT amount for a dish or VAT group
    // for a material.
    const auto fill = [&](Statement& st, bool dish) {
        while (st.step()) {
            const double haszonkulcs = st.real(2), fixar = st.real(3);
            const QString afaCsoport = st.value(5).toString();
            const double afaKulcs = rate(afaCsoport);
            // The fixed price without VAT at the price row's rate: fixar 381 at 27 gives 300,
            // leaving 81 for FixAfa.
            const double fixNetto = Money4(fixar * 100 / (afaKulcs + 100));
            double netto, afa, brutto, nyereseg;
            QString egyseg;
            if (dish) {
                // A dish takes its cost and VAT from ReceptFej.DB, both divided by 100; its profit
                // compares the fixed gross price with the dish's gross.
                netto = Money4(st.real(8) / 100);
                afa = Money4(st.real(9) / 100);
                brutto = Money4((st.real(8) + st.real(9)) / 100);
                nyereseg = Money4(fixar - brutto);  // gross minus gross
                egyseg = QStringLiteral("1 adag");
            } else {
                // A material's VAT comes from the rate of its own group: cost 200 at 27 gives 54
                // VAT and 254 gross, and against a fixed net of 300 a profit of 100.
                netto = Money4(st.real(8));
                afa = Money4(st.real(8) * rate(st.value(9).toString()) / 100);
                brutto = Money4(netto + afa);
                nyereseg = Money4(fixNetto - netto);  // net minus net
                egyseg = QStringLiteral("1 ") + st.value(7).toString();
            }
            const QVariantList values{st.value(0), st.value(1), st.value(6), egyseg, netto, afa, brutto,
                                      haszonkulcs, fixar, st.value(4), st.value(5), afaKulcs, fixNetto,
                                      Money4(fixar - fixNetto), nyereseg};
            // Parameters are numbered from 1 in the order of the INSERT's columns.
            for (int i = 0; i < values.size(); ++i)
                ins.bind(i + 1, values[i]);
            ins.exec();
            // Resets the statement so it can be run again for the next row.
            ins.reset();
            ++rows;
        }
    };
    {
        // Dishes come first, from the price rows under ledger '1000' joined with their recipes.
        Statement st(db, QStringLiteral("SELECT %1, r.Megnevezes, NULL, r.Netto, r.Afa FROM %2 b "
                                        "JOIN %3 r ON r.EtelKod = b.Etelkod WHERE b.FokSzam = '1000' "
                                        "ORDER BY b.Etelkod")
                             .arg(price, t("CartBear.DB"), t("ReceptFej.DB")));
        fill(st, true);
    }
    {
        // Materials are matched on both ledger and code, so only price rows whose material exists
        // in Anyag.DB are written.
        Statement st(db, QStringLiteral("SELECT %1, a.Megnevezes, a.Mertekegyseg, a.NyilvAr, a.AfaCsoport FROM %2 b "
                                        "JOIN %3 a ON a.FokonyviSzam = b.FokSzam AND a.NyilvSzam = b.Etelkod "
                                        "ORDER BY b.FokSzam, b.Etelkod")
                             .arg(price, t("CartBear.DB"), t("Anyag.DB")));
        fill(st, false);
    }
    tx.commit();
    // The count covers the rows written by both passes.
    return rows;
}

}  // namespace gabrolix::alacarte
