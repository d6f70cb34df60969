/*
 * Posts, changes and deletes the ledger rows of one store room and keeps each material's running
 * figures right. Every change re-walks the material's rows in Datum, BK, Mozgnem, RaktAzon order
 * from the earliest affected row: plan reads the rows and the figures just before them, Walk
 * computes the new values, write stores the rows it marked changed, and setFigures copies the
 * final price, quantity and value into the material row. Each public operation opens a Transaction
 * on the store room and commits only at its end, so an early return or a refusal rolls back
 * everything. Document numbers come from the ledger itself, and per-year identifiers from the
 * counter table. VAT rates are cached and the cache is cleared at the start of each operation.
 */
#include "stock/StockLedger.h"
#include "db/RoomTable.h"

#include "base/Rounding.h"
#include "base/ZeroPad.h"
#include "db/Database.h"

#include <algorithm>

namespace gabrolix::stock {

using db::Statement;
using db::Transaction;

namespace {

// The direction of receipts; a movement type with any other Irany is handled as an issue.
const QString kBE = QStringLiteral("BE");
// The movement type of a year opening row; the SQL below writes the same code as the literal '00'.
const QString kOpening = QStringLiteral("00");

// Exactly eight ASCII digits: "00001234" passes, while "1234" and "0000123x" fail. Document
// numbers are proposed and accepted only in this form.
bool IsEightDigits(const QString& s)
{
    return s.size() == 8 && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Empty text is stored as a blank field.
QVariant Text(const QString& s)
{
    // Binding NULL rather than an empty string lets "PartAzon IS NOT :p" treat an empty partner
    // and a blank stored partner as the same.
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// Issue rows and receipts with no expiry store NULL.
QVariant DateOrNull(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

QString YearText(int year)
{
    // Four digits, zero padded (2024 gives "2024", 987 gives "0987"). This is the key of the
    // counter table and the prefix of each identifier.
    return QString::number(year).rightJustified(4, u'0');
}

// Typed money enters the ledger at the precision of its field.
double Money4(double x)
{
    // Half to even at four decimals, for example 12.34567 gives 12.3457.
    return RoundHalfEven(x, 4);
}

}  // namespace

// The material row's values that postings need: the name for messages, the rounding passed to
// Walk, and the stock limits, where 0 means no limit.
struct StockLedger::Material {
    QString fokSzla, nyilvSzam, megnevezes;
    int kerekites = 0;
    double keszletMin = 0, keszletMax = 0;
};

// The ledger columns the checks compare. key() gives the row's place in the walk order.
struct StockLedger::Row {
    qint64 raktAzon = 0;
    QString bizSzam;
    QDate datum;
    QString bk, mozgnem, fokSzla, nyilvSzam, partAzon, afaKod, sorszam;
    bool stat = false;
    QDate lejarat;
    LedgerKey key() const { return {datum, bk, mozgnem, raktAzon}; }
};

// One material's walk: the rows read from the start key, Walk's outcome over them, and how many
// rows write() stored.
struct StockLedger::WalkPlan {
    QString fokSzla, nyilvSzam;
    std::vector<WalkRow> rows;
    WalkOutcome outcome;
    int rowsWritten = 0;
};

// setContext derives the table names, so the object is usable right after construction.
StockLedger::StockLedger(db::Database& db, Context context) : m_db(db)
{
    setContext(context);
}

// The quoted table names are derived again on each call, so a context with another store room
// switches every statement. mid(1).chopped(1) strips the quotes from the ledger's name. When this
// is called inside a transaction, nothing is attached here.
void StockLedger::setContext(const Context& context)
{
    m_ctx = context;
    m_raktar = t("Raktar.DB");
    m_anyag = t("Anyag.DB");
    m_sorszam = t("Sorszam.DB");
    m_zaras = t("Napizaras.DB");
    m_afa = t("Afa.DB");
    m_mozgnem = t("Mozgnem.DB");
    // A store room's file cannot be attached inside a transaction: attach it now.
    if (!m_db.inTransaction())
        m_db.resolve(m_raktar.mid(1).chopped(1));
}

// The quoted name of the table in the context's store room.
QString StockLedger::t(const char* table) const
{
    return db::QuotedRoomTable(m_ctx.storeRoom, table);
}

// The later of the day after the closing and January 1 of the work year. Closing 2024-03-31 with
// work year 2024 gives 2024-04-01. With no closing it gives 2024-01-01. With no work year (munkaEv
// <= 0) it gives the day after the closing, or an invalid date when there is no closing.
QDate FirstPostingDate(const QDate& lezart, int munkaEv)
{
    const QDate afterClosed = lezart.isValid() ? lezart.addDays(1) : QDate();
    if (munkaEv <= 0)
        return afterClosed;
    const QDate yearStart(munkaEv, 1, 1);
    return afterClosed.isValid() && afterClosed > yearStart ? afterClosed : yearStart;
}

// With no work year set, no date counts as before it.
bool BeforeWorkYear(const QDate& datum, int munkaEv)
{
    return munkaEv > 0 && datum < QDate(munkaEv, 1, 1);
}

namespace {

// What is said of an à la carte issue's item: `id` (sending the user to the item
// modification, or asking there), or `before`, that nothing dated before the work year
// is corrected there either.
Message CartKiszabatRefusal(const QDate& datum, int munkaEv, MessageId id, MessageId before)
{
    // The before-work-year message names January 1 of the work year as the first day that can be
    // corrected.
    return BeforeWorkYear(datum, munkaEv) ? DayMessage(before, QDate(munkaEv, 1, 1)) : MakeMessage(id);
}

}  // namespace

Message CartKiszabatDeleteRefusal(const QDate& datum, int munkaEv)
{
    return CartKiszabatRefusal(datum, munkaEv, MessageId::CartKiszabatDelete, MessageId::CartKiszabatBeforeWorkYear);
}

Message CartKiszabatModifyQuestion(const QDate& datum, int munkaEv)
{
    return CartKiszabatRefusal(datum, munkaEv, MessageId::CartKiszabatModify, MessageId::CartKiszabatBeforeWorkYear);
}

// The work year is checked first: a date that is both before the year and in a closed month gets
// the before-year message, which names FirstPostingDate.
std::optional<Message> PostingDateRefusal(const QDate& datum, const QDate& lezart, int munkaEv)
{
    // A row before the work year would enter the running figures and the price, but no
    // book stock of the year, which counts from its first day.
    if (BeforeWorkYear(datum, munkaEv))
        return BeforeWorkYearMessage(FirstPostingDate(lezart, munkaEv));
    // The closed day itself is refused. With closing 2024-03-31, March 31 is refused and April 1
    // is accepted. An invalid lezart means no closing.
    if (lezart.isValid() && datum <= lezart)
        return MakeMessage(MessageId::ClosedMonth);
    return std::nullopt;
}

// ---------------------------------------------------------------- reading

std::optional<StockLedger::Material> StockLedger::material(const QString& fokSzla, const QString& nyilvSzam)
{
    // A missing material row gives nullopt; postings and deletions refuse on it.
    Statement st(m_db, QStringLiteral("SELECT Megnevezes, Kerekites, KeszletMin, KeszletMax FROM %1 "
                                      "WHERE FokonyviSzam = :f AND NyilvSzam = :n")
                           .arg(m_anyag));
    st.bind(QStringLiteral(":f"), fokSzla).bind(QStringLiteral(":n"), nyilvSzam);
    if (!st.step())
        return std::nullopt;
    Material m;
    m.fokSzla = fokSzla;
    m.nyilvSzam = nyilvSzam;
    m.megnevezes = st.value(0).toString();
    m.kerekites = int(st.int64(1));
    m.keszletMin = st.real(2);
    m.keszletMax = st.real(3);
    return m;
}

std::optional<StockLedger::Row> StockLedger::row(qint64 raktAzon)
{
    Statement st(m_db, QStringLiteral("SELECT RaktAzon, BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, "
                                      "AfaKod, Stat, Lejarat, Sorszam FROM %1 WHERE RaktAzon = :id")
                           .arg(m_raktar));
    st.bind(QStringLiteral(":id"), raktAzon);
    if (!st.step())
        return std::nullopt;
    Row r;
    r.raktAzon = st.int64(0);
    r.bizSzam = st.value(1).toString();
    r.datum = st.value(2).toDate();
    r.bk = st.value(3).toString();
    r.mozgnem = st.value(4).toString();
    r.fokSzla = st.value(5).toString();
    r.nyilvSzam = st.value(6).toString();
    r.partAzon = st.value(7).toString();
    r.afaKod = st.value(8).toString();
    r.stat = st.int64(9) != 0;
    r.lejarat = st.value(10).toDate();
    r.sorszam = st.value(11).toString();
    return r;
}

std::optional<double> StockLedger::rate(const QString& afaKod)
{
    // Misses are cached too (nullopt), so an unknown code is read once per operation. Each
    // operation clears the cache, so rate changes made between operations are seen.
    const auto it = m_rates.constFind(afaKod);
    if (it != m_rates.constEnd())
        return *it;
    std::optional<double> r;
    // An empty code is never looked up and counts as unknown.
    if (!afaKod.isEmpty()) {
        Statement st(m_db, QStringLiteral("SELECT AfaErtek FROM %1 WHERE AfaKod = :k").arg(m_afa));
        st.bind(QStringLiteral(":k"), afaKod);
        if (st.step())
            r = st.real(0);
    }
    m_rates.insert(afaKod, r);
    return r;
}

// With no material row, the Figures come back default-constructed.
Figures StockLedger::figures(const QString& fokSzla, const QString& nyilvSzam)
{
    Statement st(m_db, QStringLiteral("SELECT NyilvAr, KeszletMennyiseg, KeszletErtek FROM %1 "
                                      "WHERE FokonyviSzam = :f AND NyilvSzam = :n")
                           .arg(m_anyag));
    st.bind(QStringLiteral(":f"), fokSzla).bind(QStringLiteral(":n"), nyilvSzam);
    Figures f;
    if (st.step())
        f = {st.real(0), st.real(1), st.real(2)};
    return f;
}

// The latest Datum of the closing table. A stored value that reads as an invalid date counts as no
// closing.
std::optional<QDate> StockLedger::LastClosedDate()
{
    Statement st(m_db, QStringLiteral("SELECT Datum FROM %1 ORDER BY Datum DESC LIMIT 1").arg(m_zaras));
    if (!st.step())
        return std::nullopt;
    const QDate d = st.value(0).toDate();
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// True when the date may still be changed: there is no closing, or the date is after it.
bool StockLedger::CheckLezartHo(const QDate& datum)
{
    const std::optional<QDate> closed = LastClosedDate();
    return !closed || *closed < datum;
}

// ---------------------------------------------------------------- the walk

StockLedger::WalkPlan StockLedger::plan(const QString& fokSzla, const QString& nyilvSzam,
                                        const std::optional<LedgerKey>& start, qint64 leaveOut, int kerekites)
{
    WalkPlan plan;
    plan.fokSzla = fokSzla;
    plan.nyilvSzam = nyilvSzam;
    // The figures before the first walked row: zero when the walk starts at the material's first
    // row, or when no earlier row exists.
    double q0 = 0, v0 = 0;
    if (start) {
        // The row just before the start: backwards through OrderCal from the start's day.
        Statement st(m_db, QStringLiteral("SELECT RaktAzon, Datum, BK, Mozgnem, KeszletMenny, KeszletErtek FROM %1 "
                                          "WHERE FokSzla = :f AND NyilvSzam = :n AND Datum <= :d "
                                          "ORDER BY Datum DESC, BK DESC, Mozgnem DESC, RaktAzon DESC")
                               .arg(m_raktar));
        st.bind(QStringLiteral(":f"), fokSzla).bind(QStringLiteral(":n"), nyilvSzam);
        st.bind(QStringLiteral(":d"), start->datum);
        // Rows on the start's own day may sort after the start, or may be the row left out. They
        // are skipped until the first row strictly before the start key. For example, with start
        // (2024-05-10, "BE", "01", 42), a "KI" row of the 10th is skipped and a row of the 9th is
        // taken.
        while (st.step()) {
            const LedgerKey k{st.value(1).toDate(), st.value(2).toString(), st.value(3).toString(), st.int64(0)};
            if (k.raktAzon == leaveOut || !(k < *start))
                continue;
            q0 = st.real(4);
            v0 = st.real(5);
            break;
        }
    }
    {
        const QString columns = QStringLiteral(
            "SELECT RaktAzon, Datum, BK, Mozgnem, TetelMenny, TetelErtek, AfaErtek, Brutto, BeAr, KiAr, "
            "KeszletMenny, KeszletErtek, Stat, AfaKod FROM %1 WHERE FokSzla = :f AND NyilvSzam = :n ");
        const QString order = QStringLiteral(" ORDER BY Datum, BK, Mozgnem, RaktAzon");
        // The date bound only narrows the read. Rows of the start's day that sort before the start
        // key are dropped below.
        Statement st(m_db, QString(columns + (start ? QStringLiteral("AND Datum >= :d") : QString()) + order).arg(m_raktar));
        st.bind(QStringLiteral(":f"), fokSzla).bind(QStringLiteral(":n"), nyilvSzam);
        if (start)
            st.bind(QStringLiteral(":d"), start->datum);
        while (st.step()) {
            WalkRow r;
            r.key = {st.value(1).toDate(), st.value(2).toString(), st.value(3).toString(), st.int64(0)};
            // leaveOut is the row being deleted or moved away, so the figures are computed as if
            // it were gone.
            if (r.key.raktAzon == leaveOut || (start && r.key < *start))
                continue;
            r.tetelMenny = st.real(4);
            r.tetelErtek = st.real(5);
            r.afaErtek = st.real(6);
            r.brutto = st.real(7);
            r.beAr = st.real(8);
            r.kiAr = st.real(9);
            r.keszletMenny = st.real(10);
            r.keszletErtek = st.real(11);
            r.stat = st.int64(12) != 0;
            r.afaKod = st.value(13).toString();
            plan.rows.push_back(std::move(r));
        }
    }
    // Codes the rate lookup does not know are collected in the outcome, not refused.
    plan.outcome = Walk(plan.rows, q0, v0, kerekites, m_ctx.kiadAr,
                        [this](const QString& code) { return rate(code); });
    return plan;
}

void StockLedger::write(WalkPlan& plan)
{
    // The running figures are in no index; the item's value, VAT and gross are
    // (OrderLista, which the lists and the book stock read), so they are written
    // only when they changed.
    Statement running(m_db, QStringLiteral("UPDATE %1 SET BeAr = :ba, KiAr = :ka, KeszletMenny = :km, "
                                           "KeszletErtek = :ke WHERE RaktAzon = :id")
                                .arg(m_raktar));
    Statement all(m_db, QStringLiteral("UPDATE %1 SET TetelErtek = :te, AfaErtek = :ae, Brutto = :br, BeAr = :ba, "
                                       "KiAr = :ka, KeszletMenny = :km, KeszletErtek = :ke WHERE RaktAzon = :id")
                            .arg(m_raktar));
    // Only rows the walk changed are written. A row whose item values also changed takes the
    // statement that writes all seven columns.
    for (const WalkRow& r : plan.rows) {
        if (!r.changed)
            continue;
        Statement& st = r.valuesChanged ? all : running;
        if (r.valuesChanged) {
            st.bind(QStringLiteral(":te"), r.tetelErtek).bind(QStringLiteral(":ae"), r.afaErtek);
            st.bind(QStringLiteral(":br"), r.brutto);
        }
        st.bind(QStringLiteral(":ba"), r.beAr).bind(QStringLiteral(":ka"), r.kiAr);
        st.bind(QStringLiteral(":km"), r.keszletMenny).bind(QStringLiteral(":ke"), r.keszletErtek);
        st.bind(QStringLiteral(":id"), r.key.raktAzon);
        st.exec();
        // Resetting lets the same prepared statement serve the next row.
        st.reset();
        ++plan.rowsWritten;
    }
}

// Stores the walk's final price, quantity and value. With no material row, the update touches
// nothing.
void StockLedger::setFigures(const QString& fokSzla, const QString& nyilvSzam, const Figures& f)
{
    m_db.exec(QStringLiteral("UPDATE %1 SET NyilvAr = :p, KeszletMennyiseg = :q, KeszletErtek = :v "
                             "WHERE FokonyviSzam = :f AND NyilvSzam = :n")
                  .arg(m_anyag),
              {{QStringLiteral(":p"), f.nyilvAr},
               {QStringLiteral(":q"), f.keszletMennyiseg},
               {QStringLiteral(":v"), f.keszletErtek},
               {QStringLiteral(":f"), fokSzla},
               {QStringLiteral(":n"), nyilvSzam}});
}

void StockLedger::notes(const Material& m, const Figures& f, std::vector<Message>& out)
{
    // Warnings are given only when the context asks for them. A limit of 0 is off. With a minimum
    // of 5 and a stock of 3, BelowMinimum is added.
    if (!m_ctx.displayTetelWarning)
        return;
    if (f.keszletMennyiseg < m.keszletMin && m.keszletMin > 0)
        out.push_back(MakeMessage(MessageId::BelowMinimum, m.megnevezes));
    if (f.keszletMennyiseg > m.keszletMax && m.keszletMax > 0)
        out.push_back(MakeMessage(MessageId::AboveMaximum, m.megnevezes));
}

// Recomputes one material from startRaktAzon's row, or from its first row when startRaktAzon <= 0.
// A start id with no row throws, and nothing is committed. Only Pass::Write stores rows and
// figures and commits; any other pass computes and lets the transaction go. When the walk refuses,
// the result carries the rows read and the unknown codes but no figures.
WalkResult StockLedger::RecalcKeszlet(const QString& fokSzla, const QString& nyilvSzam, qint64 startRaktAzon,
                                      qint64 leaveOut, Pass pass)
{
    m_rates.clear();
    Transaction tx(m_db, {m_ctx.storeRoom});
    std::optional<LedgerKey> start;
    if (startRaktAzon > 0) {
        const std::optional<Row> r = row(startRaktAzon);
        if (!r)
            throw db::DbError(QStringLiteral("A tétel nem található: %1").arg(startRaktAzon));
        start = r->key();
    }
    const std::optional<Material> m = material(fokSzla, nyilvSzam);
    WalkPlan p = plan(fokSzla, nyilvSzam, start, leaveOut, m ? m->kerekites : 0);
    WalkResult res;
    res.refused = p.outcome.refused;
    res.rowsRead = int(p.rows.size());
    res.unknownAfaKod = p.outcome.unknownAfaKod;
    if (res.refused)
        return res;
    res.p = p.outcome.p;
    res.q = p.outcome.q;
    res.v = p.outcome.v;
    if (pass == Pass::Write) {
        write(p);
        // With no material row the ledger rows are still rewritten, but there are no figures to
        // store.
        if (m)
            setFigures(fokSzla, nyilvSzam, {res.p, res.q, res.v});
        tx.commit();
    }
    res.rowsWritten = p.rowsWritten;
    return res;
}

// ---------------------------------------------------------------- document numbers and identifiers

QString StockLedger::ProposeBizSzam()
{
    // Highest first through the document index; values that are not 8 digits do not count.
    Statement st(m_db, QStringLiteral("SELECT BizSzam FROM %1 WHERE BizSzam >= '00000000' AND BizSzam <= '99999999' "
                                      "ORDER BY BizSzam DESC")
                           .arg(m_raktar));
    // With no eight-digit number in the ledger, the first proposal is "00000001". The string range
    // keeps the read on the index. Values inside the range that are not eight digits (such as
    // "1234567x") are passed over to the next one.
    qint64 greatest = 0;
    while (st.step()) {
        const QString b = st.value(0).toString();
        if (IsEightDigits(b)) {
            greatest = b.toLongLong();
            break;
        }
    }
    const qint64 next = greatest + 1;
    // After "99999999" no number is left. The empty result is what PostRaktarTetel refuses on.
    if (next >= 100000000)
        return QString();
    return QString::number(next).rightJustified(8, u'0');
}

QString StockLedger::CheckBizSzam(const QString& typed, int lowest, const QString& proposal)
{
    // When ZeroPad gives no value for the typed text within lowest..99999999, the proposal stands.
    return ZeroPad(typed, 8, lowest, 99999999).value_or(proposal);
}

// Sorsz holds the next number to hand out for the year. With no row for the year this gives an
// empty string, unless create inserts "00001". Callers that create do so inside a transaction.
QString StockLedger::yearCounter(int year, bool create)
{
    const QString ev = YearText(year);
    const QVariant s = m_db.scalar(QStringLiteral("SELECT Sorsz FROM %1 WHERE Ev = :ev").arg(m_sorszam),
                                   {{QStringLiteral(":ev"), ev}});
    if (s.isValid())
        return s.toString();
    if (!create)
        return QString();
    m_db.exec(QStringLiteral("INSERT INTO %1 (Ev, Sorsz) VALUES (:ev, '00001')").arg(m_sorszam),
              {{QStringLiteral(":ev"), ev}});
    return QStringLiteral("00001");
}

// Hands out the current number and stores the next. For 2024 with Sorsz "00041", it returns
// "2024/00041" and stores "00042". A year with no row returns "2024/00001" and stores "00002".
QString StockLedger::takeSorszam(int year)
{
    const QString sorsz = yearCounter(year, true);
    const QString next = QString::number(sorsz.toLongLong() + 1).rightJustified(5, u'0');
    m_db.exec(QStringLiteral("UPDATE %1 SET Sorsz = :s WHERE Ev = :ev").arg(m_sorszam),
              {{QStringLiteral(":s"), next}, {QStringLiteral(":ev"), YearText(year)}});
    return YearText(year) + u'/' + sorsz;
}

// Only a preview. A document with rows for the same number, date and direction keeps its
// identifier, flagged false. Otherwise the counter's value is shown, flagged true, without
// advancing it. Only a missing year row is created, in its own transaction.
SorszamInfo StockLedger::NextSorszam(const QString& bizSzam, const QDate& datum, const QString& bk)
{
    {
        Statement st(m_db, QStringLiteral("SELECT Sorszam FROM %1 WHERE BizSzam = :b AND Datum = :d AND BK = :bk "
                                          "LIMIT 1")
                               .arg(m_raktar));
        st.bind(QStringLiteral(":b"), bizSzam).bind(QStringLiteral(":d"), datum).bind(QStringLiteral(":bk"), bk);
        if (st.step())
            return {st.value(0).toString(), false};
    }
    QString sorsz = yearCounter(datum.year(), false);
    if (sorsz.isEmpty()) {
        Transaction tx(m_db, {m_ctx.storeRoom});
        sorsz = yearCounter(datum.year(), true);
        tx.commit();
    }
    return {YearText(datum.year()) + u'/' + sorsz, true};
}

// Committed at once, so the number is used up even if the document is never posted. ReleaseSorszam
// can give it back.
QString StockLedger::ReserveSorszam(const QDate& datum)
{
    Transaction tx(m_db, {m_ctx.storeRoom});
    const QString id = takeSorszam(datum.year());
    tx.commit();
    return id;
}

// Gives the number back only when it was the last one handed out. "2024/00041" with the counter at
// "00042" sets the counter back to "00041". With the counter at "00043" another number was taken
// since, and the result is false with no change.
bool StockLedger::ReleaseSorszam(const QString& reserved)
{
    const qsizetype slash = reserved.indexOf(u'/');
    bool yearOk = false, numberOk = false;
    const int year = reserved.left(slash).toInt(&yearOk);
    const qint64 number = reserved.mid(slash + 1).toLongLong(&numberOk);
    // The parse runs before the slash check; a text with no slash fails here all the same.
    if (slash < 0 || !yearOk || !numberOk)
        return false;
    Transaction tx(m_db, {m_ctx.storeRoom});
    const QString sorsz = yearCounter(year, false);
    if (sorsz.isEmpty() || sorsz.toLongLong() != number + 1)
        return false;
    // Never below "00001".
    const QString back = QString::number(std::max<qint64>(1, number)).rightJustified(5, u'0');
    m_db.exec(QStringLiteral("UPDATE %1 SET Sorsz = :s WHERE Ev = :ev").arg(m_sorszam),
              {{QStringLiteral(":s"), back}, {QStringLiteral(":ev"), YearText(year)}});
    tx.commit();
    return true;
}

// Takes back a partly posted document: its rows are deleted quietly and its identifier is given
// back, in one transaction. A refused deletion shows only in its result. A failed release is
// ignored and the rest still commits.
std::vector<DeleteResult> StockLedger::RollbackBizonylat(const std::vector<qint64>& postedAzon, const QString& reserved)
{
    std::vector<DeleteResult> results;
    Transaction tx(m_db, {m_ctx.storeRoom});
    DeleteOptions options;
    options.successMessage = false;
    for (qint64 id : postedAzon)
        results.push_back(DeleteRaktarTetel(id, options));
    ReleaseSorszam(reserved);
    tx.commit();
    return results;
}

// ---------------------------------------------------------------- posting

PostResult StockLedger::PostRaktarTetel(const TetelInput& input)
{
    TetelInput in = input;  // the number may change below
    m_rates.clear();
    PostResult res;
    Transaction tx(m_db, {m_ctx.storeRoom});

    // A movement type with no row throws instead of refusing.
    const QVariant irany = m_db.scalar(QStringLiteral("SELECT Irany FROM %1 WHERE MozgnemKod = :m").arg(m_mozgnem),
                                       {{QStringLiteral(":m"), in.mozgnem}});
    if (!irany.isValid())
        throw db::DbError(QStringLiteral("Ismeretlen mozgásnem: %1").arg(in.mozgnem));
    const QString bk = irany.toString();
    const bool receipt = bk == kBE;
    const bool automatic = in.origin == Origin::Automatic;
    // Only a new receipt typed by the user sets tapValt.
    res.tapValt = !automatic && receipt && in.mode == Mode::New;

    auto refuse = [&](Refusal why, Message msg, Focus focus) {
        res.refusal = why;
        res.focus = focus;
        res.messages.push_back(std::move(msg));
        return res;  // the transaction rolls back
    };

    std::optional<Row> old;
    if (in.mode == Mode::Modify) {
        old = row(in.raktAzon);
        if (!old)
            return refuse(Refusal::NoRow, MakeMessage(MessageId::NoRow), Focus::None);
    }
    const qint64 self = old ? old->raktAzon : 0;  // left out of the checks

    // The closing is read now, not when the form opened; a change must not touch a closed
    // month, nor a day before the work year, either.
    const std::optional<QDate> closed = LastClosedDate();
    // Both the new date and the row's old date must be open, so a row can neither be moved out of
    // a closed month nor into one.
    for (const QDate& d : {in.datum, old ? old->datum : in.datum})
        if (std::optional<Message> why = PostingDateRefusal(d, closed.value_or(QDate()), m_ctx.munkaEv))
            return refuse(why->id == MessageId::ClosedMonth ? Refusal::ClosedMonth : Refusal::BeforeWorkYear,
                          std::move(*why), Focus::BizDatum);

    const std::optional<Material> mat = material(in.fokSzla, in.nyilvSzam);
    if (!mat)
        return refuse(Refusal::NoMaterial, MakeMessage(MessageId::NoMaterial), Focus::Anyag);

    // Receipts may carry "00000000"; issues need at least "00000001".
    if (!IsEightDigits(in.bizSzam) || in.bizSzam.toLongLong() < (receipt ? 0 : 1))
        return refuse(Refusal::BadBizSzam, MakeMessage(MessageId::BadBizSzam), Focus::BizSorsz);

    // Only a warning; the posting goes on.
    if (!automatic && m_ctx.munkaEv > 0 && in.datum.year() != m_ctx.munkaEv)
        res.messages.push_back(MakeMessage(MessageId::OutsideWorkYear));

    // The document checks, each one indexed query.
    const auto exists = [&](const QString& where, const db::Params& params) {
        // Leaving out the row's own record keeps a modification from clashing with itself.
        Statement st(m_db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND RaktAzon <> :self LIMIT 1").arg(m_raktar, where));
        st.bindAll(params).bind(QStringLiteral(":self"), self);
        return st.step();
    };
    // The proposal another workstation's document took meanwhile: decided here, where no
    // other posting can come between the decision and the row.
    QString renumberedFrom;
    // Only a new row posted under a proposed number is renumbered. A number the user typed goes on
    // to the duplicate and partner checks.
    if (in.proposedNumber && in.mode == Mode::New
        && exists(QStringLiteral("BizSzam = :b AND Datum = :d"), {{QStringLiteral(":b"), in.bizSzam}, {QStringLiteral(":d"), in.datum}})) {
        const QString next = ProposeBizSzam();
        if (next.isEmpty())
            return refuse(Refusal::BadBizSzam, MakeMessage(MessageId::BadBizSzam), Focus::BizSorsz);
        renumberedFrom = in.bizSzam;
        in.bizSzam = next;
    }
    const db::Params matKey{{QStringLiteral(":f"), in.fokSzla}, {QStringLiteral(":n"), in.nyilvSzam}};
    auto with = [&](db::Params p, const QString& name, const QVariant& value) {
        p.emplace_back(name, value);
        return p;
    };
    // The same material on the same document number and day.
    const bool duplicate = exists(QStringLiteral("FokSzla = :f AND NyilvSzam = :n AND Datum = :d AND BizSzam = :b"),
                                  with(with(matKey, QStringLiteral(":d"), in.datum), QStringLiteral(":b"), in.bizSzam));
    // Another partner on the document: the form switches its partner box to it.
    QString clash;
    bool partnerDiffers = false;
    {
        // "IS NOT" compares NULLs as equal, so the query finds only rows of the document whose
        // partner really differs.
        Statement st(m_db, QStringLiteral("SELECT PartAzon FROM %1 WHERE BizSzam = :b AND Datum = :d AND BK = :bk "
                                          "AND RaktAzon <> :self AND PartAzon IS NOT :p LIMIT 1")
                               .arg(m_raktar));
        st.bind(QStringLiteral(":b"), in.bizSzam).bind(QStringLiteral(":d"), in.datum);
        st.bind(QStringLiteral(":bk"), bk).bind(QStringLiteral(":self"), self).bind(QStringLiteral(":p"), Text(in.partAzon));
        if (st.step()) {
            partnerDiffers = true;
            clash = st.value(0).toString();
        }
    }
    // The latest opening row lies after the date exactly when some opening row does.
    const bool beforeOpening = exists(QStringLiteral("FokSzla = :f AND NyilvSzam = :n AND Datum > :d AND Mozgnem = '00'"),
                                      with(matKey, QStringLiteral(":d"), in.datum));

    if (duplicate)
        return refuse(Refusal::Duplicate,
                      automatic ? MakeMessage(MessageId::DuplicateMaterialNamed, mat->megnevezes)
                                : MakeMessage(MessageId::DuplicateMaterial),
                      Focus::None);
    if (partnerDiffers) {
        res.partAzon = clash;
        return refuse(Refusal::PartnerDiffers, MakeMessage(MessageId::PartnerDiffers), Focus::None);
    }
    if (beforeOpening)
        return refuse(Refusal::BeforeOpening, MakeMessage(MessageId::BeforeOpening), Focus::Mozgnem);
    // A second opening of the material in the same calendar year, from January 1 up to the date. A
    // later opening was already refused as beforeOpening.
    if (receipt && in.mozgnem == kOpening
        && exists(QStringLiteral("FokSzla = :f AND NyilvSzam = :n AND Datum >= :y AND Datum <= :d AND Mozgnem = '00'"),
                  with(with(matKey, QStringLiteral(":y"), QDate(in.datum.year(), 1, 1)), QStringLiteral(":d"),
                       in.datum)))
        return refuse(Refusal::SecondOpening, MakeMessage(MessageId::SecondOpening), Focus::Mozgnem);
    // A negative quantity would move stock the wrong way unchecked: refused everywhere.
    if (in.tetelMenny < 0
        || (receipt && !automatic && in.mode == Mode::New && (in.tetelMenny == 0 || in.beAr < 0)))
        return refuse(Refusal::BadQuantity, MakeMessage(MessageId::BadQuantity), Focus::Mennyiseg);

    // The identifier: the document's own when it has rows (one document, one identifier),
    // else the reserved one, the row's own, or the year's next.
    {
        Statement st(m_db, QStringLiteral("SELECT Sorszam FROM %1 WHERE BizSzam = :b AND Datum = :d AND BK = :bk "
                                          "AND RaktAzon <> :self LIMIT 1")
                               .arg(m_raktar));
        st.bind(QStringLiteral(":b"), in.bizSzam).bind(QStringLiteral(":d"), in.datum);
        st.bind(QStringLiteral(":bk"), bk).bind(QStringLiteral(":self"), self);
        // The identifier is chosen in order: another row of the same document, then the one passed
        // in, then the row's own when its document key is unchanged, and only then a fresh one
        // from the counter, which marks a new document.
        if (st.step()) {
            res.sorszam = st.value(0).toString();
        } else if (!in.sorszam.isEmpty()) {
            res.sorszam = in.sorszam;
        } else if (old && old->bizSzam == in.bizSzam && old->datum == in.datum && old->bk == bk) {
            res.sorszam = old->sorszam;
        } else {
            st.reset();
            res.sorszam = takeSorszam(in.datum.year());
            res.newDocument = true;
        }
    }

    // The row, with the placeholder in what the walk computes.
    const bool inPlace = old && old->datum == in.datum && old->fokSzla == in.fokSzla && old->nyilvSzam == in.nyilvSzam;
    // With kiadAr set, a manual issue keeps its typed value; otherwise the walk values the issue.
    const bool typedIssue = !receipt && m_ctx.kiadAr && !automatic;
    // A modification keeps the row's Stat; a new row gets Stat only when it is automatic.
    const bool stat = old ? old->stat : automatic;
    db::Params values{
        {QStringLiteral(":bizSzam"), in.bizSzam},
        {QStringLiteral(":datum"), in.datum},
        {QStringLiteral(":bk"), bk},
        {QStringLiteral(":mozgnem"), in.mozgnem},
        {QStringLiteral(":fokSzla"), in.fokSzla},
        {QStringLiteral(":nyilvSzam"), in.nyilvSzam},
        {QStringLiteral(":partAzon"), Text(in.partAzon)},
        {QStringLiteral(":user"), Text(m_ctx.loginUser)},
        {QStringLiteral(":afaKod"), Text(in.afaKod)},
        {QStringLiteral(":menny"), in.tetelMenny},
        {QStringLiteral(":ertek"), receipt || typedIssue ? Money4(in.tetelErtek) : kPlaceholder},
        {QStringLiteral(":afa"), receipt ? Money4(in.afaErtek) : kPlaceholder},
        {QStringLiteral(":brutto"), receipt ? Money4(in.brutto) : kPlaceholder},
        {QStringLiteral(":beAr"), receipt ? Money4(in.beAr) : kPlaceholder},
        {QStringLiteral(":stat"), stat},
        {QStringLiteral(":lejarat"), DateOrNull(receipt ? in.lejarat : (inPlace ? old->lejarat : QDate()))},
        {QStringLiteral(":sorszam"), Text(res.sorszam)},
    };
    qint64 r1 = 0;
    if (inPlace) {
        values.emplace_back(QStringLiteral(":id"), old->raktAzon);
        m_db.exec(QStringLiteral("UPDATE %1 SET BizSzam = :bizSzam, Datum = :datum, BK = :bk, Mozgnem = :mozgnem, "
                                 "FokSzla = :fokSzla, NyilvSzam = :nyilvSzam, PartAzon = :partAzon, \"User\" = :user, "
                                 "AfaKod = :afaKod, TetelMenny = :menny, TetelErtek = :ertek, AfaErtek = :afa, "
                                 "Brutto = :brutto, BeAr = :beAr, KiAr = -101010.0, KeszletMenny = -101010.0, "
                                 "KeszletErtek = -101010.0, Stat = :stat, Lejarat = :lejarat, Sorszam = :sorszam "
                                 "WHERE RaktAzon = :id")
                      .arg(m_raktar),
                  values);
        r1 = old->raktAzon;
    } else {
        m_db.exec(QStringLiteral("INSERT INTO %1 (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, \"User\", "
                                 "AfaKod, TetelMenny, TetelErtek, AfaErtek, Brutto, BeAr, KiAr, KeszletMenny, "
                                 "KeszletErtek, Stat, Lejarat, Sorszam) VALUES (:bizSzam, :datum, :bk, :mozgnem, "
                                 ":fokSzla, :nyilvSzam, :partAzon, :user, :afaKod, :menny, :ertek, :afa, :brutto, "
                                 ":beAr, -101010.0, -101010.0, -101010.0, :stat, :lejarat, :sorszam)")
                      .arg(m_raktar),
                  values);
        r1 = m_db.lastInsertRowId();
    }

    // The walk covers every row from the earlier of the item's old and new places.
    const LedgerKey k1{in.datum, bk, in.mozgnem, r1};
    std::vector<WalkPlan> plans;
    std::optional<Material> oldMat;
    if (!old) {
        plans.push_back(plan(in.fokSzla, in.nyilvSzam, k1, 0, mat->kerekites));
    } else if (old->fokSzla == in.fokSzla && old->nyilvSzam == in.nyilvSzam) {
        const LedgerKey k0 = old->key();
        // Starting at the earlier of the old and new keys covers both places: a row moved from the
        // 20th to the 10th is walked from the 10th. A row not updated in place still exists, so it
        // is left out.
        plans.push_back(plan(in.fokSzla, in.nyilvSzam, std::min(k0, k1), inPlace ? 0 : old->raktAzon, mat->kerekites));
    } else {
        // With another material, the new one is walked from the new row, and the old one from the
        // old row's place without it.
        plans.push_back(plan(in.fokSzla, in.nyilvSzam, k1, 0, mat->kerekites));
        oldMat = material(old->fokSzla, old->nyilvSzam);
        plans.push_back(plan(old->fokSzla, old->nyilvSzam, old->key(), old->raktAzon, oldMat ? oldMat->kerekites : 0));
    }
    // Every walk is checked before anything is written. Returning here rolls back the row just
    // inserted or updated.
    for (const WalkPlan& p : plans)
        if (p.outcome.refused)
            return refuse(Refusal::Negative,
                          MakeMessage(old ? MessageId::NegativeModify : MessageId::NegativeNew), Focus::None);

    for (WalkPlan& p : plans) {
        write(p);
        for (const QString& code : p.outcome.unknownAfaKod)
            if (!res.unknownAfaKod.contains(code))
                res.unknownAfaKod << code;
    }
    // The old row goes only after the walks have been written; the walks already left it out.
    if (old && !inPlace)
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE RaktAzon = :id").arg(m_raktar),
                  {{QStringLiteral(":id"), old->raktAzon}});
    res.figures = {plans[0].outcome.p, plans[0].outcome.q, plans[0].outcome.v};
    setFigures(in.fokSzla, in.nyilvSzam, res.figures);
    // The old material's figures are stored only when its material row exists.
    if (plans.size() > 1 && oldMat)
        setFigures(old->fokSzla, old->nyilvSzam, {plans[1].outcome.p, plans[1].outcome.q, plans[1].outcome.v});
    tx.commit();

    res.posted = true;
    res.raktAzon = r1;
    res.bizSzam = in.bizSzam;
    if (!renumberedFrom.isEmpty())
        res.messages.push_back(MakeMessage(MessageId::Renumbered, renumberedFrom, in.bizSzam));
    res.replaced = old && !inPlace;
    // Manual new rows get the confirmation only when displayNew is set; modifications get theirs
    // when displayModify is set.
    if (!old && !automatic && m_ctx.displayNew)
        res.messages.push_back(MakeMessage(MessageId::Posted));
    if (old && m_ctx.displayModify)
        res.messages.push_back(MakeMessage(MessageId::Modified));
    notes(*mat, res.figures, res.messages);
    return res;
}

// ---------------------------------------------------------------- deletion

DeleteResult StockLedger::DeleteRaktarTetel(qint64 raktAzon, const DeleteOptions& options)
{
    m_rates.clear();
    DeleteResult res;
    Transaction tx(m_db, {m_ctx.storeRoom});
    auto refuse = [&](Refusal why, MessageId id) {
        res.refusal = why;
        res.messages.push_back(MakeMessage(id));
        return res;
    };
    const std::optional<Row> r = row(raktAzon);
    if (!r)
        return refuse(Refusal::NoRow, MessageId::NoRow);
    // The closing is read at deletion time.
    if (!CheckLezartHo(r->datum))
        return refuse(Refusal::ClosedMonth, MessageId::ClosedMonth);
    const std::optional<Material> mat = material(r->fokSzla, r->nyilvSzam);
    if (!mat)
        return refuse(Refusal::NoMaterial, MessageId::NoMaterial);

    // Walking from the row's own key, with the row left out, takes the figures just before it and
    // revalues everything after it.
    WalkPlan p = plan(r->fokSzla, r->nyilvSzam, r->key(), r->raktAzon, mat->kerekites);
    if (p.outcome.refused)
        return refuse(Refusal::Negative, MessageId::NegativeDelete);  // whatever Verbose says
    write(p);
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE RaktAzon = :id").arg(m_raktar), {{QStringLiteral(":id"), raktAzon}});
    res.figures = {p.outcome.p, p.outcome.q, p.outcome.v};
    setFigures(r->fokSzla, r->nyilvSzam, res.figures);
    tx.commit();

    res.deleted = true;
    res.unknownAfaKod = p.outcome.unknownAfaKod;
    // The success message needs verbose, successMessage and displayModify; the stock warnings need
    // verbose alone.
    if (options.verbose && options.successMessage && m_ctx.displayModify)
        res.messages.push_back(MakeMessage(MessageId::Deleted));
    if (options.verbose)
        notes(*mat, res.figures, res.messages);
    return res;
}

DocumentDeleteResult StockLedger::DeleteKiadasiBizonylat(const QString& bizSzam, const QDate& datum)
{
    DocumentDeleteResult res;
    Transaction tx(m_db, {m_ctx.storeRoom});
    std::vector<qint64> ids;
    {
        // Only the plain issue rows of the document are taken: Stat 0 or NULL and a movement type
        // other than '08'. Ration rows stay.
        Statement st(m_db, QStringLiteral("SELECT RaktAzon FROM %1 WHERE BizSzam = :b AND Datum = :d AND BK = 'KI' "
                                          "AND COALESCE(Stat, 0) = 0 AND Mozgnem IS NOT '08' ORDER BY RaktAzon")
                               .arg(m_raktar));
        st.bind(QStringLiteral(":b"), bizSzam).bind(QStringLiteral(":d"), datum);
        while (st.step())
            ids.push_back(st.int64(0));
    }
    res.items = int(ids.size());
    if (ids.empty()) {
        // With no plain rows, KiadasiBizonylatMissing says which kind the document is. Its nullopt
        // falls back to not found.
        res.messages.push_back(KiadasiBizonylatMissing(bizSzam, datum).value_or(MakeMessage(MessageId::DocumentNotFound)));
        return res;
    }
    // Read now: the month may have been closed on another workstation since the screen opened.
    if (!CheckLezartHo(datum)) {
        res.messages.push_back(MakeMessage(MessageId::ClosedMonth));
        return res;
    }
    DeleteOptions quiet;
    quiet.verbose = false;
    // The row is read before its deletion so that a refusal can still name its material.
    for (qint64 id : ids) {
        const std::optional<Row> r = row(id);
        const DeleteResult d = DeleteRaktarTetel(id, quiet);
        if (d.deleted)
            continue;
        const std::optional<Material> mat = r ? material(r->fokSzla, r->nyilvSzam) : std::nullopt;
        QString item = r ? r->fokSzla + u'/' + r->nyilvSzam : QString::number(id);
        item += mat ? u' ' + mat->megnevezes : QStringLiteral(" (az anyag nem található)");
        res.refusedItems << item;
    }
    // One refused item fails the whole document. Returning without commit undoes the items already
    // deleted.
    if (!res.refusedItems.isEmpty()) {
        res.messages.push_back(MakeMessage(MessageId::DocumentRefused, res.refusedItems.join(u'\r')));
        return res;  // every deletion rolls back
    }
    tx.commit();
    res.deleted = true;
    res.messages.push_back(MakeMessage(MessageId::DocumentDeleted));
    return res;
}

std::optional<Message> StockLedger::KiadasiBizonylatMissing(const QString& bizSzam, const QDate& datum)
{
    // Three flags over the document's issue rows: plain rows, ration rows, and à la carte ration
    // rows, in that order.
    Statement st(m_db, QStringLiteral("SELECT MAX(COALESCE(Stat, 0) = 0 AND Mozgnem IS NOT '08'), "
                                      "MAX(COALESCE(Stat, 0) <> 0 AND Mozgnem IS NOT '08'), "
                                      "MAX(COALESCE(Stat, 0) <> 0 AND Mozgnem IS '08') "
                                      "FROM %1 WHERE BizSzam = :b AND Datum = :d AND BK = 'KI'")
                           .arg(m_raktar));
    st.bind(QStringLiteral(":b"), bizSzam).bind(QStringLiteral(":d"), datum);
    st.step();
    // Plain rows exist, so nothing is missing. Otherwise the à la carte message comes first, then
    // the ration message, and with neither flag set the document is not found.
    if (st.int64(0) == 1)
        return std::nullopt;
    // The day's ration deletion takes a menu ration issue back, never an à la carte one;
    // its items are corrected one by one, but none dated before the work year.
    if (st.int64(2) == 1)
        return CartKiszabatRefusal(datum, m_ctx.munkaEv, MessageId::DocumentIsCartKiszabat,
                                   MessageId::DocumentIsCartKiszabatBeforeWorkYear);
    return MakeMessage(st.int64(1) == 1 ? MessageId::DocumentIsKiszabat : MessageId::DocumentNotFound);
}

}  // namespace gabrolix::stock
