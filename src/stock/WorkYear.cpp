/*
 * Runs the work-year cycle of one store room over three of its tables: Munkaev.DB for the years,
 * Napizaras.DB for the closings and Raktar.DB for the ledger. The constructor fixes the quoted
 * table names once. The reading members ActiveYear, LastYear and LastClosing are also what
 * OpenYear, CloseMonth and EvZaras call inside their own transactions, so each decision rests on
 * what the transaction sees. Each writing operation opens one Transaction over the store room and
 * commits only as its last step, so any return before that skips the commit.
 */
#include "stock/WorkYear.h"
#include "db/RoomTable.h"

#include "base/HuFormat.h"
#include "base/Rounding.h"
#include "db/Database.h"

namespace gabrolix::stock {

using db::Statement;
using db::Transaction;

namespace {

// The remark of a closing row: CloseMonth writes kHaviZaras, and EvZaras overwrites it with
// kEvesZaras on the December 31 row.
const QString kHaviZaras = QStringLiteral("Havi zárás");
const QString kEvesZaras = QStringLiteral("Éves zárás");

// Money written to opening rows is rounded to four decimals, half to even; quantities are written
// as the stock computation gives them.
double Money4(double x)
{
    return RoundHalfEven(x, 4);
}

// Every closing dates its rows from munkaEv, so it is checked before any QDate is built from it.
void RequireYear(int munkaEv)
{
    // A closing dated in no year would close nothing, or everything.
    if (munkaEv < 1 || munkaEv > 9999)
        throw db::DbError(QStringLiteral("Nincs aktív munkaév!"));
}

}  // namespace

// m_raktar comes back quoted, so mid(1).chopped(1) drops its first and last character to get the
// bare name that resolve takes.
WorkYear::WorkYear(db::Database& db, int storeRoom) : m_db(db), m_storeRoom(storeRoom)
{
    m_munkaev = t("Munkaev.DB");
    m_zaras = t("Napizaras.DB");
    m_raktar = t("Raktar.DB");
    // A store room's file cannot be attached inside a transaction: attach it now.
    if (!m_db.inTransaction())
        m_db.resolve(m_raktar.mid(1).chopped(1));
}

QString WorkYear::t(const char* table) const
{
    return db::QuotedRoomTable(m_storeRoom, table);
}

// When several rows are flagged active, the lowest MunkaEv wins. The text is returned as stored,
// which is what Classify compares.
std::optional<QString> WorkYear::ActiveYear()
{
    Statement st(m_db, QStringLiteral("SELECT MunkaEv FROM %1 WHERE AktivEv = 1 ORDER BY MunkaEv LIMIT 1").arg(m_munkaev));
    if (!st.step())
        return std::nullopt;
    return st.value(0).toString();
}

// The highest stored year. It is nullopt both for an empty table and for a value that is not a
// whole number after trimming.
std::optional<int> WorkYear::LastYear()
{
    Statement st(m_db, QStringLiteral("SELECT MunkaEv FROM %1 ORDER BY MunkaEv DESC LIMIT 1").arg(m_munkaev));
    if (!st.step())
        return std::nullopt;
    bool ok = false;
    const int year = st.value(0).toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(year) : std::nullopt;
}

// An empty table and an unreadable date both mean that nothing is closed.
std::optional<QDate> WorkYear::LastClosing()
{
    Statement st(m_db, QStringLiteral("SELECT Datum FROM %1 ORDER BY Datum DESC LIMIT 1").arg(m_zaras));
    if (!st.step())
        return std::nullopt;
    const QDate d = st.value(0).toDate();
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// The clock year is zero-padded to four digits and compared as text. For example, with clock 2024,
// an active "2024" gives Silent and "2023" gives Warning.
GetEvMode WorkYear::Classify(const std::optional<QString>& activeYear, int clockYear)
{
    if (!activeYear)
        return GetEvMode::Opening;
    return *activeYear == QString::number(clockYear).rightJustified(4, u'0') ? GetEvMode::Silent : GetEvMode::Warning;
}

QString WorkYear::GetHo(const std::optional<QDate>& lastClosing)
{
    return lastClosing ? hu::YearMonthText(*lastClosing) : QString();
}

// With lastYear 2024: " 2025 " is accepted after trimming, "2024" is refused as not later, and
// "2099" is refused by kLastYear. Without a last year only the 2001..2098 range applies.
std::optional<int> WorkYear::AcceptYear(const QString& text, const std::optional<int>& lastYear)
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    if (!ok || year < kFirstYear || year > kLastYear)
        return std::nullopt;
    if (lastYear && year <= *lastYear)
        return std::nullopt;
    return year;
}

YearOpening WorkYear::OpenYear(const QString& text, const QString& loginUser,
                               const std::function<void(int, int)>& afterRow)
{
    YearOpening result;
    Transaction tx(m_db, {m_storeRoom});
    // Read inside the transaction: another workstation may have opened a year meanwhile.
    if (const auto active = ActiveYear()) {
        result.refusal = OpenRefusal::YearActive;
        result.year = *active;
        return result;
    }
    // lastYear is filled in before the typed year is judged, so a BadYear refusal still reports
    // it.
    result.lastYear = LastYear();
    const std::optional<int> year = AcceptYear(text, result.lastYear);
    if (!year) {
        result.refusal = OpenRefusal::BadYear;
        return result;
    }
    // The year is stored in its canonical form, not as typed, so "  2025" is written as "2025".
    result.year = QString::number(*year);
    m_db.exec(QStringLiteral("INSERT INTO %1 (MunkaEv, AktivEv) VALUES (:ev, 1)").arg(m_munkaev),
              {{QStringLiteral(":ev"), result.year}});

    // With no earlier year, the opening writes only the active-year row and no opening rows.
    if (result.lastYear) {
        // The closing stock of the last year from the ledger itself: Leltar.db holds
        // whatever the last book-stock run of any workstation left there.
        LeltarParams p;
        p.datum = QDate(*result.lastYear, 12, 31);
        p.selectedYear = *result.lastYear;
        p.munkaEv = *result.lastYear;
        p.storeRoom = m_storeRoom;
        const LeltarResult stock = CalcLeltar(m_db, p, false);

        // Each opening row is an opening receipt (BK 'BE', Mozgnem '00'). BeAr and KiAr both take
        // the record price, and KeszletMenny/KeszletErtek equal the item's own quantity and value,
        // so the running figures of the new year start from the carried stock.
        Statement ins(m_db, QStringLiteral("INSERT INTO %1 (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, "
                                           "\"User\", AfaKod, TetelMenny, TetelErtek, AfaErtek, Brutto, BeAr, KiAr, "
                                           "KeszletMenny, KeszletErtek, Stat, Sorszam) VALUES ('00000000', :datum, "
                                           "'BE', '00', :fok, :nyilv, '00001', :user, '01', :menny, :ertek, :afa, "
                                           ":brutto, :ar, :ar, :menny, :ertek, 0, :sorszam)")
                                .arg(m_raktar));
        const QDate datum(*year, 1, 1);
        // For example, opening 2025 gives every opening row the Sorszam "2025/00000" and the date
        // 2025-01-01.
        const QString sorszam = result.year + QStringLiteral("/00000");
        const int total = int(stock.rows.size());
        for (const LeltarRow& r : stock.rows) {
            // One prepared statement serves every material: it is bound, run, then reset before
            // the next bind. An empty login name is written as NULL.
            ins.bind(QStringLiteral(":datum"), datum)
                .bind(QStringLiteral(":fok"), r.fokSzam)
                .bind(QStringLiteral(":nyilv"), r.nyilvSzam)
                .bind(QStringLiteral(":user"), loginUser.isEmpty() ? QVariant() : QVariant(loginUser))
                .bind(QStringLiteral(":menny"), r.keszletMenny)
                .bind(QStringLiteral(":ertek"), Money4(r.keszletErtek))
                .bind(QStringLiteral(":afa"), Money4(r.keszletAfa))
                .bind(QStringLiteral(":brutto"), Money4(r.keszletBrutto))
                .bind(QStringLiteral(":ar"), Money4(r.nyilvAr))
                .bind(QStringLiteral(":sorszam"), sorszam);
            ins.exec();
            ins.reset();
            ++result.rows;
            // The callback gets the rows written so far and the total, for example (3, 120) after
            // the third row.
            if (afterRow)
                afterRow(result.rows, total);
        }
    }
    tx.commit();
    result.opened = true;
    return result;
}

MonthClosing WorkYear::CloseMonth(int munkaEv, int month, const QString& loginUser)
{
    RequireYear(munkaEv);
    if (month < 1 || month > 12)
        throw db::DbError(QStringLiteral("Hibás hónap: %1").arg(month));
    MonthClosing result;
    // The closing is dated on the month's last day; for example, month 2 of 2024 gives 2024-02-29.
    const QDate first(munkaEv, month, 1);
    result.datum = QDate(munkaEv, month, first.daysInMonth());
    Transaction tx(m_db, {m_storeRoom});
    const std::optional<QDate> last = LastClosing();
    // Only the last row counts: closing a month closes the earlier ones of the year with it.
    // A closing of an earlier work year leaves every month of this one open.
    const bool open = !last || last->year() < munkaEv || (last->year() == munkaEv && month > last->month());
    // A refusal returns closed = false with datum still set, and writes nothing.
    if (!open)
        return result;
    m_db.exec(QStringLiteral("INSERT INTO %1 (Datum, Megjegyzes, \"User\") VALUES (:d, :m, :u)").arg(m_zaras),
              {{QStringLiteral(":d"), result.datum},
               {QStringLiteral(":m"), kHaviZaras},
               {QStringLiteral(":u"), loginUser.isEmpty() ? QVariant() : QVariant(loginUser)}});
    tx.commit();
    result.closed = true;
    return result;
}

LeltarResult WorkYear::ZaroLeltar(int munkaEv)
{
    RequireYear(munkaEv);
    LeltarParams p;
    p.datum = QDate(munkaEv, 12, 31);
    p.selectedYear = munkaEv;
    p.munkaEv = munkaEv;
    p.storeRoom = m_storeRoom;
    // Unlike OpenYear's carry-over, this run passes true to CalcLeltar.
    return CalcLeltar(m_db, p, true);
}

bool WorkYear::EvZaras(int munkaEv, const QString& loginUser)
{
    // The year-end stock goes into Leltar.db also when the closing is then refused.
    ZaroLeltar(munkaEv);
    Transaction tx(m_db, {m_storeRoom});
    const std::optional<QDate> last = LastClosing();
    // Refused unless the last closing is exactly December 31 of the work year. For example, a last
    // closing at 2024-11-30, or a later year's closing, both return true.
    if (!last || *last != QDate(munkaEv, 12, 31))
        return true;
    // The existing December row is relabelled and given the user, instead of a new closing row
    // being added.
    m_db.exec(QStringLiteral("UPDATE %1 SET Megjegyzes = :m, \"User\" = :u WHERE Datum = :d").arg(m_zaras),
              {{QStringLiteral(":m"), kEvesZaras},
               {QStringLiteral(":u"), loginUser.isEmpty() ? QVariant() : QVariant(loginUser)},
               {QStringLiteral(":d"), *last}});
    // Every active flag is cleared, so ActiveYear then finds nothing and Classify answers Opening
    // at the next start-up.
    m_db.exec(QStringLiteral("UPDATE %1 SET AktivEv = 0 WHERE AktivEv = 1").arg(m_munkaev));
    tx.commit();
    return false;
}

}  // namespace gabrolix::stock
