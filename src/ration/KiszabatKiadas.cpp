/*
 * Issues a started ration as one automatic stock-issue document, and writes the ration form's line
 * edits. KiadKiszabat builds an AutoKiadas over the room's TmpKiszabat_2.db totals with a
 * bookkeeping callback. KiadAutomatikus feeds those totals to the document one line at a time,
 * runs the callback inside a transaction, commits that, then commits the document. The callback
 * re-checks the work tables' taking, marks headcounts, archives the lines into Kiszabat.db, stamps
 * recipes and empties both work tables, in that order. SplitNewTotal, InsertReszTetelek,
 * FillAddedLine and RepriceLine write ration lines from ReadEtkezesAdat's headcount and norm data
 * and LeltarAr's price.
 */
#include "ration/KiszabatKiadas.h"
#include "db/RoomTable.h"

#include "db/DataSet.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "menu/LetszamOps.h"
#include "ration/AutoKivetel.h"
#include "ration/KiszabatGazda.h"

#include <exception>

namespace gabrolix::ration {

namespace {

// A store-room table as SQL text names it: "Raktar_1\Anyag.DB" in double quotes.
struct Total {
    QString fokSzam, nyilvSzam;
    // Totals whose quantity is not above 0 are read too; KiadAutomatikus skips them.
    double mennyiseg = 0;
};

// The totals in the order of the grid (OrderMegnevezes).
std::vector<Total> ReadTotals(db::Database& db, const QString& table)
{
    db::Table t(db, table);
    // The index sets the walk order, so the document's lines come out in name order.
    t.SetIndexName(QStringLiteral("OrderMegnevezes"));
    t.Open();
    std::vector<Total> out;
    for (t.First(); !t.Eof(); t.Next())
        out.push_back({t.FieldByName(QStringLiteral("FokSzam")).AsString(),
                       t.FieldByName(QStringLiteral("NyilvSzam")).AsString(),
                       t.FieldByName(QStringLiteral("Mennyiseg")).AsFloat()});
    t.Close();
    return out;
}

// Kiszabat.db takes the fields 1 .. N-2 of TmpKiszabat.db by position and the
// document number in its last field.
int ArchiveLines(db::Database& db, int storeRoom, const QString& bizSzam)
{
    const db::TableDef* archive = db::schema::FindTable(QStringLiteral("Kiszabat.db"));
    const db::TableDef* lines = db::schema::FindTable(QStringLiteral("TmpKiszabat.db"));
    // Example: with n = 5, fields 1, 2 and 3 are copied by position and field 4 gets the document
    // number; field 0 is not in the column list. TmpKiszabat.db needs at least n - 1 fields for
    // this to line up.
    const int n = int(archive->fields.size());
    QStringList into, from;
    for (int i = 1; i <= n - 2; ++i) {
        into << u'"' + archive->fields[size_t(i)].name + u'"';
        from << u'"' + lines->fields[size_t(i)].name + u'"';
    }
    into << u'"' + archive->fields[size_t(n - 1)].name + u'"';
    // Bound below: an empty document number is stored as NULL rather than as an empty string.
    from << QStringLiteral(":biz");
    // Selecting in Azon order inserts the archived lines in the order they were entered.
    return db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY \"Azon\"")
                       .arg(db::QuotedRoomTable(storeRoom, "Kiszabat.db"), into.join(u", "), from.join(u", "),
                            db::QuotedRoomTable(storeRoom, "TmpKiszabat.db")),
                   {{QStringLiteral(":biz"), bizSzam.isEmpty() ? QVariant() : QVariant(bizSzam)}});
}

// The registered price (NyilvAr) of one material in the room's Leltar.db; a missing row or a NULL
// price gives 0.
Money LeltarAr(db::Database& db, int storeRoom, const QString& fokSzam, const QString& nyilvSzam)
{
    const QVariant v = db.scalar(
        QStringLiteral("SELECT NyilvAr FROM %1 WHERE FokSzam = :f AND NyilvSzam = :n").arg(db::QuotedRoomTable(storeRoom, "Leltar.db")),
        {{QStringLiteral(":f"), fokSzam}, {QStringLiteral(":n"), nyilvSzam}});
    return Money::fromDouble(v.isNull() ? 0.0 : v.toDouble());
}

}  // namespace

