/*
 * Deletes a day's ration issue inside one store-room transaction and supplies the deletion
 * screen's notices. TorolNapiKiszabat checks that the month is open, collects the day's ledger
 * rows with Stat = 1 and a movement type other than 08, and deletes each through StockLedger. It
 * then reopens the day's headcounts, deletes the Kiszabat.db lines and empties Leltar.db. The
 * first refused row returns before the commit. After the commit it may recompute the book stock,
 * turning a database error into a notice.
 */
#include "ration/KiszabatTorles.h"

#include "base/HuFormat.h"
#include "db/Database.h"
#include "db/RoomTable.h"
#include "stock/Leltar.h"
#include "stock/StockLedger.h"

namespace gabrolix::ration {

namespace {

struct IssueRow {
    qint64 raktAzon = 0;
    QString bizSzam, fokSzla, nyilvSzam, megnevezes;
};

Notice Refused(const stock::Message& why, const QDate& datum, const IssueRow* row)
{
    // Lines are separated with \r. The text holds the reason, a blank line, the refused row when
    // given, then the closing sentence.
    QString text = why.text + QStringLiteral("\r\r");
    if (row)
        text += QStringLiteral("Bizonylat: %1, anyag: %2-%3 %4\r")
                    .arg(row->bizSzam, row->fokSzla, row->nyilvSzam, row->megnevezes);
    text += QStringLiteral("A(z) %1 napi kiszabatok nem lettek törölve, semmi sem változott.").arg(hu::DateToStr(datum));
    return {why.caption, why.kind, text};
}

}  // namespace

std::vector<NyitottEtkezes> KiadottEtkezesek(db::Database& db, int storeRoom, const QDate& datum)
{
    std::vector<NyitottEtkezes> out;
    // GROUP BY gives one row per meal even when the day holds several issued headcount rows for
    // it.
    db::Statement st(db, QStringLiteral("SELECT k.EtkTip, k.Megnevezes FROM %1 l JOIN %2 k ON k.EtkTip = l.Etkezesek "
                                        "WHERE l.Datum = :d AND l.Kiadva = 1 GROUP BY k.Megnevezes, k.EtkTip "
                                        "ORDER BY k.EtkTip")
                             .arg(db::QuotedRoomTable(storeRoom, QStringLiteral("Letszam.DB")),
                                  db::QuotedRoomTable(storeRoom, QStringLiteral("Etkezesek.DB"))));
    st.bind(QStringLiteral(":d"), datum);
    while (st.step())
        out.push_back({st.value(0).toString(), st.value(1).toString()});
    return out;
}

TorlesResult TorolNapiKiszabat(db::Database& db, const TorlesInput& in)
{
    const int room = in.ledger.storeRoom;
    const auto t = [room](const char* file) { return db::QuotedRoomTable(room, QLatin1String(file)); };
    const db::Params day{{QStringLiteral(":d"), in.datum}};
    TorlesResult res;
    db::Transaction tx(db, {room});
    stock::StockLedger ledger(db, in.ledger);
    // Read inside the transaction: a month closed meanwhile on another workstation counts.
    if (!ledger.CheckLezartHo(in.datum)) {
        res.notices.push_back(Refused(stock::MakeMessage(stock::MessageId::ClosedMonth), in.datum, nullptr));
        // Returns before the commit, like the refused-row path below.
        return res;
    }
    std::vector<IssueRow> rows;
    {
        // All rows are read and the statement is closed at this scope's end, before any deletion
        // touches the table.
        db::Statement st(db, QStringLiteral("SELECT r.RaktAzon, r.BizSzam, r.FokSzla, r.NyilvSzam, a.Megnevezes "
                                            "FROM %1 r LEFT JOIN %2 a ON a.FokonyviSzam = r.FokSzla AND "
                                            "a.NyilvSzam = r.NyilvSzam WHERE r.Datum = :d AND r.Stat = 1 AND "
                                            "COALESCE(r.Mozgnem, '') <> '08' ORDER BY r.RaktAzon")
                                 .arg(t("Raktar.DB"), t("Anyag.DB")));
        st.bindAll(day);
        while (st.step())
            rows.push_back({st.int64(0), st.value(1).toString(), st.value(2).toString(), st.value(3).toString(),
                            st.value(4).toString()});
    }
    stock::DeleteOptions quiet;
    // The ledger shows nothing itself; its first message is reported through Refused.
    quiet.verbose = false;
    for (const IssueRow& row : rows) {
        const stock::DeleteResult d = ledger.DeleteRaktarTetel(row.raktAzon, quiet);
        if (!d.deleted) {
            const stock::Message why =
                d.messages.empty() ? stock::MakeMessage(stock::MessageId::NegativeDelete) : d.messages.front();
            res.notices.push_back(Refused(why, in.datum, &row));
            return res;  // rolled back
        }
        ++res.stockRows;
    }
    // Resets every headcount row of the day, whichever meal it belongs to.
    res.headcounts = db.exec(
        QStringLiteral("UPDATE %1 SET Kiadva = 0, Mozgnem = NULL WHERE Datum = :d").arg(t("Letszam.DB")), day);
    res.lines = db.exec(QStringLiteral("DELETE FROM %1 WHERE Datum = :d").arg(t("Kiszabat.db")), day);
    // The book stock list no longer holds: emptied with the deletion, so no stale stock
    // outlives it; with AutoLeltar computed again after the commit, in a transaction
    // of its own, so the deletion's lock is not held while the whole ledger is read.
    if (res.stockRows > 0)
        db.exec(QStringLiteral("DELETE FROM %1").arg(t("Leltar.db")));
    tx.commit();
    res.deleted = true;
    // Recomputation only follows a deletion that removed ledger rows and emptied Leltar.db.
    if (res.stockRows > 0 && in.autoLeltar) {
        stock::LeltarParams p;
        p.datum = in.today;
        p.munkaEv = in.ledger.munkaEv;
        p.storeRoom = room;
        try {
            stock::CalcLeltar(db, p, true);
        } catch (const db::DbError& e) {
            // The deletion stands; the list stays empty until the next computation.
            res.notices.push_back(LeltarNemFrissult(e.message()));
        }
    }
    return res;
}

Notice TorlesKerdes()
{
    return {QStringLiteral("Figyelmeztetés"), 1,
            QStringLiteral("A folyamat törli a felsorolt kiszabatokat, és a hozzájuk tartozó raktári bizonylatokat!\r"
                           "Valóban ezt akarja?")};
}

Notice TorlesFolyamat()
{
    return {QStringLiteral("Folyamat"), 9,
            QStringLiteral("Kérem várjon, törlés folyamatban...\rEz több percet is igénybevehet!")};
}

Notice LeltarNemFrissult(const QString& why)
{
    return {QStringLiteral("Figyelmeztetés"), 1,
            QStringLiteral("A kiszabatok törölve lettek, de a készletlista nem lett újraszámolva:\r%1\r"
                           "A készletlista a következő megnyitásakor számolódik újra.")
                .arg(why)};
}

Notice TorlesSikeres()
{
    return {QStringLiteral("Információ"), 3, QStringLiteral("A kiszabatok sikeresen törölve lettek.")};
}

}  // namespace gabrolix::ration
