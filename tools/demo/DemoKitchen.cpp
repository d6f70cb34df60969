/*
 * Loads a store room with the demo kitchen in a fixed order. First it reads konyha.sql, expands
 * its day, year and table-prefix placeholders, splits it into statements and runs them in one
 * transaction, deleting dated menu and headcount rows outside the work year. Next it posts each
 * bevetel.csv line through the stock ledger on a single date. Last it recalculates every recipe
 * and stores each à la carte price's margin. Every failure is a db::DbError; the script's
 * transaction is committed before any receipt is posted, so a refused receipt line leaves the
 * script's rows and earlier receipts in place.
 */
#include "DemoKitchen.h"

#include "alacarte/CartAr.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/RoomTable.h"
#include "menu/ReceptCalc.h"
#include "stock/PriceEntry.h"
#include "stock/StockLedger.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace gabrolix::demo {

namespace {

// Reads the whole file as UTF-8; a file that cannot be opened becomes a DbError naming its path.
QString ReadText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("A bemutató adatai nem olvashatók: %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

// {nap:N}: the demo week's Monday + N days; {ev}: the work year; {raktar}: the store
// room's table prefix.
QString Expand(QString text, const QDate& monday, int year, int storeRoom)
{
    // Compiled once for all calls; each match's digits are the day offset, so {nap:2} becomes the
    // week's Wednesday in ISO form (yyyy-MM-dd).
    static const QRegularExpression day(QStringLiteral("\\{nap:(\\d+)\\}"));
    QString out;
    qsizetype last = 0;
    for (auto it = day.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The text between the previous match and this one is copied unchanged before the date.
        out += text.mid(last, m.capturedStart() - last);
        out += monday.addDays(m.captured(1).toInt()).toString(Qt::ISODate);
        last = m.capturedEnd();
    }
    out += text.mid(last);
    // {ev} and {raktar} are plain replacements of every occurrence, done after the day
    // placeholders.
    return out.replace(QStringLiteral("{ev}"), QString::number(year))
        .replace(QStringLiteral("{raktar}"), db::RoomTable(storeRoom, QString()));
}

// Statements end with ";" at the end of a line; "--" lines are comments.
QStringList Statements(const QString& script)
{
    QStringList out;
    QString current;
    // Lines are collected until one ends in ";" once trimmed, so a statement may span several
    // lines; blank and "--" lines are dropped, even inside a statement.
    for (const QString& line : script.split(u'\n')) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QStringLiteral("--")))
            continue;
        current += line + u'\n';
        if (t.endsWith(u';')) {
            out << current.trimmed();
            current.clear();
        }
    }
    // A last statement without a ";" is still returned.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

double Number(const QString& text)
{
    bool ok = false;
    // A decimal comma is accepted, so "12,5" reads as 12.5; the copy leaves the caller's string
    // unchanged.
    const double v = QString(text).replace(u',', u'.').toDouble(&ok);
    if (!ok)
        throw db::DbError(QStringLiteral("Hibás szám a bevételben: %1").arg(text));
    return v;
}

// BizSzam;Mozgnem;PartAzon;FokSzla;NyilvSzam;Mennyiseg;NettoEgysegar;AfaKod, dated `datum`.
void PostReceipts(db::Database& db, const QString& csv, int storeRoom, const QDate& datum)
{
    stock::Context c;
    c.loginUser = QStringLiteral("rendszergazda");
    // The ledger posts as the system user into the work year of the receipt date.
    c.munkaEv = datum.year();
    c.storeRoom = storeRoom;
    stock::StockLedger ledger(db, c);
    const QStringList lines = csv.split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {  // the first line names the columns
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(u';');
        if (f.size() != 8)
            throw db::DbError(QStringLiteral("Hibás bevételi sor: %1").arg(line));
        // The VAT rate is looked up by code in the store room's Afa.DB; with no row the QVariant
        // is invalid and the load stops.
        const QVariant rate = db.scalar(
            QStringLiteral("SELECT AfaErtek FROM %1 WHERE AfaKod = :k").arg(db::QuotedRoomTable(storeRoom, "Afa.DB")),
            {{QStringLiteral(":k"), f[7]}});
        if (!rate.isValid())
            throw db::DbError(QStringLiteral("Ismeretlen ÁFA kód a bevételben: %1").arg(f[7]));
        const double menny = Number(f[5]);
        // Net unit price, net total, gross total and VAT are derived from quantity, net unit price
        // and rate, then posted as given.
        const stock::PriceFields p = stock::FromNettoEgysegar(menny, Number(f[6]), rate.toDouble());
        stock::TetelInput in;
        in.bizSzam = f[0];
        in.datum = datum;
        in.mozgnem = f[1];
        in.partAzon = f[2];
        in.fokSzla = f[3];
        in.nyilvSzam = f[4];
        in.tetelMenny = menny;
        in.beAr = p.nettoEgysegar;
        in.tetelErtek = p.nettoOsszar;
        in.brutto = p.bruttoOsszar;
        in.afaErtek = p.afa;
        in.afaKod = f[7];
        const stock::PostResult r = ledger.PostRaktarTetel(in);
        // Posting stops at the first refused line; lines posted before it remain.
        if (!r.posted)
            throw db::DbError(QStringLiteral("A bevételi sor nem könyvelhető: %1%2")
                                  .arg(line, r.messages.empty() ? QString() : u'\n' + r.messages.front().text));
    }
}

