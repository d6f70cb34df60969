/*
 * Runs the à la carte issue of one store room over the ration::Kiszabat engine, with three room
 * work tables that outlive the session. BuildTmpCartEtlap copies the day's menu lines of the
 * chosen groups into TmpCartEtlap.db; CalcKiszabat turns the open ones into material detail lines
 * in TmpCartKiszabat.db and has the engine total, redistribute and check them into
 * TmpCartKiszabat_2.db; KiadCartKiszabat posts the totals through ration::KiadAutomatikus and,
 * inside its booking step, marks the menu lines issued, archives the details and empties all three
 * tables. ReadCartPending and CartEtlapValtozott read the tables back to resume a started issue
 * and to refuse posting once the menu has changed.
 */
#include "alacarte/CartKiszabat.h"

#include "alacarte/CartEtlap.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "db/RoomTable.h"
#include "db/Schema.h"
#include "ration/AutoKivetel.h"

#include <tuple>

namespace gabrolix::alacarte {

using db::Statement;

namespace {

const QString kEtlap = QStringLiteral("TmpCartEtlap.db");
const QString kLines = QStringLiteral("TmpCartKiszabat.db");
const QString kTotals = QStringLiteral("TmpCartKiszabat_2.db");

// A table of the room, its name as QuotedRoomTable gives it for SQL.
QString Q(int storeRoom, const QString& file)
{
    return db::QuotedRoomTable(storeRoom, file);
}

// Opened and placed on the first row, ready for a view.
std::unique_ptr<db::DataSet> OpenQuery(db::Database& db, const QString& sql)
{
    auto q = std::make_unique<db::Query>(db, sql);
    q->Open();
    q->First();
    return q;
}

// A menu line as the computation took it.
using MenuLine = std::tuple<qint64, QDate, QString, QString, QString, double, qint64>;

// Fields are read by position, so the SELECT must list kMenuLineColumns in that order to fill
// MenuLine.
std::vector<MenuLine> ReadMenuLines(db::Database& db, const QString& sql, const db::Params& params)
{
    std::vector<MenuLine> out;
    Statement st(db, sql);
    st.bindAll(params);
    while (st.step())
        out.emplace_back(st.int64(0), st.value(1).toDate(), st.value(2).toString(), st.value(3).toString(),
                         st.value(4).toString(), st.real(5), st.int64(6));
    return out;
}

// The order matches MenuLine: identifier, date, group, ledger number, item code, quantity,
// persons.
const char* const kMenuLineColumns = "EtlapAzon, Datum, Csoport, Fokszam, Etelkod, Mennyiseg, Letszam";

// The menu lines the issue takes: the day's, of the chosen groups, materials with their unit.
CartNezetOptions IssueLines(int storeRoom, const QDate& datum, const QStringList& csoportok)
{
    // The day's filter stays on and openOnly stays off; CartEtlapValtozott adds it for its
    // comparison.
    CartNezetOptions o;
    o.storeRoom = storeRoom;
    o.datum = datum;
    o.groupsChosen = true;
    o.csoportok = csoportok;
    o.unitRequired = true;
    return o;
}

}  // namespace

// ---------------------------------------------------------------- texts

QString CartNezetCaption(int view)
{
    const QString head = QStringLiteral("A la Carte kiszabat, kiadás - ");
    // Any view outside 1..4 gets the bare title.
    switch (view) {
    case 1: return head + QStringLiteral("Étlap részletes nézet (1. nézet)");
    case 2: return head + QStringLiteral("Ételek szerinti összesítés (2. nézet)");
    case 3: return head + QStringLiteral("Anyagok szerinti összesítés (3. nézet)");
    case 4: return head + QStringLiteral("Nyersanyagok részletes bontásban (4. nézet)");
    default: return QStringLiteral("A la Carte kiszabat, kiadás");
    }
}

QStringList CartNezetTitles(int view)
{
    // The totals and the detail lines are the ration's views 4 and 3, swapped.
    switch (view) {
    case 1: {
        QStringList t = ration::NezetTitles(1);
        // View 1 keeps the ration's headings but names its first column CsK.
        t[0] = QStringLiteral("CsK");
        return t;
    }
    case 2: return ration::NezetTitles(2);
    case 3: return ration::NezetTitles(4);
    case 4: return ration::NezetTitles(3);
    default: return {};
    }
}

QStringList CartNezetTitlesResumed()
{
    // Built from view 3's headings, differing only in the last one.
    QStringList t = CartNezetTitles(3);
    t.last() = QStringLiteral("Mértékegység");
    return t;
}

std::vector<ration::NyitottEtkezes> NyitottCsoportok(db::Database& db, int storeRoom, const QDate& datum)
{
    std::vector<ration::NyitottEtkezes> out;
    // Only groups with at least one open line on the date; grouping keeps each once, sorted by
    // name in Hungarian order, then code.
    Statement st(db, QStringLiteral("SELECT c.Csoport, c.Megnev FROM %1 e JOIN %2 c ON c.Csoport = e.Csoport "
                                    "WHERE e.Datum = :d AND e.NettoAnyag = :open GROUP BY c.Megnev, c.Csoport "
                                    "ORDER BY c.Megnev COLLATE HU, c.Csoport")
                         .arg(Q(storeRoom, QStringLiteral("CartEtlap.DB")), Q(storeRoom, QStringLiteral("CartCsop.db"))));
    st.bind(QStringLiteral(":d"), datum).bind(QStringLiteral(":open"), kNemKiadott);
    while (st.step())
        out.push_back({st.value(0).toString(), st.value(1).toString()});
    return out;
}

// ---------------------------------------------------------------- the issue's computation

ration::KiszabatTables CartKiszabat::Tables(int storeRoom)
{
    // The room's own names of the three work tables, handed to the engine.
    return {db::RoomTable(storeRoom, kEtlap), db::RoomTable(storeRoom, kLines), db::RoomTable(storeRoom, kTotals)};
}

CartKiszabat::CartKiszabat(db::Database& db, CartKiszabatContext context) : m_db(db)
{
    setContext(context);
}

CartKiszabat::~CartKiszabat() = default;

void CartKiszabat::setContext(const CartKiszabatContext& context)
{
    m_ctx = context;
    ration::KiszabatContext k;
    k.kiszabatDatum = context.kiszabatDatum;
    k.etkKodok = context.csoportok;
    k.aktivRaktar = context.aktivRaktar;
    k.munkaEv = context.munkaEv;
    // The engine is rebuilt on every context, so a new date, group list or room takes effect only
    // through this call; its stock comes from KeszletForras::Leltar.
    m_engine = std::make_unique<ration::Kiszabat>(m_db, k, Tables(context.aktivRaktar), ration::KeszletForras::Leltar);
}

QString CartKiszabat::tableName(const QString& file) const
{
    return db::RoomTable(m_ctx.aktivRaktar, file);
}

stock::LeltarResult CartKiszabat::LoadLeltar()
{
    return m_engine->LoadLeltar();
}

int CartKiszabat::BuildTmpCartEtlap()
{
    // The room's TmpCartEtlap.db, not the private browse view; openOnly is off, so issued lines of
    // the day are copied too, and the views, the computation and the change test keep only
    // NettoAnyag -1.
    CartNezetOptions o = IssueLines(m_ctx.aktivRaktar, m_ctx.kiszabatDatum, m_ctx.csoportok);
    o.table = tableName(kEtlap);
    return alacarte::BuildTmpCartEtlap(m_db, o);
}

std::unique_ptr<db::DataSet> CartKiszabat::Nezet1DataSet()
{
    // Osszes is the line's whole quantity: 0.25 per person for 40 persons gives 10.
    return OpenQuery(m_db, QStringLiteral("SELECT Csoport, Megnev, Megnevezes, Mennyiseg, Letszam, "
                                          "Mennyiseg * Letszam AS Osszes, Mertekegyseg FROM %1 WHERE NettoAnyag = -1 "
                                          "ORDER BY Csoport, Megnevezes COLLATE HU, EtlapAzon")
                               .arg(Q(m_ctx.aktivRaktar, kEtlap)));
}

std::unique_ptr<db::DataSet> CartKiszabat::Nezet2DataSet()
{
    // Lines of the same item in several groups add up into one row, persons and quantities summed.
    return OpenQuery(m_db, QStringLiteral("SELECT Megnevezes, SUM(Letszam) AS Letsz, SUM(Mennyiseg * Letszam) AS Osszes, "
                                          "Mertekegyseg FROM %1 WHERE NettoAnyag = -1 "
                                          "GROUP BY Fokszam, Etelkod, Megnevezes, Mertekegyseg "
                                          "ORDER BY Fokszam, Etelkod, Megnevezes, Mertekegyseg")
                               .arg(Q(m_ctx.aktivRaktar, kEtlap)));
}

std::unique_ptr<db::DataSet> CartKiszabat::Nezet3DataSet()
{
    // The engine's totals view, shown here as view 3.
    return m_engine->Nezet4DataSet();
}

std::unique_ptr<db::DataSet> CartKiszabat::Nezet4DataSet()
{
    const int n = m_ctx.aktivRaktar;
    // Inner joins: a detail line whose material or unit row is missing does not show.
    return OpenQuery(m_db, QStringLiteral("SELECT l.EtkKod, l.EtkTip, l.Letszam, l.Megnevezes, a.FokonyviSzam, a.NyilvSzam, "
                                          "a.Megnevezes AS Megnevezes_1, "
                                          // The line's own share as stored, beside its value: only
                                          // the totals keep to the material's digits. Six decimals
                                          // show an equal third and drop the arithmetic's noise.
                                          "HALF_EVEN(l.Mennyiseg, 6) AS Mennyiseg, m.MertKod AS Megnevezes_2, l.Anyagar "
                                          "FROM %1 l JOIN %2 a ON a.FokonyviSzam = l.FokSzam AND a.NyilvSzam = l.NyilvSzam "
                                          "JOIN %3 m ON m.MertKod = a.Mertekegyseg "
                                          "ORDER BY l.EtkKod, l.Megnevezes COLLATE HU, a.Megnevezes COLLATE HU, l.rowid")
                               .arg(Q(n, kLines), Q(n, QStringLiteral("Anyag.DB")), Q(n, QStringLiteral("Mertegys.DB"))));
}

CartCalcResult CartKiszabat::CalcKiszabat()
{
    const int n = m_ctx.aktivRaktar;
    CartCalcResult res;
    // Both work tables are emptied inside the transaction, so a repeated computation starts from
    // nothing.
    db::Transaction tx(m_db, m_db.writeFiles(tableName(kLines)));
    m_db.exec(QStringLiteral("DELETE FROM %1").arg(Q(n, kLines)));
    m_db.exec(QStringLiteral("DELETE FROM %1").arg(Q(n, kTotals)));
    // One statement per kind of line; `menny` is the line's quantity, priced from the
    // book stock (a material it lacks has price 0), money half to even at 4 decimals.
    const auto insert = [&](const QString& fokNyilv, const QString& menny, const QString& from) {
        return m_db.exec(QStringLiteral("INSERT INTO %1 (FokSzam, NyilvSzam, Mennyiseg, Mertekegyseg, Megnevezes, Datum, "
                                        "EtkKod, EtkTip, Letszam, NyilvAr, Anyagar) "
                                        "SELECT %2, %3, t.Mertekegyseg, t.Megnevezes, t.Datum, t.Csoport, t.Megnev, "
                                        "t.Letszam, HALF_EVEN(COALESCE(le.NyilvAr, 0), 4), "
                                        "HALF_EVEN((%3) * COALESCE(le.NyilvAr, 0), 4) %4")
                             .arg(Q(n, kLines), fokNyilv, menny, from),
                         {{QStringLiteral(":open"), kNemKiadott}});
    };
    const QString leltar = Q(n, QStringLiteral("Leltar.db"));
    // Materials listed in the menu: the line's own portion per person and persons.
    res.lines = insert(QStringLiteral("t.Fokszam, t.Etelkod"),
                       QStringLiteral("COALESCE(t.Mennyiseg, 0) * COALESCE(t.Letszam, 0)"),
                       QStringLiteral("FROM %1 t LEFT JOIN %2 le ON le.FokSzam = t.Fokszam AND le.NyilvSzam = t.Etelkod "
                                      "WHERE t.NettoAnyag = :open AND t.Fokszam <> '1000' ORDER BY t.EtlapAzon")
                           .arg(Q(n, kEtlap), leltar));
    // Dishes through their recipes (per 100 portions).
    res.lines += insert(QStringLiteral("r.FokSzla, r.NyilvSzam"),
                        QStringLiteral("COALESCE(r.Mennyiseg, 0) / 100 * COALESCE(t.Letszam, 0) * COALESCE(t.Mennyiseg, 0)"),
                        QStringLiteral("FROM %1 t JOIN %2 f ON f.EtelKod = t.Etelkod JOIN %3 r ON r.EtelKod = f.EtelKod "
                                       "LEFT JOIN %4 le ON le.FokSzam = r.FokSzla AND le.NyilvSzam = r.NyilvSzam "
                                       "WHERE t.NettoAnyag = :open AND t.Fokszam = '1000' ORDER BY t.EtlapAzon, r.ReceptAzon")
                            .arg(Q(n, kEtlap), Q(n, QStringLiteral("ReceptFej.DB")), Q(n, QStringLiteral("Recept.DB")), leltar));
    // Totals, redistribution and the shortage test run on the fresh lines before the one commit.
    res.totals = m_engine->CalcTotals(ration::KerekitesMode::Up);
    res.redistribute = m_engine->RedistributeKiszabat();
    res.shortage = m_engine->CheckShortage();
    tx.commit();
    return res;
}

ration::RedistributeResult CartKiszabat::RedistributeKiszabat()
{
    return m_engine->RedistributeKiszabat();
}

bool CartKiszabat::CheckShortage()
{
    return m_engine->CheckShortage();
}

int CartKiszabat::RefreshKeszlet()
{
    return m_engine->RefreshKeszlet();
}

bool CartKiszabat::HasStarted()
{
    return m_engine->HasStartedKiszabat();
}

int CartKiszabat::SplitNewTotal(const ration::UjTetel& total, const std::vector<ration::EtkezesItem>& groups)
{
    // No group: nothing is written and 0 comes back.
    if (groups.empty())
        return 0;
    std::vector<ration::ReszTetel> lines;
    for (const ration::EtkezesItem& g : groups) {
        ration::ReszTetel l;
        l.meal = g;
        // An equal share per group: 9 over 3 groups gives 3 each.
        l.mennyiseg = total.mennyiseg / double(groups.size());
        // The persons and norms of the group's first line.
        Statement st(m_db, QStringLiteral("SELECT Letszam, Norma_fo, Norma_etk FROM %1 WHERE EtkKod = :k ORDER BY rowid LIMIT 1")
                               .arg(Q(m_ctx.aktivRaktar, kLines)));
        st.bind(QStringLiteral(":k"), g.etkKod);
        // A group with no detail line yet keeps the persons and norms as ReszTetel starts them.
        if (st.step()) {
            l.letszam = st.int64(0);
            l.normaFo = st.value(1);
            l.normaEtk = st.value(2);
        }
        lines.push_back(std::move(l));
    }
    return ration::InsertReszTetelek(m_db, m_ctx.aktivRaktar, tableName(kLines), m_ctx.kiszabatDatum, total, lines);
}

// ---------------------------------------------------------------- the started issue

CartPending ReadCartPending(db::Database& db, int storeRoom)
{
    CartPending p;
    // The earliest date over both tables; with both empty, MIN gives NULL and the date is invalid,
    // which CartEtlapValtozott reads as no started issue.
    p.datum = db.scalar(QStringLiteral("SELECT MIN(d) FROM (SELECT Datum AS d FROM %1 UNION ALL SELECT Datum FROM %2)")
                            .arg(Q(storeRoom, kEtlap), Q(storeRoom, kLines)))
                  .toDate();
    // Each code once, from either table, with the smallest name seen for it; rows without a code
    // are skipped.
    Statement st(db, QStringLiteral("SELECT k, MIN(n) FROM (SELECT Csoport AS k, Megnev AS n FROM %1 "
                                    "UNION ALL SELECT EtkKod, EtkTip FROM %2) WHERE k IS NOT NULL GROUP BY k "
                                    "ORDER BY MIN(n) COLLATE HU, k")
                         .arg(Q(storeRoom, kEtlap), Q(storeRoom, kLines)));
    while (st.step())
        p.csoportok << st.value(0).toString();
    return p;
}

bool CartEtlapValtozott(db::Database& db, int storeRoom, const QDate& datum, const QStringList& csoportok)
{
    const CartPending p = ReadCartPending(db, storeRoom);
    // True means changed: no started issue, or one of another date.
    if (!p.datum.isValid() || p.datum != datum)
        return true;
    // Detail lines without totals: the started issue was dropped (a "Nem" to the resume
    // question); issuing now would post nothing and mark the menu issued.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(Q(storeRoom, kTotals))).isValid()
        && db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(Q(storeRoom, kLines))).isValid())
        return true;
    // A group of the started issue that is no longer chosen changes it; a newly chosen group shows
    // up below only if it has open lines.
    for (const QString& g : p.csoportok)
        if (!csoportok.contains(g))
            return true;
    // The open lines as the computation copied them.
    const std::vector<MenuLine> recorded =
        ReadMenuLines(db, QStringLiteral("SELECT %1 FROM %2 WHERE NettoAnyag = :open ORDER BY EtlapAzon")
                              .arg(QLatin1String(kMenuLineColumns), Q(storeRoom, kEtlap)),
                      {{QStringLiteral(":open"), kNemKiadott}});
    // The lines the computation would take now.
    CartNezetOptions o = IssueLines(storeRoom, datum, csoportok);
    o.openOnly = true;
    db::Params params;
    const QString select = CartNezetSelect(o, params);
    // Compared field by field in identifier order, so an added, removed, edited or meanwhile
    // issued open line makes the lists differ.
    const std::vector<MenuLine> now = ReadMenuLines(
        db, QStringLiteral("SELECT %1 FROM (%2) ORDER BY EtlapAzon").arg(QLatin1String(kMenuLineColumns), select), params);
    return recorded != now;
}

