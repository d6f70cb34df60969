/*
 * Plans the ration issue of a store room for a day or date range. BuildTmpEtlap fills the menu
 * view table, and CalcKiszabat expands it into detail lines: menu materials times headcount, and
 * dishes through their recipes. The views read those lines: views 1 and 2 read the menu with the
 * open headcounts, view 3 copies the lines into a re-created table, and view 4 totals them per
 * material, rounds the totals, spreads them back over the lines, then sums norm and value and
 * checks stock. Writers first call CheckHeld, and the Taking class ties taking the work tables to
 * the marker that KiszabatJel keeps.
 */
#include "ration/Kiszabat.h"
#include "db/RoomTable.h"

#include "menu/EtlapBuild.h"
#include "ration/KiszabatGazda.h"

#include "base/HuFormat.h"
#include "base/Rounding.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "db/RoomTable.h"
#include "db/Schema.h"

#include <QHash>

namespace gabrolix::ration {

using db::Statement;
using db::Transaction;

namespace {

// FokSzam value that marks a menu row as a dish rather than a material; the detail-line queries
// split the menu on this same value.
const QString kDish = QStringLiteral("1000");

// Half-to-even rounding at 4 decimals, matching the HALF_EVEN(…, 4) used in SQL, so a line price
// rewritten in C++ agrees with one computed by the database.
double Money4(double x)
{
    return RoundHalfEven(x, 4);
}

// A headcount row counts until a ration issue marks it; a blank mark was never set.
const char* const kOpenHeadcount = "COALESCE(l.Kiadva, 0) = 0";

// The room tables' names end in ".db", so they must be double-quoted to be read as one SQL
// identifier.
QString Quoted(const QString& table)
{
    return u'"' + table + u'"';
}

}  // namespace

// ---------------------------------------------------------------- texts

QString Norma::text() const
{
    // megtakaritas is normaKeret minus valosErtek (see CalcNorma), so it is negative when the real
    // value exceeds the norm.
    return QStringLiteral("Norma keret: ") + hu::FormatMoney(normaKeret.toDouble()) + QStringLiteral("  Valós érték: ")
           + hu::FormatMoney(valosErtek.toDouble()) + QStringLiteral("  Megtakarítás: ")
           + hu::FormatMoney(megtakaritas.toDouble());
}

QString HianyText()
{
    return QStringLiteral("Nincs elég készlet a kiadáshoz!");
}

Notice ShortageWarning()
{
    return {QStringLiteral("Figyelmeztetés"), 1,
            QStringLiteral("Figyelem! A raktárban nincs elég anyag a kiadáshoz!\rA hiányt a piros sorok mutatják")};
}

QString NormaDesignText()
{
    return QStringLiteral("Norma (4. nézet számítja)");
}

// Every code is followed by ", ", the last one too: {"A", "B"} gives "Étkezések: A, B, ".
QString EtkezesekText(const QStringList& etkKodok)
{
    QString text = QStringLiteral("Étkezések: ");
    for (const QString& code : etkKodok)
        text += code + QStringLiteral(", ");
    return text;
}

// Views 1 to 4 have captions; any other number gives an empty string.
QString NezetCaption(int view)
{
    switch (view) {
    case 1: return QStringLiteral("Kiszabat, kiadás - Étlap részletes nézet (1. nézet)");
    case 2: return QStringLiteral("Kiszabat, kiadás - Ételek szerinti összesítés (2. nézet)");
    case 3: return QStringLiteral("Kiszabat, kiadás - Nyersanyagok részletes bontásban (3. nézet)");
    case 4: return QStringLiteral("Kiszabat, kiadás - Anyagok szerinti összesítés (4. nézet)");
    default: return QString();
    }
}

// Headings in the column order of each view: 7 for the undated view 1 query, 4 for view 2, 10 of
// the 13 TmpKiszabat4 columns for view 3, and 6 for the totals of view 4; any other view gives
// none.
QStringList NezetTitles(int view)
{
    switch (view) {
    case 1:
        return {QStringLiteral("EK"), QStringLiteral("Étkezések"), QStringLiteral("Ételnév"), QStringLiteral("Me./fő"),
                QStringLiteral("Létszám"), QStringLiteral("Össz Me."), QStringLiteral("Mértékegység")};
    case 2:
        return {QStringLiteral("Ételnév"), QStringLiteral("Létszám"), QStringLiteral("Össz Me."),
                QStringLiteral("Mértékegység")};
    case 3:
        return {QStringLiteral("EK"),        QStringLiteral("Étkezések"),  QStringLiteral("Létszám"),
                QStringLiteral("Ételnév"),   QStringLiteral("Főksz."),     QStringLiteral("Nyilv. sz."),
                QStringLiteral("Anyagnév"),  QStringLiteral("Mennyiség"),  QStringLiteral("Mértékegység"),
                QStringLiteral("Anyagár")};
    case 4:
        return {QStringLiteral("Fők. sz."), QStringLiteral("Anyagkód"), QStringLiteral("Anyagnév"),
                QStringLiteral("Össz. menny."), QStringLiteral("Raktárkészlet"), QStringLiteral("Mért. egys.")};
    default: return {};
    }
}

// ---------------------------------------------------------------- the context

KiszabatTables KiszabatTables::Ration(int storeRoom)
{
    // The room's three work tables in etlap, lines, totals order: the menu view, the detail lines
    // and the per-material totals.
    return {db::RoomTable(storeRoom, QStringLiteral("TmpEtlap.db")), db::RoomTable(storeRoom, QStringLiteral("TmpKiszabat.db")),
            db::RoomTable(storeRoom, QStringLiteral("TmpKiszabat_2.db"))};
}

// Without given tables, setContext takes the tables of whatever store room the context names.
Kiszabat::Kiszabat(db::Database& db, KiszabatContext context) : m_db(db)
{
    setContext(context);
}

// Given tables are kept through every later setContext; forras decides whether prices and stock
// come from the book stock (Leltar.db) or from Anyag.DB.
Kiszabat::Kiszabat(db::Database& db, KiszabatContext context, KiszabatTables tables, KeszletForras forras)
    : m_db(db), m_tables(std::move(tables)), m_ownTables(true), m_forras(forras)
{
    setContext(context);
}

void Kiszabat::setContext(const KiszabatContext& context)
{
    // A new context invalidates the detail lines, so views 3 and 4 recompute them on their next
    // call.
    m_ctx = context;
    m_linesReady = false;
    if (!m_ownTables)
        m_tables = KiszabatTables::Ration(m_ctx.aktivRaktar);
    // A store room's file cannot be attached inside a transaction: attach it now.
    if (!m_db.inTransaction()) {
        // Inside a transaction this step is skipped and m_writeFiles keeps the value from the
        // previous context.
        m_db.resolve(tableName(QStringLiteral("Anyag.DB")));
        m_writeFiles = m_db.writeFiles(m_tables.lines);
    }
}

QString Kiszabat::tableName(const QString& file) const
{
    // Unquoted room table name, for Table objects and schema calls; t() gives the quoted form for
    // SQL text.
    return db::RoomTable(m_ctx.aktivRaktar, file);
}

QString Kiszabat::t(const char* file) const
{
    return db::QuotedRoomTable(m_ctx.aktivRaktar, file);
}

QString Kiszabat::qEtlap() const
{
    return Quoted(m_tables.etlap);
}

QString Kiszabat::qLines() const
{
    return Quoted(m_tables.lines);
}

QString Kiszabat::qTotals() const
{
    return Quoted(m_tables.totals);
}

// Adds one bound parameter per meal code and returns their names for an IN list: codes {"R", "E"}
// give ":etk0, :etk1" with params :etk0=R, :etk1=E.
QString Kiszabat::etkKodList(db::Params& params) const
{
    // IN (NULL) matches no row, so an empty meal choice selects nothing instead of producing
    // invalid SQL.
    if (m_ctx.etkKodok.isEmpty())
        return QStringLiteral("NULL");  // no meal chosen: no row belongs
    QStringList names;
    for (int i = 0; i < m_ctx.etkKodok.size(); ++i) {
        const QString name = QStringLiteral(":etk%1").arg(i);
        names << name;
        params.emplace_back(name, m_ctx.etkKodok[i]);
    }
    return names.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------- book stock and menu

stock::LeltarResult Kiszabat::LoadLeltar()
{
    // Book stock at the plan's start date, for the active room and work year.
    stock::LeltarParams p;
    p.datum = m_ctx.kiszabatDatum;
    p.munkaEv = m_ctx.munkaEv;
    p.storeRoom = m_ctx.aktivRaktar;
    return stock::CalcLeltar(m_db, p, true);
}

int Kiszabat::BuildTmpEtlap()
{
    // The menu's own builder: the day, the chosen meals only, FokSzam and NyilvSzam
    // written, Tip and Enorma left empty.
    menu::TmpEtlapOptions o;
    // The range runs from kiszabatDatum to vegDatum and keeps only the context's meals; returns
    // the builder's row count.
    o.storeRoom = m_ctx.aktivRaktar;
    o.from = m_ctx.kiszabatDatum;
    o.to = m_ctx.vegDatum;
    o.etkKod = m_ctx.etkKodok;
    o.mealsChosen = true;
    o.fokSzam = true;
    o.nyilvSzam = true;
    o.tipEnorma = false;
    o.table = m_tables.etlap;
    return menu::BuildTmpEtlap(m_db, o);
}

// ---------------------------------------------------------------- detail lines

int Kiszabat::CalcKiszabat()
{
    // All of this runs in one transaction on the work tables: either the lines are fully rebuilt
    // or the previous ones stay.
    Transaction tx(m_db, m_writeFiles);
    // Before anything is deleted: throws TablesTaken when another workstation has taken the held
    // tables.
    CheckHeld();
    // The store room's menu view anew, in the lines' own transaction: the daily menu screen
    // of any workstation refills that table for the day it shows. Given tables are their
    // caller's, filled by it.
    if (!m_ownTables)
        BuildTmpEtlap();
    // The lines are always rebuilt from scratch, never patched.
    m_db.exec(QStringLiteral("DELETE FROM %1").arg(qLines()));
    // Only headcount rows not yet issued join, and only meals with an Etkezesek row; menu rows
    // with no such headcount produce no line.
    const QString joins = QStringLiteral("JOIN %1 l ON l.Datum = t.Datum AND l.Etkezesek = t.EtkKod AND %2 "
                                         "JOIN %3 k ON k.EtkTip = t.EtkKod ")
                              .arg(t("Letszam.DB"), QLatin1String(kOpenHeadcount), t("Etkezesek.DB"));
    // The price: the book stock's (a material it lacks has none), or the registered one.
    const auto price = [this](const char* fok, const char* nyilv) {
        // The book stock joins LEFT, so a material missing from it gets NyilvAr 0; Anyag.DB joins
        // inner, so a material not registered there gives no line at all.
        if (m_forras == KeszletForras::Leltar)
            return QStringLiteral("LEFT JOIN %1 le ON le.FokSzam = %2 AND le.NyilvSzam = %3 ")
                .arg(t("Leltar.db"), QLatin1String(fok), QLatin1String(nyilv));
        return QStringLiteral("JOIN %1 le ON le.FokonyviSzam = %2 AND le.NyilvSzam = %3 ")
            .arg(t("Anyag.DB"), QLatin1String(fok), QLatin1String(nyilv));
    };
    // One statement per pass, computed by SQLite: a month's plan has a hundred thousand
    // lines. `menny` is the line's quantity; money is rounded half to even at 4 decimals.
    const auto insert = [&](const QString& fokNyilv, const QString& menny, const QString& from) {
        // Returns the inserted row count. Norma_etk is the meal norm times headcount and Anyagar
        // is quantity times NyilvAr. Example: 0.2 per person, 50 people and price 300 give
        // Mennyiseg 10 and Anyagar 3000.
        return m_db.exec(
            QStringLiteral("INSERT INTO %1 (FokSzam, NyilvSzam, Mennyiseg, Mertekegyseg, Megnevezes, Datum, EtkKod, "
                           "EtkTip, Letszam, Norma_fo, Norma_etk, NyilvAr, Anyagar) "
                           "SELECT %2, %3, t.Mertekegyseg, t.Megnevezes, t.Datum, t.EtkKod, t.EtkTip, "
                           "COALESCE(l.Letszam, 0), HALF_EVEN(COALESCE(k.Norma, 0), 4), "
                           "HALF_EVEN(COALESCE(k.Norma, 0) * COALESCE(l.Letszam, 0), 4), "
                           "HALF_EVEN(COALESCE(le.NyilvAr, 0), 4), HALF_EVEN((%3) * COALESCE(le.NyilvAr, 0), 4) %4")
                .arg(qLines(), fokNyilv, menny, from));
    };
    // Materials listed in the menu.
    int lines = insert(QStringLiteral("t.FokSzam, t.NyilvSzam"),
                       QStringLiteral("COALESCE(t.Mennyiseg, 0) * COALESCE(l.Letszam, 0)"),
                       QStringLiteral("FROM %1 t %2%3WHERE t.FokSzam <> '1000' ORDER BY t.EtlapAzon")
                           .arg(qEtlap(), joins, price("t.FokSzam", "t.NyilvSzam")));
    // Dishes through their recipes (per 100 portions); an ingredient listed twice gives two lines.
    lines += insert(QStringLiteral("r.FokSzla, r.NyilvSzam"),
                    QStringLiteral("COALESCE(r.Mennyiseg, 0) / 100 * COALESCE(l.Letszam, 0) * COALESCE(t.Mennyiseg, 0)"),
                    QStringLiteral("FROM %1 t %2JOIN %3 f ON f.EtelKod = t.NyilvSzam JOIN %4 r ON r.EtelKod = f.EtelKod "
                                   "%5WHERE t.FokSzam = '1000' ORDER BY t.EtlapAzon, r.ReceptAzon")
                        .arg(qEtlap(), joins, t("ReceptFej.DB"), t("Recept.DB"), price("r.FokSzla", "r.NyilvSzam")));
    tx.commit();
    // Set only after the commit, so a failed rebuild leaves the flag false and the next view
    // recomputes.
    m_linesReady = true;
    return lines;
}

// ---------------------------------------------------------------- views 1 and 2

namespace {

QString Nezet1Sql(const QString& tmpEtlap, const QString& letszam, bool withDate)
{
    // The optional date column comes first, so every later column shifts by one when withDate is
    // set.
    return QStringLiteral("SELECT %4t.EtkKod, t.EtkTip, t.Megnevezes, t.Mennyiseg, l.Letszam, "
                          "t.Mennyiseg * l.Letszam AS Osszes, t.Mertekegyseg FROM %1 t "
                          "JOIN %2 l ON l.Datum = t.Datum AND l.Etkezesek = t.EtkKod AND %3 "
                          "ORDER BY %4t.EtkKod, t.EtlapAzon")
        .arg(tmpEtlap, letszam, QLatin1String(kOpenHeadcount), withDate ? QStringLiteral("t.Datum, ") : QString());
}

QString Nezet2Sql(const QString& tmpEtlap, const QString& letszam)
{
    // One row per dish or material: headcounts and quantities summed over all days and meals.
    return QStringLiteral("SELECT t.Megnevezes, SUM(l.Letszam) AS Letsz, SUM(t.Mennyiseg * l.Letszam) AS Osszes, "
                          "t.Mertekegyseg FROM %1 t "
                          "JOIN %2 l ON l.Datum = t.Datum AND l.Etkezesek = t.EtkKod AND %3 "
                          "GROUP BY t.FokSzam, t.NyilvSzam, t.Megnevezes, t.Mertekegyseg "
                          "ORDER BY t.FokSzam, t.NyilvSzam, t.Megnevezes, t.Mertekegyseg")
        .arg(tmpEtlap, letszam, QLatin1String(kOpenHeadcount));
}

std::unique_ptr<db::DataSet> OpenQuery(db::Database& db, const QString& sql)
{
    // The returned dataset is opened and already positioned on its first row.
    auto q = std::make_unique<db::Query>(db, sql);
    q->Open();
    q->First();
    return q;
}

}  // namespace

std::unique_ptr<db::DataSet> Kiszabat::Nezet1DataSet(bool withDate)
{
    return OpenQuery(m_db, Nezet1Sql(qEtlap(), t("Letszam.DB"), withDate));
}

std::unique_ptr<db::DataSet> Kiszabat::Nezet2DataSet()
{
    return OpenQuery(m_db, Nezet2Sql(qEtlap(), t("Letszam.DB")));
}

std::vector<Nezet1Row> Kiszabat::ShowNezet1(bool withDate)
{
    std::vector<Nezet1Row> rows;
    Statement st(m_db, Nezet1Sql(qEtlap(), t("Letszam.DB"), withDate));
    // Column offset: 1 when the date column leads the row, else 0.
    const int c = withDate ? 1 : 0;
    while (st.step())
        rows.push_back({withDate ? st.value(0).toDate() : QDate(), st.value(c).toString(), st.value(c + 1).toString(),
                        st.value(c + 2).toString(), st.real(c + 3), st.int64(c + 4), st.real(c + 5),
                        st.value(c + 6).toString()});
    return rows;
}

std::vector<Nezet2Row> Kiszabat::ShowNezet2()
{
    std::vector<Nezet2Row> rows;
    Statement st(m_db, Nezet2Sql(qEtlap(), t("Letszam.DB")));
    while (st.step())
        rows.push_back({st.value(0).toString(), st.int64(1), st.real(2), st.value(3).toString()});
    return rows;
}

// ---------------------------------------------------------------- view 3

Nezet3Result Kiszabat::ShowNezet3()
{
    // The lines are built on demand when this context has none yet.
    if (!m_linesReady)
        CalcKiszabat();
    struct Row {
        // In select order; index 11 is a second copy of a.NyilvSzam, later replaced by the group
        // marker.
        QVariantList values;  // the 13 columns
    };
    std::vector<Row> rows;
    {
        // Inner joins drop lines whose material or unit of measure is missing. All rows are read
        // and the statement is closed before the write transaction opens.
        Statement st(m_db, QStringLiteral("SELECT l.EtkKod, l.EtkTip, l.Letszam, l.Megnevezes, a.FokonyviSzam, "
                                          "a.NyilvSzam, a.Megnevezes, l.Mennyiseg, m.MertKod, l.Anyagar, a.Kerekites, "
                                          "a.NyilvSzam, l.Azon FROM %1 l "
                                          "JOIN %2 a ON a.FokonyviSzam = l.FokSzam AND a.NyilvSzam = l.NyilvSzam "
                                          "JOIN %3 m ON m.MertKod = a.Mertekegyseg "
                                          "ORDER BY l.EtkKod, l.Megnevezes COLLATE HU, a.Megnevezes COLLATE HU, l.Azon")
                               .arg(qLines(), t("Anyag.DB"), t("Mertegys.DB")));
        while (st.step()) {
            Row r;
            for (int c = 0; c < 13; ++c)
                r.values << st.value(c);
            rows.push_back(std::move(r));
        }
    }
    const QString table = tableName(QStringLiteral("TmpKiszabat4.db"));
    // The table is re-created from its schema definition, so no rows or structure from an earlier
    // run remain.
    const db::TableDef* def = db::schema::FindTable(QStringLiteral("TmpKiszabat4.db"));
    Transaction tx(m_db, m_db.writeFiles(table));
    CheckHeld();
    // Always re-created, also for a day without lines: the view then shows it empty.
    m_db.recreateTable(table, def->fields);
    Statement ins(m_db, QStringLiteral("INSERT INTO %1 (EtkKod, EtkTip, Letszam, Megnevezes, FokonyviSzam, NyilvSzam, "
                                       "Megnevezes_1, Mennyiseg, Megnevezes_2, Anyagar, Kerekites, Print, Azon) VALUES "
                                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(Quoted(table)));
    // Alternates between "0000" and "0001" whenever the meal code or dish name changes from the
    // previous row. Example: (A, soup), (A, soup), (A, stew) get 0000, 0000, 0001.
    QString marker = QStringLiteral("0000");
    for (size_t i = 0; i < rows.size(); ++i) {
        QVariantList& v = rows[i].values;
        if (i > 0) {
            const QVariantList& prev = rows[i - 1].values;
            if (v[0].toString() != prev[0].toString() || v[3].toString() != prev[3].toString())
                marker = marker == QLatin1String("0000") ? QStringLiteral("0001") : QStringLiteral("0000");
        }
        // The quantity is rounded by the material's own Kerekites setting, in the plan's rounding
        // mode.
        v[7] = RoundKerekites(v[7].toDouble(), v[10].toInt(), KerekitesMode::Kiszabat);
        v[11] = marker;
        for (int c = 0; c < 13; ++c)
            ins.bind(c + 1, v[c]);
        ins.exec();
        ins.reset();
    }
    tx.commit();
    return {int(rows.size())};
}

std::unique_ptr<db::DataSet> Kiszabat::Nezet3DataSet()
{
    // Opens the table that the last ShowNezet3 re-created.
    auto table = std::make_unique<db::Table>(m_db, tableName(QStringLiteral("TmpKiszabat4.db")));
    table->Open();
    table->First();
    return table;
}

// ---------------------------------------------------------------- view 4

int Kiszabat::CalcTotals(KerekitesMode mode)
{
    int totals = 0;
    Transaction tx(m_db, m_writeFiles);
    CheckHeld();
    m_db.exec(QStringLiteral("DELETE FROM %1").arg(qTotals()));
    Statement ins(m_db, QStringLiteral("INSERT INTO %1 (FokSzam, NyilvSzam, Megnevezes, Mennyiseg, "
                                       "KeszletMennyiseg, Mertekegyseg) VALUES (:f, :n, :m, :q, :k, :me)")
                            .arg(qTotals()));
    // This text also carries the FROM clause, so it must sit right before the JOINs below. The
    // book stock joins LEFT and a missing row counts as 0; otherwise the stock is Anyag.DB's, read
    // through alias a.
    const QString stock = m_forras == KeszletForras::Leltar
                              ? QStringLiteral("COALESCE(le.KeszletMenny, 0) FROM %1 l LEFT JOIN %2 le ON le.FokSzam = "
                                               "l.FokSzam AND le.NyilvSzam = l.NyilvSzam ")
                                    .arg(qLines(), t("Leltar.db"))
                              : QStringLiteral("COALESCE(a.KeszletMennyiseg, 0) FROM %1 l ").arg(qLines());
    // One total per material: the sum of its line quantities.
    Statement st(m_db, QStringLiteral("SELECT l.FokSzam, l.NyilvSzam, a.Megnevezes, SUM(l.Mennyiseg), a.Kerekites, "
                                      "m.MertKod, %1"
                                      "JOIN %2 a ON a.FokonyviSzam = l.FokSzam AND a.NyilvSzam = l.NyilvSzam "
                                      "JOIN %3 m ON m.MertKod = a.Mertekegyseg "
                                      "GROUP BY l.FokSzam, l.NyilvSzam")
                           .arg(stock, t("Anyag.DB"), t("Mertegys.DB")));
    while (st.step()) {
        // The sum is rounded per material with the caller's mode; RedistributeLines later spreads
        // any difference back onto the lines.
        const double total = RoundKerekites(st.real(3), int(st.int64(4)), mode);
        ins.bind(QStringLiteral(":f"), st.value(0)).bind(QStringLiteral(":n"), st.value(1));
        ins.bind(QStringLiteral(":m"), st.value(2)).bind(QStringLiteral(":q"), total);
        ins.bind(QStringLiteral(":k"), st.real(6)).bind(QStringLiteral(":me"), st.value(5));
        ins.exec();
        ins.reset();
        ++totals;
    }
    st.reset();
    tx.commit();
    return totals;
}

Nezet4Result Kiszabat::ShowNezet4()
{
    if (!m_linesReady)
        CalcKiszabat();
    Nezet4Result res;
    Transaction tx(m_db, m_writeFiles);
    // The order matters: totals must exist before redistribution, and CalcNorma sums Anyagar only
    // after redistribution has rewritten it for the rounded quantities. All four steps run inside
    // the transaction opened here.
    res.totals = CalcTotals(KerekitesMode::Kiszabat);
    res.redistribute = RedistributeKiszabat();
    res.norma = CalcNorma();
    res.shortage = CheckShortage();
    tx.commit();
    return res;
}

std::unique_ptr<db::DataSet> Kiszabat::Nezet4DataSet()
{
    auto table = std::make_unique<db::Table>(m_db, m_tables.totals);
    // Rows come in the order of the OrderMegnevezes index.
    table->SetIndexName(QStringLiteral("OrderMegnevezes"));
    table->Open();
    table->First();
    return table;
}

RedistributeResult Kiszabat::RedistributeKiszabat()
{
    Transaction tx(m_db, m_writeFiles);
    CheckHeld();
    // The shared spreading step, run on this plan's own lines and totals.
    RedistributeResult res = RedistributeLines(m_db, m_tables.lines, m_tables.totals);
    tx.commit();
    return res;
}

RedistributeResult RedistributeLines(db::Database& db, const QString& linesTable, const QString& totalsTable)
{
    struct Line {
        qint64 rowid;
        double mennyiseg, nyilvAr;
    };
    RedistributeResult res;
    Transaction tx(db, db.writeFiles(linesTable));
    // The lines grouped by material, each group in table order.
    QHash<QString, std::vector<Line>> groups;
    {
        // The key joins FokSzam and NyilvSzam with a \x1f separator, so "12"+"3" and "1"+"23" stay
        // different groups.
        Statement st(db, QStringLiteral("SELECT rowid, FokSzam, NyilvSzam, Mennyiseg, NyilvAr FROM %1 ORDER BY rowid")
                             .arg(Quoted(linesTable)));
        while (st.step())
            groups[st.value(1).toString() + u'\x1f' + st.value(2).toString()].push_back(
                {st.int64(0), st.real(3), st.real(4)});
    }
    Statement upd(db, QStringLiteral("UPDATE %1 SET Mennyiseg = :m, Anyagar = :a WHERE rowid = :id").arg(Quoted(linesTable)));
    Statement st(db, QStringLiteral("SELECT FokSzam, NyilvSzam, Mennyiseg FROM %1 ORDER BY FokSzam, NyilvSzam")
                         .arg(Quoted(totalsTable)));
    while (st.step()) {
        const QString fok = st.value(0).toString(), nyilv = st.value(1).toString();
        const double total = st.real(2);
        auto it = groups.find(fok + u'\x1f' + nyilv);
        // A total without lines produces a warning notice and changes nothing.
        if (it == groups.end() || it->empty()) {
            res.notices.push_back({QStringLiteral("Figyelmeztetés"), 1,
                                   QStringLiteral("Figyelem! Anyag nem található a táblában: Kiszabat.db\r")
                                       + QStringLiteral("FokSzam = '%1' AND NyilvSzam = '%2'").arg(fok, nyilv)});
            continue;
        }
        std::vector<Line>& lines = *it;
        double sum = 0;
        for (const Line& l : lines)
            sum += l.mennyiseg;
        // An exact match needs no update; the comparison is on raw doubles.
        if (total == sum)
            continue;
        const double n = double(lines.size());
        for (Line& l : lines) {
            // A single line takes the total. Several lines are scaled by total / sum: 1.2 and 1.8
            // (sum 3) with total 4 become 1.6 and 2.4. Lines summing to 0 each get total / n
            // added: two zero lines and total 3 get 1.5 each.
            if (lines.size() == 1)
                l.mennyiseg = total;
            else if (sum != 0)
                l.mennyiseg = l.mennyiseg + l.mennyiseg * (total - sum) / sum;
            else
                l.mennyiseg = l.mennyiseg + total * (1 / n);
            // Anyagar is recomputed from the new quantity at the line's NyilvAr, with the same
            // 4-decimal rounding as the SQL.
            upd.bind(QStringLiteral(":m"), l.mennyiseg).bind(QStringLiteral(":a"), Money4(l.mennyiseg * l.nyilvAr));
            upd.bind(QStringLiteral(":id"), l.rowid);
            upd.exec();
            upd.reset();
            // Counts each rewritten line, not each material.
            ++res.linesChanged;
        }
    }
    st.reset();
    tx.commit();
    return res;
}

std::vector<NyitottEtkezes> NyitottEtkezesek(db::Database& db, int storeRoom, const QDate& datum,
                                             const QDate& vegDatum)
{
    const auto table = [storeRoom](const char* file) { return db::QuotedRoomTable(storeRoom, file); };
    std::vector<NyitottEtkezes> out;
    // With an end date the meals are ordered by code, otherwise by name (Hungarian collation) and
    // then code.
    const QString order = vegDatum.isValid() ? QStringLiteral("k.EtkTip") : QStringLiteral("k.Megnevezes COLLATE HU, k.EtkTip");
    Statement st(db, QStringLiteral("SELECT k.EtkTip, k.Megnevezes FROM %1 l JOIN %2 k ON k.EtkTip = l.Etkezesek "
                                    "WHERE l.Datum BETWEEN :d AND :v AND %3 GROUP BY k.Megnevezes, k.EtkTip "
                                    "ORDER BY %4")
                         .arg(table("Letszam.DB"), table("Etkezesek.DB"), QLatin1String(kOpenHeadcount), order));
    // An invalid end date turns the range into the single day datum.
    st.bind(QStringLiteral(":d"), datum).bind(QStringLiteral(":v"), vegDatum.isValid() ? vegDatum : datum);
    while (st.step())
        out.push_back({st.value(0).toString(), st.value(1).toString()});
    return out;
}

QString NincsTervezhetoEtkezes(db::Database& db, int storeRoom, const QDate& datum, const QDate& vegDatum)
{
    // The first case: the range runs backwards.
    if (vegDatum < datum)
        return QStringLiteral("Nincs mit tervezni: a végdátum (%1) korábbi a kezdődátumnál (%2).")
            .arg(hu::DateToStr(vegDatum), hu::DateToStr(datum));
    const QString range = datum == vegDatum ? QStringLiteral("%1 napján").arg(hu::DateToStr(datum))
                                            : QStringLiteral("%1 és %2 között").arg(hu::DateToStr(datum),
                                                                                    hu::DateToStr(vegDatum));
    // Headcounts are checked here without the issued filter: having some means all were already
    // issued, having none means none were entered.
    const bool anyHeadcount =
        db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 l JOIN %2 k ON k.EtkTip = l.Etkezesek "
                                 "WHERE l.Datum BETWEEN :d AND :v)")
                      .arg(db::QuotedRoomTable(storeRoom, "Letszam.DB"), db::QuotedRoomTable(storeRoom, "Etkezesek.DB")),
                  {{QStringLiteral(":d"), datum}, {QStringLiteral(":v"), vegDatum}})
            .toBool();
    if (anyHeadcount)
        return QStringLiteral("Nincs mit tervezni: %1 minden létszámára kiadták már a kiszabatot.\r"
                              "A tervezés a még ki nem adott létszámokkal számol.")
            .arg(range);
    return QStringLiteral("Nincs mit tervezni: %1 nincs megadva létszám.\r"
                          "A tervezéshez előbb a napi létszámot kell felvinni.")
        .arg(range);
}

Norma Kiszabat::CalcNorma()
{
    Norma n;
    {
        // Each meal's norm once.
        Statement st(m_db, QStringLiteral("SELECT Norma_etk FROM %1 GROUP BY Datum, EtkKod, Norma_etk")
                               .arg(qLines()));
        while (st.step())
            n.normaKeret += Money::fromDouble(st.real(0));
    }
    {
        // The real value is the sum of every line's Anyagar; with 12000 and 5000 against a 20000
        // norm, megtakaritas is 3000.
        Statement st(m_db, QStringLiteral("SELECT Anyagar FROM %1").arg(qLines()));
        while (st.step())
            n.valosErtek += Money::fromDouble(st.real(0));
    }
    n.megtakaritas = n.normaKeret - n.valosErtek;
    return n;
}

int Kiszabat::RefreshKeszlet()
{
    Transaction tx(m_db, m_writeFiles);
    CheckHeld();
    struct Total {
        qint64 rowid;
        QString fok, nyilv;
    };
    // Rowids are read first, so no select is still open while the updates run.
    std::vector<Total> totals;
    {
        Statement st(m_db, QStringLiteral("SELECT rowid, FokSzam, NyilvSzam FROM %1").arg(qTotals()));
        while (st.step())
            totals.push_back({st.int64(0), st.value(1).toString(), st.value(2).toString()});
    }
    Statement get(m_db, QStringLiteral("SELECT KeszletMenny FROM %1 WHERE FokSzam = :f AND NyilvSzam = :n")
                            .arg(t("Leltar.db")));
    Statement upd(m_db, QStringLiteral("UPDATE %1 SET KeszletMennyiseg = :k WHERE rowid = :id").arg(qTotals()));
    for (const Total& tot : totals) {
        get.bind(QStringLiteral(":f"), tot.fok).bind(QStringLiteral(":n"), tot.nyilv);
        // A material absent from Leltar.db gets stock 0.
        const double k = get.step() ? get.real(0) : 0.0;
        get.reset();
        upd.bind(QStringLiteral(":k"), k).bind(QStringLiteral(":id"), tot.rowid);
        upd.exec();
        upd.reset();
    }
    tx.commit();
    return int(totals.size());
}

// Stock 5 with quantity 5 is no shortage; an empty stock counts as 0.
bool Kiszabat::CheckShortage()
{
    // Equal stock is enough.
    return m_db
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE COALESCE(KeszletMennyiseg, 0) < Mennyiseg LIMIT 1")
                    .arg(qTotals()))
        .isValid();
}