// The margin of every à la carte price, worked out from its gross price and the item's net
// cost as the price dialog does when the price is typed.
void WorkOutMargins(db::Database& db, int storeRoom, const QDate& today)
{
    struct Price {
        QString fokSzam, etelkod, afaCsoport;
        double fixar = 0, netto = 0;
    };
    // All prices are read, and the reading statement is finished in its own block, before the
    // transaction and the updates begin.
    std::vector<Price> prices;
    {
        // Ledger number 1000 takes its net cost from the recipe head's Netto divided by 100; any
        // other takes the material's NyilvAr.
        db::Statement st(db, QStringLiteral("SELECT b.FokSzam, b.Etelkod, b.AfaCsoport, b.Fixar, "
                                            "CASE WHEN b.FokSzam = '1000' THEN r.Netto / 100 ELSE a.NyilvAr END "
                                            "FROM %1 b LEFT JOIN %2 r ON b.FokSzam = '1000' AND r.EtelKod = b.Etelkod "
                                            "LEFT JOIN %3 a ON a.FokonyviSzam = b.FokSzam AND a.NyilvSzam = b.Etelkod")
                                 .arg(db::QuotedRoomTable(storeRoom, "CartBear.DB"),
                                      db::QuotedRoomTable(storeRoom, "ReceptFej.DB"),
                                      db::QuotedRoomTable(storeRoom, "Anyag.DB")));
        while (st.step())
            prices.push_back({st.value(0).toString(), st.value(1).toString(), st.value(2).toString(), st.real(3),
                              st.real(4)});
    }
    db::Transaction tx(db, {storeRoom});
    for (const Price& p : prices) {
        const double vat = alacarte::AfaInForce(db, storeRoom, p.afaCsoport, today).afaErtek;
        // The margin is found from net cost, VAT rate and gross price, then shaped for display
        // before it is stored.
        const double h = alacarte::HaszonkulcsKijelzes(alacarte::HaszonkulcsArbol(p.netto, vat, p.fixar).haszonkulcs);
        db.exec(QStringLiteral("UPDATE %1 SET Haszonkulcs = :h WHERE FokSzam = :f AND Etelkod = :e")
                    .arg(db::QuotedRoomTable(storeRoom, "CartBear.DB")),
                {{QStringLiteral(":h"), h}, {QStringLiteral(":f"), p.fokSzam}, {QStringLiteral(":e"), p.etelkod}});
    }
    // All margins are committed together.
    tx.commit();
}

}  // namespace

QDate DemoMonday(const QDate& today)
{
    // A Wednesday (3) goes back 2 days; a Saturday (6) goes forward 2 and a Sunday (7) forward 1,
    // to the coming Monday.
    const int dow = today.dayOfWeek();  // 1: Monday
    return dow >= 6 ? today.addDays(8 - dow) : today.addDays(1 - dow);
}

void LoadDemoKitchen(db::Database& db, const QString& dataDir, int storeRoom, const QDate& today)
{
    const QDir dir(dataDir);
    const QDate monday = DemoMonday(today);
    {
        db::Transaction tx(db, {storeRoom});
        for (const QString& sql : Statements(Expand(ReadText(dir.filePath(QStringLiteral("konyha.sql"))), monday,
                                                    today.year(), storeRoom)))
            db.exec(sql);
        // A week across New Year keeps only its days in the work year: the others would lie
        // before the receipt or in a year not opened yet, their rations never issued.
        for (const char* table : {"Etlap.DB", "Letszam.DB", "CartEtlap.DB"})
            db.exec(QStringLiteral("DELETE FROM %1 WHERE Datum < :first OR Datum > :last")
                        .arg(db::QuotedRoomTable(storeRoom, table)),
                    {{QStringLiteral(":first"), QDate(today.year(), 1, 1)},
                     {QStringLiteral(":last"), QDate(today.year(), 12, 31)}});
        tx.commit();
    }
    // Received on the week's Monday, or today when that is still to come, within the year.
    const QDate received = std::max(std::min(monday, today), QDate(today.year(), 1, 1));
    PostReceipts(db, ReadText(dir.filePath(QStringLiteral("bevetel.csv"))), storeRoom, received);
    // Recipes are recalculated after the receipts and before the margins, which read the recipe
    // heads' Netto.
    menu::RecalcAllRecept(menu::ReceptContext{db, storeRoom, today});
    WorkOutMargins(db, storeRoom, today);
}

}  // namespace gabrolix::demo