KiadasResult KiadAutomatikus(db::Database& db, TfrmRaktarAutoKivetel& doc, const AutoKiadas& a,
                             const std::function<void()>& afterLine)
{
    KiadasResult r;
    // The header fields are set before any line is added, so every posted line sees them.
    doc.SetMozgnem(a.mozgnem);
    doc.SetPartner(a.partner);
    doc.SetBizDatum(a.datum);
    try {
        for (const Total& total : ReadTotals(db, a.totalsTable)) {
            // Written as a negation so that a NaN quantity is skipped as well as 0 and negatives.
            if (!(total.mennyiseg > 0))
                continue;
            const bool posted = doc.AddLine(total.fokSzam, total.nyilvSzam, total.mennyiseg);
            // Unknown VAT codes are collected even from a refused line, each code once.
            for (const QString& code : doc.lastResult().unknownAfaKod)
                if (!r.unknownAfaKod.contains(code))
                    r.unknownAfaKod << code;
            // The first refused line stops the walk; the remaining totals are not tried, and
            // PostOk below decides the outcome.
            if (!posted)
                break;
            ++r.linesPosted;
            if (afterLine)
                afterLine();
        }
        // A failed document yields issued = false and refused = false with zero lines; the caller
        // tells this case apart from a bookkeeping refusal.
        if (!doc.PostOk()) {
            doc.RollbackBizonylat();
            r.linesPosted = 0;
            return r;
        }
        // Without a shown header no document number exists, and the archive then gets NULL.
        r.bizSzam = doc.HeaderShown() ? doc.edtBizSorsz() : QString();
        // Read here so the bookkeeping callback sees the movement type the header dialog left.
        r.mozgnem = doc.Mozgnem();
        {
            // Inside the document's transaction when a line was posted.
            db::Transaction tx(db, {a.storeRoom});
            // With no callback, only the empty transaction commits.
            if (a.konyveles && !a.konyveles(db, r)) {
                tx.rollback();
                doc.RollbackBizonylat();
                // A fresh result: the refusal keeps only the reason, and all counts and the
                // document number are dropped.
                KiadasResult refused;
                refused.refused = true;
                refused.refusal = r.refusal;
                return refused;
            }
            // The bookkeeping commits before the document itself is committed.
            tx.commit();
        }
        doc.Commit();
    } catch (...) {
        doc.RollbackBizonylat();
        throw;
    }
    r.issued = true;
    return r;
}

int StampUseDat(db::Database& db, int storeRoom, const QString& linesTable, const QDate& today)
{
    // `linesTable` is inserted inside double quotes as given, so callers pass the unquoted room
    // table name (db::RoomTable). Returns the number of recipe rows updated.
    return db.exec(QStringLiteral("UPDATE %1 SET UseDat = :today WHERE Megnevezes IN (SELECT Megnevezes FROM \"%2\")")
                       .arg(db::QuotedRoomTable(storeRoom, "ReceptFej.DB"), linesTable),
                   {{QStringLiteral(":today"), today}});
}

KiadasResult KiadKiszabat(db::Database& db, TfrmRaktarAutoKivetel& doc, const KiadasInput& in,
                          const std::function<void()>& afterLine)
{
    const auto elveve = [&in](db::Database& db) {
        // Without a taking to compare with, the check always yields an empty string, so the issue
        // is never refused.
        return in.valtozat ? KiszabatElveve(db, in.storeRoom, *in.valtozat) : QString();
    };
    // Refused before the document's header is shown, and again inside its transaction.
    if (QString refusal = elveve(db); !refusal.isEmpty()) {
        KiadasResult r;
        r.refused = true;
        r.refusal = std::move(refusal);
        return r;
    }
    AutoKiadas a;
    // Unquoted, because ReadTotals opens it through db::Table, not SQL text.
    a.totalsTable = db::RoomTable(in.storeRoom, "TmpKiszabat_2.db");
    a.storeRoom = in.storeRoom;
    a.mozgnem = in.mozgnem;
    a.partner = in.partner;
    a.datum = in.kiszabatDatum;
    // Captures by reference; this is safe only because KiadAutomatikus calls the callback before
    // KiadKiszabat returns.
    a.konyveles = [&in, &elveve](db::Database& db, KiadasResult& r) {
        // The second check runs inside the transaction, so a taking by another screen after the
        // first check still refuses.
        r.refusal = elveve(db);
        if (!r.refusal.isEmpty())
            return false;
        // A meal without lines took nothing from the stock: it stays open.
        QStringList withLines;
        // A meal counts as having lines when the probe query yields a row for its code.
        for (const QString& code : in.etkKodok)
            if (db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE EtkKod = :k LIMIT 1")
                              .arg(db::QuotedRoomTable(in.storeRoom, "TmpKiszabat.db")),
                          {{QStringLiteral(":k"), code}})
                    .isValid())
                withLines << code;
        // r.mozgnem is the document's final movement type, stored on the headcount rows.
        r.headcountsMarked = menu::MarkLetszamKiadva(db, in.storeRoom, in.kiszabatDatum, withLines, r.mozgnem);
        // Archiving and stamping read TmpKiszabat.db, so both must run before it is emptied below.
        r.linesArchived = ArchiveLines(db, in.storeRoom, r.bizSzam);
        r.recipesStamped = StampUseDat(db, in.storeRoom, db::RoomTable(in.storeRoom, "TmpKiszabat.db"), in.today);
        // The ration is no longer started, and its lines are not archived twice.
        db.exec(QStringLiteral("DELETE FROM %1").arg(db::QuotedRoomTable(in.storeRoom, "TmpKiszabat_2.db")));
        db.exec(QStringLiteral("DELETE FROM %1").arg(db::QuotedRoomTable(in.storeRoom, "TmpKiszabat.db")));
        return true;
    };
    return KiadAutomatikus(db, doc, a, afterLine);
}