// ---------------------------------------------------------------- the issue

namespace {

// CartKiszabat.db takes field i of every detail line, for each of its fields.
int ArchiveCartLines(db::Database& db, int storeRoom)
{
    // Fields are paired by position: field i of the archive takes field i of the work table, so
    // the work table needs at least as many fields, in matching order.
    const db::TableDef* archive = db::schema::FindTable(QStringLiteral("CartKiszabat.db"));
    const db::TableDef* lines = db::schema::FindTable(kLines);
    QStringList into, from;
    for (size_t i = 0; i < archive->fields.size(); ++i) {
        into << u'"' + archive->fields[i].name + u'"';
        from << u'"' + lines->fields[i].name + u'"';
    }
    // rowid order keeps the detail lines in the order they were computed.
    return db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                       .arg(Q(storeRoom, QStringLiteral("CartKiszabat.db")), into.join(u", "), from.join(u", "),
                            Q(storeRoom, kLines)));
}

}  // namespace

ration::KiadasResult KiadCartKiszabat(db::Database& db, ration::TfrmRaktarAutoKivetel& doc, const CartKiadasInput& in,
                                      const std::function<void()>& afterLine)
{
    // Refused before the document's header is shown, and again inside its transaction.
    if (CartEtlapValtozott(db, in.storeRoom, in.kiszabatDatum, in.csoportok)) {
        ration::KiadasResult r;
        r.refused = true;
        return r;
    }
    ration::AutoKiadas a;
    a.totalsTable = db::RoomTable(in.storeRoom, kTotals);
    a.storeRoom = in.storeRoom;
    a.mozgnem = QStringLiteral("08");
    a.partner = QStringLiteral("00001");
    a.datum = in.kiszabatDatum;
    // Returns false when the menu changed or the marked count differs from the recorded one.
    a.konyveles = [&in](db::Database& db, ration::KiadasResult& r) {
        if (CartEtlapValtozott(db, in.storeRoom, in.kiszabatDatum, in.csoportok))
            return false;
        // The open lines recorded at computation, counted before marking.
        const int recorded = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NettoAnyag = :open")
                                           .arg(Q(in.storeRoom, kEtlap)),
                                       {{QStringLiteral(":open"), kNemKiadott}})
                                 .toInt();
        // Exactly the lines the computation took.
        r.headcountsMarked = db.exec(QStringLiteral("UPDATE %1 SET NettoAnyag = 0 WHERE NettoAnyag = :open AND EtlapAzon IN "
                                                    "(SELECT EtlapAzon FROM %2 WHERE NettoAnyag = :open)")
                                         .arg(Q(in.storeRoom, QStringLiteral("CartEtlap.DB")), Q(in.storeRoom, kEtlap)),
                                     {{QStringLiteral(":open"), kNemKiadott}});
        // A menu line recorded but since deleted leaves the counts apart: 12 recorded, 11 marked
        // refuses the booking.
        if (r.headcountsMarked != recorded)
            return false;
        // Archiving and stamping both read TmpCartKiszabat.db, so they must come before the tables
        // are emptied.
        r.linesArchived = ArchiveCartLines(db, in.storeRoom);
        r.recipesStamped = ration::StampUseDat(db, in.storeRoom, db::RoomTable(in.storeRoom, kLines), in.today);
        // Nothing is left to issue again.
        for (const QString& t : {kTotals, kLines, kEtlap})
            db.exec(QStringLiteral("DELETE FROM %1").arg(Q(in.storeRoom, t)));
        return true;
    };
    return ration::KiadAutomatikus(db, doc, a, afterLine);
}

}  // namespace gabrolix::alacarte