// A taking of the tables in one transaction with what it writes. The screen is marked
// open under the new taking before it commits, so that no workstation reads the new
// record with the screen unmarked, and under it alone once it has; a taking that does
// not commit leaves the screen holding, and marked under, what it held before.
class Kiszabat::Taking {
public:
    // The previously held version is saved first; the transaction opens with the Taking and covers
    // every write until commit.
    explicit Taking(Kiszabat& k) : m_k(k), m_before(k.m_held), m_tx(k.m_db, k.m_writeFiles) {}
    // A Taking that did not commit restores the previous holding and narrows the marker back to
    // it.
    ~Taking()
    {
        if (m_done)
            return;
        m_k.m_held = m_before;
        if (m_k.m_jel)
            m_k.m_jel->keepOnly(m_before);
    }
    Taking(const Taking&) = delete;
    Taking& operator=(const Taking&) = delete;
    // The marker drops the old version only after the commit, so there is never a moment when the
    // screen is unmarked.
    void commit()
    {
        m_tx.commit();
        m_done = true;
        if (m_k.m_jel)
            m_k.m_jel->keepOnly(m_k.m_held);
    }

private:
    Kiszabat& m_k;
    const std::optional<qint64> m_before;
    Transaction m_tx;
    bool m_done = false;
};