// Matches on both document number and date, so the same number on another day is not printed.
std::unique_ptr<db::Query> KibizQuery(db::Database& db, int storeRoom, const QDate& datum, const QString& bizSzam)
{
    // Left joins: a row whose material, partner, movement type, unit or VAT code went missing still prints.
    auto q = std::make_unique<db::Query>(
        db, QStringLiteral("SELECT r.*, a.Megnevezes AS Megnevezes, a.Mertekegyseg AS Mertekegyseg, p.Nev AS Nev, "
                           "p.Irszam AS Irszam, "
                           "p.Telepules AS Telepules, p.Utca AS Utca, m.Megnevezes AS Megnevezes_1, "
                           "u.Megnevezes AS Megnevezes_2, f.AfaErtek AS AFA "
                           "FROM %1 r "
                           "LEFT JOIN %2 a ON a.FokonyviSzam = r.FokSzla AND a.NyilvSzam = r.NyilvSzam "
                           "LEFT JOIN %3 p ON p.PartAzon = r.PartAzon "
                           "LEFT JOIN %4 m ON m.MozgnemKod = r.Mozgnem "
                           "LEFT JOIN %5 u ON u.MertKod = a.Mertekegyseg "
                           "LEFT JOIN %6 f ON f.AfaKod = r.AfaKod "
                           "WHERE r.BizSzam = :biz AND r.Datum = :d "
                           "ORDER BY r.BizSzam, r.Datum, r.RaktAzon")
                .arg(db::QuotedRoomTable(storeRoom, "Raktar.DB"), db::QuotedRoomTable(storeRoom, "Anyag.DB"), db::QuotedRoomTable(storeRoom, "Partner.DB"),
                     db::QuotedRoomTable(storeRoom, "Mozgnem.DB"), db::QuotedRoomTable(storeRoom, "Mertegys.DB"), db::QuotedRoomTable(storeRoom, "Afa.DB")));
    q->SetParam(QStringLiteral(":biz"), bizSzam);
    q->SetParam(QStringLiteral(":d"), datum);
    q->Open();
    return q;
}

// Example: "01-Ebéd" gives etkKod "01" and etkTip "Ebéd"; the character at index 2 is dropped. A
// shorter text yields what is there, e.g. "01" gives an empty etkTip.
EtkezesItem EtkezesItem::FromText(const QString& itemText)
{
    return {itemText.left(2), itemText.mid(3)};
}

EtkezesAdat ReadEtkezesAdat(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod)
{
    EtkezesAdat a;
    const std::optional<menu::LetszamSor> letszam = menu::ReadLetszam(db, storeRoom, datum, etkKod);
    // No headcount row for the date and meal gives 0.
    a.letszam = letszam ? letszam->letszam : 0;
    const QVariant norma =
        db.scalar(QStringLiteral("SELECT Norma FROM %1 WHERE EtkTip = :k").arg(db::QuotedRoomTable(storeRoom, "Etkezesek.DB")),
                  {{QStringLiteral(":k"), etkKod}});
    // A missing meal row or a NULL norm gives 0.
    a.normaFo = Money::fromDouble(norma.isNull() ? 0.0 : norma.toDouble());
    // Example: norm 350 per person for 40 people gives 14000.
    a.normaEtk = a.normaFo * double(a.letszam);
    return a;
}

int SplitNewTotal(db::Database& db, int storeRoom, const QDate& datum, const UjTetel& total,
                  const std::vector<EtkezesItem>& meals)
{
    // With no meals, nothing is read or written.
    if (meals.empty())
        return 0;
    std::vector<ReszTetel> lines;
    double h = 0;
    for (const EtkezesItem& meal : meals) {
        const EtkezesAdat a = ReadEtkezesAdat(db, storeRoom, datum, meal.etkKod);
        // The norms are always set here, as doubles, so these lines never carry blank norms.
        lines.push_back({meal, a.letszam, a.normaFo.toDouble(), a.normaEtk.toDouble(), 0});
        h += double(a.letszam);
    }
    // No headcount at all: each meal takes an equal share.
    for (ReszTetel& l : lines)
        l.mennyiseg = h > 0 ? total.mennyiseg / h * double(l.letszam) : total.mennyiseg / double(meals.size());
    return InsertReszTetelek(db, storeRoom, db::RoomTable(storeRoom, "TmpKiszabat.db"), datum, total, lines);
}