void Kiszabat::held(qint64 valtozat)
{
    // The marker object is created on the first taking; take marks the screen open under the new
    // version as well.
    m_held = valtozat;
    if (!m_jel)
        m_jel = std::make_unique<KiszabatJel>(m_db, m_ctx.aktivRaktar);
    m_jel->take(valtozat);
}

void Kiszabat::TakeWorkTables(const std::optional<KiszabatNap>& nap)
{
    // Given tables belong to their caller and are never taken.
    if (!m_ownTables)
        held(TakeKiszabat(m_db, m_ctx.aktivRaktar, m_ctx.loginUser, nap).valtozat);
}

KiszabatNap Kiszabat::Resume(qint64 valtozat)
{
    // The upgrade runs before the taking's transaction opens.
    UpgradeKiszabatGazda(m_db, m_ctx.aktivRaktar);
    Taking taking(*this);
    const KiszabatGazda g = ResumeKiszabat(m_db, m_ctx.aktivRaktar, m_ctx.loginUser, valtozat);
    held(g.valtozat);
    taking.commit();
    // After the commit the context switches to the resumed day and its meals.
    m_ctx.kiszabatDatum = g.nap->datum;
    m_ctx.etkKodok = g.nap->etkKodok;
    return *g.nap;
}

int Kiszabat::StartNew()
{
    UpgradeKiszabatGazda(m_db, m_ctx.aktivRaktar);
    Taking taking(*this);
    // Takes the tables for the current day and meals, and builds the menu view in the same
    // transaction.
    TakeWorkTables(KiszabatNap{m_ctx.kiszabatDatum, m_ctx.etkKodok});
    const int rows = BuildTmpEtlap();
    taking.commit();
    return rows;
}

void Kiszabat::DropStarted()
{
    UpgradeKiszabatGazda(m_db, m_ctx.aktivRaktar);
    Taking taking(*this);
    TakeWorkTables(std::nullopt);
    // Emptying the totals makes HasStartedKiszabat report false.
    m_db.exec(QStringLiteral("DELETE FROM %1").arg(qTotals()));
    taking.commit();
}

QString Kiszabat::heldUnseen() const
{
    // The marker's error text; empty when nothing was ever held.
    return m_jel ? m_jel->error() : QString();
}

void Kiszabat::CheckHeld()
{
    // Nothing is checked while nothing is held.
    if (!m_held)
        return;
    if (const QString refusal = KiszabatElveve(m_db, m_ctx.aktivRaktar, *m_held); !refusal.isEmpty())
        throw TablesTaken(refusal);
}

bool Kiszabat::HasStartedKiszabat()
{
    // A plan counts as started when the totals table has any row.
    return m_db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(qTotals())).isValid();
}

}  // namespace gabrolix::ration