int InsertReszTetelek(db::Database& db, int storeRoom, const QString& linesTable, const QDate& datum,
                      const UjTetel& total, const std::vector<ReszTetel>& lines)
{
    // The price is read once, before the transaction, and every line uses it.
    const Money ar = LeltarAr(db, storeRoom, total.fokSzam, total.nyilvSzam);
    db::Transaction tx(db, db.writeFiles(linesTable));
    for (const ReszTetel& l : lines)
        db.exec(QStringLiteral("INSERT INTO \"%1\" (FokSzam, NyilvSzam, Mennyiseg, Mertekegyseg, Megnevezes, Datum, EtkKod, "
                               "EtkTip, Letszam, Norma_fo, Norma_etk, NyilvAr, Anyagar) VALUES (:f, :n, :q, :u, :name, "
                               ":d, :k, :tip, :l, :nf, :ne, :ar, :ertek)")
                    .arg(linesTable),
                {{QStringLiteral(":f"), total.fokSzam},
                 {QStringLiteral(":n"), total.nyilvSzam},
                 {QStringLiteral(":q"), l.mennyiseg},
                 {QStringLiteral(":u"), total.mertekegyseg},
                 {QStringLiteral(":name"), total.megnevezes},
                 {QStringLiteral(":d"), datum},
                 {QStringLiteral(":k"), l.meal.etkKod},
                 {QStringLiteral(":tip"), l.meal.etkTip},
                 {QStringLiteral(":l"), l.letszam},
                 {QStringLiteral(":nf"), l.normaFo},
                 {QStringLiteral(":ne"), l.normaEtk},
                 {QStringLiteral(":ar"), ar.toDouble()},
                 {QStringLiteral(":ertek"), (ar * l.mennyiseg).toDouble()}});
    tx.commit();
    // Counts the lines handed in, not rows reported by the inserts.
    return int(lines.size());
}

void FillAddedLine(db::Database& db, int storeRoom, qint64 azon, const QDate& datum, const EtkezesItem& meal)
{
    // The meal data is read before the transaction opens.
    const EtkezesAdat a = ReadEtkezesAdat(db, storeRoom, datum, meal.etkKod);
    db::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE %1 SET Datum = :d, EtkKod = :k, EtkTip = :tip, Letszam = :l, Norma_fo = :nf, "
                           "Norma_etk = :ne WHERE Azon = :azon")
                .arg(db::QuotedRoomTable(storeRoom, "TmpKiszabat.db")),
            {{QStringLiteral(":d"), datum},
             {QStringLiteral(":k"), meal.etkKod},
             {QStringLiteral(":tip"), meal.etkTip},
             {QStringLiteral(":l"), a.letszam},
             {QStringLiteral(":nf"), a.normaFo.toDouble()},
             {QStringLiteral(":ne"), a.normaEtk.toDouble()},
             {QStringLiteral(":azon"), azon}});
    // Repricing runs in this same transaction, so the meal data and the price commit together.
    RepriceLine(db, storeRoom, azon);
    tx.commit();
}

void RepriceLine(db::Database& db, int storeRoom, qint64 azon)
{
    db::Query line(db, QStringLiteral("SELECT FokSzam, NyilvSzam, Mennyiseg FROM %1 WHERE Azon = :azon")
                           .arg(db::QuotedRoomTable(storeRoom, "TmpKiszabat.db")));
    line.SetParam(QStringLiteral(":azon"), azon);
    line.Open();
    if (line.Eof())
        return;
    // Fields are read by position, matching the SELECT's column order.
    const Money ar = LeltarAr(db, storeRoom, line.Fields(0).AsString(), line.Fields(1).AsString());
    const double menny = line.Fields(2).AsFloat();
    // Runs in whatever transaction the caller holds; it opens none of its own.
    db.exec(QStringLiteral("UPDATE %1 SET NyilvAr = :ar, Anyagar = :ertek WHERE Azon = :azon")
                .arg(db::QuotedRoomTable(storeRoom, "TmpKiszabat.db")),
            {{QStringLiteral(":ar"), ar.toDouble()},
             {QStringLiteral(":ertek"), (ar * menny).toDouble()},
             {QStringLiteral(":azon"), azon}});
}

}  // namespace gabrolix::ration
