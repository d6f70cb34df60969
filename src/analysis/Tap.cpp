/*
 * Builds and runs the two nutrient analyses over the ration lines. LinesFrom writes the shared
 * FROM/WHERE clause, and TapReszlSql and TapCsopSql put their select lists in front of it. The Run
 * functions first read their statement. Then, in one transaction, they empty and refill the
 * private work tables and refresh their datasets after the commit. RunTapReszl writes through
 * ReszlWriter a row per material, then a total, an average and a separator row. RunTapCsop loads
 * the age group's NormRow and refuses missing norm columns. It then writes group rows and nutrient
 * rows through WriteCompareRows, each with its Elteres deviation.
 */
#include "analysis/Tap.h"

#include "base/Money.h"
#include "base/Rounding.h"
#include "db/PrivateTable.h"
#include "db/RoomTable.h"

#include <QHash>
#include <array>

namespace gabrolix::analysis {

namespace {

// Kilojoules per kilocalorie: the energy sums are divided by it to give kcal, e.g. 41840 kJ gives
// 10000 kcal.
constexpr double kKcal = 4.184;

// The ration lines of the source, joined to their materials and, where the lines
// count only with a headcount row, to Letszam.DB; with the meal condition and, for
// the issued lines, the period and the movement types. Lines are k, materials a.
Stmt LinesFrom(const TapParams& p, bool headcountRow, const QString& extraJoin = {})
{
    // For issued lines the Letszam join is always made, because the WHERE clause filters on
    // l.Mozgnem. For planned lines it is made only on request, and then it keeps only the lines
    // that have a headcount row for their date and meal.
    const bool issued = p.source == RationSource::Issued;
    const Stmt etk = BuildEtkFeltetel(QStringLiteral("k.EtkKod"), p.etkKodok);
    Stmt s;
    s.sql = QStringLiteral("FROM %1 k JOIN %2 a ON a.FokonyviSzam = k.FokSzam AND a.NyilvSzam = k.NyilvSzam ")
                .arg(db::QuotedRoomTable(p.storeRoom, issued ? "Kiszabat.db" : "TmpKiszabat.db"),
                     db::QuotedRoomTable(p.storeRoom, "Anyag.DB"));
    if (issued || headcountRow)
        s.sql += QStringLiteral("JOIN %1 l ON l.Datum = k.Datum AND l.Etkezesek = k.EtkKod ")
                     .arg(db::QuotedRoomTable(p.storeRoom, "Letszam.DB"));
    // extraJoin must be a whole JOIN clause ending in a space. The meal condition opens the WHERE
    // clause, so callers can extend it by appending " AND ...", as TapCsopNoGroup does.
    s.sql += extraJoin + QStringLiteral("WHERE ") + etk.sql;
    if (issued) {
        s.sql += QStringLiteral(" AND k.Datum BETWEEN :datumtol AND :datumig AND l.Mozgnem BETWEEN :mozgnemtol AND :mozgnemig");
        s.params = {{QStringLiteral(":datumtol"), p.period.tol},
                    {QStringLiteral(":datumig"), p.period.ig},
                    {QStringLiteral(":mozgnemtol"), p.mozgnem.tol},
                    {QStringLiteral(":mozgnemig"), p.mozgnem.ig}};
    }
    // The meal condition's parameters go into the same list as the period and movement-type ones,
    // so one bindAll covers the statement.
    AppendParams(s.params, etk.params);
    return s;
}

// Σ (nutrient of the material × quantity of the line); a blank nutrient counts 0.
QString NutrientSum(const QString& expr)
{
    // The parentheses keep a compound expression whole: with animal protein counted,
    // "IFNULL(a.Feherje, 0) + IFNULL(a.AllatiFeh, 0)" is multiplied as one term.
    return QStringLiteral("SUM((%1) * k.Mennyiseg)").arg(expr);
}

QString Field(const char* f)
{
    return QStringLiteral("IFNULL(a.%1, 0)").arg(QLatin1String(f));
}

// Headcount times days: what a total is divided by for one person and day.
double Persons(const TapParams& p)
{
    // Each factor is floored at 1, so a zero or negative input never divides by zero. For example,
    // headcount 30 over 20 days gives 600, and headcount 0 over 5 days gives 5.
    return double(std::max(1, p.letszam)) * double(std::max(1, p.napok));
}

// ---------------------------------------------------------------- materials

// The nutrients of a material row in the work table's order, with their rounding on
// the material, total and average rows. Kaloria follows Energia, from its rounded value.
struct ReszlNutrient {
    const char* field;
    int row, total, average;
};
// The order here is the order of the query's nutrient columns (from index 9) and of the insert's
// nutrient columns. Koleszterin alone keeps three decimals on material and average rows.
constexpr std::array<ReszlNutrient, 13> kReszl{{{"Energia", 2, 2, 2},
                                               {"Feherje", 2, 2, 2},
                                               {"AllatiFeh", 2, 2, 2},
                                               {"Zsir", 2, 2, 2},
                                               {"ZsirTe", 2, 2, 2},
                                               {"Transz", 2, 2, 2},
                                               {"Szenhidrat", 2, 2, 2},
                                               {"Cukor", 2, 2, 2},
                                               {"Hamu", 2, 2, 2},
                                               {"Rost", 2, 2, 2},
                                               {"Koleszterin", 3, 2, 3},
                                               {"Kalcium", 2, 2, 2},
                                               {"So", 2, 2, 2}}};
// Indices of So and Cukor within kReszl. They must move with the array if its order changes.
constexpr int kSo = 12, kCukor = 7;

// A row of the work table. The summary rows set only some fields, and the rest stay invalid
// QVariants when bound.
struct ReszlRow {
    QVariant fokSzam, nyilvSzam, megnevezes, csoport, mennyiseg, mertegys, netto;
    std::array<QVariant, kReszl.size()> nutrients{};
    QVariant hSo, hCukor;
};

class ReszlWriter {
public:
    // Prepares one INSERT with numbered placeholders ?1..?23: seven descriptive columns, Kaloria,
    // the thirteen nutrients, HSo and HCukor. It is reused for every row.
    ReszlWriter(db::Database& db, const db::PrivateTable& tmp)
    {
        QStringList cols{QStringLiteral("FokSzam"),  QStringLiteral("NyilvSzam"), QStringLiteral("Megnevezes"),
                         QStringLiteral("Csoport"),  QStringLiteral("Mennyiseg"), QStringLiteral("Mertegys"),
                         QStringLiteral("Netto"),    QStringLiteral("Kaloria")};
        for (const ReszlNutrient& n : kReszl)
            cols << QLatin1String(n.field);
        cols << QStringLiteral("HSo") << QStringLiteral("HCukor");
        QStringList marks;
        for (qsizetype i = 1; i <= cols.size(); ++i)
            marks << QStringLiteral("?%1").arg(i);
        m_insert = std::make_unique<db::Statement>(
            db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tmp.sql(), cols.join(u','), marks.join(u',')));
    }
    // Binds in exactly the constructor's column order. Kaloria comes from the already rounded
    // energy, so 418.40 kJ gives 100.00 kcal. A summary row gets it from its total-rounded or
    // average-rounded energy.
    void write(const ReszlRow& r)
    {
        db::Statement& st = *m_insert;
        int i = 1;
        for (const QVariant* v : {&r.fokSzam, &r.nyilvSzam, &r.megnevezes, &r.csoport, &r.mennyiseg, &r.mertegys,
                                  &r.netto})
            st.bind(i++, *v);
        // Kalória from the row's energy as stored.
        st.bind(i++, r.nutrients[0].isValid() ? QVariant(RoundHalfEven(r.nutrients[0].toDouble() / kKcal, 2))
                                              : QVariant());
        for (const QVariant& v : r.nutrients)
            st.bind(i++, v);
        st.bind(i++, r.hSo);
        st.bind(i, r.hCukor);
        st.exec();
        // Resetting lets the same prepared statement take the next row.
        st.reset();
    }

private:
    std::unique_ptr<db::Statement> m_insert;
};

// ---------------------------------------------------------------- food groups

// The fourteen nutrient rows: label, unit, the norm columns' stem, the amount's
// column in the query (-1: the energy in kcal), its factor, and the rounding of the
// total (-1: none) and of the daily figure.
struct CsopNutrient {
    const char16_t* label;
    const char* unit;
    const char* norm;
    int column;
    double factor;
    int total, daily;
};
// Query columns after the group code, name and grams.
constexpr int kCsopSums = 13;
// column indexes the thirteen sums in TapCsopSql's order (Energia 0 … Kalcium 12), which differs
// from kReszl's order: So is 7 here but 12 there. The kcal row has no column of its own and
// divides Energia by kKcal.
const std::array<CsopNutrient, 14> kCsop{{{u"Energia KJ:", "[KJ]", "Energia", 0, 1, 1, 1},
                                          {u"Energia Kcal:", "[Kcal]", "Kaloria", -1, 1, 1, 1},
                                          {u"Fehérje:", "[g]", "Feherje", 1, 1, 1, 1},
                                          {u"Áll. Fehérje:", "[g]", "AFeherje", 2, 1, 1, 1},
                                          {u"Zsír:", "[g]", "Zsir", 3, 1, 1, 1},
                                          {u"Telített zsír:", "[g]", "ZsirTe", 4, 1, 1, 1},
                                          {u"Szénhidrát:", "[g]", "Chidrat", 5, 1, 1, 1},
                                          {u"Cukor:", "[g]", "Cukor", 6, 1, 1, 1},
                                          {u"Só:", "[g]", "So", 7, 1, 1, 1},
                                          {u"Hamu:", "[g]", "Hamu", 8, 1, 1, 1},
                                          {u"Rost:", "[g]", "Rost", 9, 1, 1, 1},
                                          {u"Transz szírsav:", "[g]", "Transz", 10, 1, 1, 1},
                                          // Anyag.DB holds grams, the norm milligrams.
                                          {u"Koleszterin:", "[mg]", "Koleszterin", 11, 1000, -1, 2},
                                          {u"Kálcium:", "[g]", "Kalcium", 12, 1, 1, 1}}};

// One age group's row of TapRendelet.DB: its values by column name (a blank is 0)
// and the columns the table has, whether or not the row is there.
class NormRow {
public:
    // Column names come from the statement even when no row matches, so has() reflects the table's
    // columns, and a missing age group reads as all zeros. Keys are upper-cased, so lookups ignore
    // case.
    NormRow(db::Database& db, int storeRoom, const QString& korcsoport)
    {
        db::Statement st(db, QStringLiteral("SELECT * FROM %1 WHERE Megnevezes = :m")
                                 .arg(db::QuotedRoomTable(storeRoom, "TapRendelet.DB")));
        st.bind(QStringLiteral(":m"), korcsoport);
        const bool row = st.step();
        for (int c = 0; c < st.columnCount(); ++c) {
            const QString name = st.columnName(c).toUpper();
            m_values.insert(name, row && !st.isNull(c) ? st.real(c) : 0.0);
        }
    }
    bool has(const QString& column) const { return m_values.contains(column.toUpper()); }
    // A column the table lacks also reads 0. CheckNormColumns rules that out before any value is
    // used.
    double value(const QString& column) const { return m_values.value(column.toUpper()); }

private:
    QHash<QString, double> m_values;
};

struct Group {
    QString kod, nev;
};

// Ordered by Kod, which becomes the row order of the group comparison table.
std::vector<Group> Groups(db::Database& db, int storeRoom)
{
    db::Statement st(db, QStringLiteral("SELECT Kod, Megnevezes FROM %1 ORDER BY Kod")
                             .arg(db::QuotedRoomTable(storeRoom, "Anyagcsoport.DB")));
    std::vector<Group> out;
    while (st.step())
        out.push_back({st.value(0).toString(), st.value(1).toString()});
    return out;
}

// Every norm column the run reads, or the refusal naming those that are missing.
void CheckNormColumns(const NormRow& norm, const std::vector<Group>& groups)
{
    QStringList missing;
    for (const Group& g : groups) {
        QStringList cols;
        for (const QString& c : QStringList{u'E' + g.kod, u'M' + g.kod})
            if (!norm.has(c))
                cols << c;
        if (!cols.isEmpty())
            missing << QStringLiteral("%1 (%2 - %3)").arg(cols.join(QStringLiteral(", ")), g.kod, g.nev);
    }
    for (const CsopNutrient& n : kCsop)
        for (const char* prefix : {"E", "M"})
            if (const QString c = QLatin1String(prefix) + QLatin1String(n.norm); !norm.has(c))
                missing << c;
    if (!missing.isEmpty())
        throw db::DbError(QStringLiteral("A TapRendelet.DB táblából hiányzik a norma oszlopa:\r%1")
                              .arg(missing.join(u'\r')));
}

}  // namespace

// ---------------------------------------------------------------- materials

Stmt TapReszlSql(const TapParams& p)
{
    // Columns 0–8 are the material's data, the quantity sum and the price sum. Columns 9–21 are
    // the nutrient sums in kReszl order, and RunTapReszl reads them from index 9.
    QStringList cols{QStringLiteral("a.FokonyviSzam"), QStringLiteral("a.NyilvSzam"), QStringLiteral("a.Megnevezes"),
                     QStringLiteral("a.Csoport"),      QStringLiteral("a.Mertekegyseg"), QStringLiteral("a.Hso"),
                     QStringLiteral("a.Hcukor"),       QStringLiteral("SUM(k.Mennyiseg)"),
                     QStringLiteral("SUM(k.Anyagar)")};
    for (const ReszlNutrient& n : kReszl)
        cols << NutrientSum(Field(n.field));
    Stmt from = LinesFrom(p, false);
    from.sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + u' ' + from.sql
               + QStringLiteral(" GROUP BY a.FokonyviSzam, a.NyilvSzam ORDER BY a.FokonyviSzam, a.NyilvSzam");
    return from;
}

void RunTapReszl(db::Database& db, const TapParams& p, const QString& napokText, const QString& letszamText,
                 db::PrivateTable& tmp)
{
    db::Transaction tx(db, std::vector<int>{});  // writes only the private table
    // Emptied inside the transaction, so a rerun replaces the previous rows rather than adding to
    // them.
    tmp.Empty();
    ReszlWriter writer(db, tmp);
    std::array<double, kReszl.size()> total{};
    double totalAr = 0, totalHSo = 0, totalHCukor = 0;
    {
        const Stmt s = TapReszlSql(p);
        db::Statement read(db, s.sql);
        read.bindAll(s.params);
        constexpr int first = 9;
        while (read.step()) {
            ReszlRow r;
            r.fokSzam = read.value(0);
            r.nyilvSzam = read.value(1);
            r.megnevezes = read.value(2);
            r.csoport = read.value(3);
            r.mertegys = read.value(4);
            // Quantity is rounded to two places, and the net value is converted through Money
            // before it is stored.
            r.mennyiseg = RoundHalfEven(read.real(7), 2);
            r.netto = Money::fromDouble(read.real(8)).toDouble();
            for (size_t i = 0; i < kReszl.size(); ++i) {
                const double c = read.real(first + int(i));
                r.nutrients[i] = RoundHalfEven(c, kReszl[i].row);
                // Totals add the unrounded sums, so the total row may differ slightly from the sum
                // of the rounded material rows.
                total[i] += c;
            }
            // Salt and sugar count in HSo and HCukor only for materials whose Hso or Hcukor flag
            // is nonzero, otherwise 0. The rounded values are what the totals add up.
            const double hSo = read.int64(5) ? RoundHalfEven(read.real(first + kSo), 2) : 0.0;
            const double hCukor = read.int64(6) ? RoundHalfEven(read.real(first + kCukor), 2) : 0.0;
            r.hSo = hSo;
            r.hCukor = hCukor;
            totalAr += read.real(8);
            totalHSo += hSo;
            totalHCukor += hCukor;
            writer.write(r);
        }
    }
    const double persons = Persons(p);
    ReszlRow sum, avg, sep;
    // Summary keys: the total row is "-"/"-", the average row "-"/"--", and the separator row
    // "--"/"-".
    sum.fokSzam = avg.fokSzam = kTapOsszesKulcs;
    sum.nyilvSzam = kTapOsszesKulcs;
    avg.nyilvSzam = QStringLiteral("--");
    sum.megnevezes = QString(QStringLiteral("ÖSSZESÍTÉS ") + napokText + QStringLiteral(" napra, ") + letszamText
                             + QStringLiteral(" főre:"));
    avg.megnevezes = QStringLiteral("ÖSSZESÍTÉS átlag 1 napra, 1 főre:");
    sum.netto = Money::fromDouble(RoundHalfEven(totalAr, 2)).toDouble();
    // The average is divided by headcount × days. For example, a value of 1500 over 600
    // person-days gives 2.50.
    avg.netto = Money::fromDouble(RoundHalfEven(totalAr / persons, 2)).toDouble();
    for (size_t i = 0; i < kReszl.size(); ++i) {
        // The total and average rows each round with their own places from kReszl.
        sum.nutrients[i] = RoundHalfEven(total[i], kReszl[i].total);
        avg.nutrients[i] = RoundHalfEven(total[i] / persons, kReszl[i].average);
    }
    sum.hSo = RoundHalfEven(totalHSo, 2);
    sum.hCukor = RoundHalfEven(totalHCukor, 2);
    avg.hSo = RoundHalfEven(totalHSo / persons, 2);
    avg.hCukor = RoundHalfEven(totalHCukor / persons, 2);
    sep.fokSzam = QStringLiteral("--");
    sep.nyilvSzam = kTapOsszesKulcs;
    writer.write(sum);
    writer.write(avg);
    writer.write(sep);
    // Refreshing after the commit lets the dataset show the newly written rows.
    tx.commit();
    tmp.dataset().Refresh();
}

// ---------------------------------------------------------------- food groups

double Elteres(double napi, double min, double max)
{
    // Worked example with min 60 and max 80: daily 50 gives -10, daily 90 gives 10, daily 70 gives
    // 0. With max 0, daily 90 gives 0.
    double e = 0;
    if (min > napi)
        e = napi - min;
    if (max > 0 && napi > max)
        e = napi - max;
    return e;
}

namespace {

// A row of the comparison with the norm: the total and daily amounts, the norm's two
// ends, and a column of its table's own (the food group's code, the nutrient's unit).
struct CompareRow {
    QString own, nev;
    double ossz = 0, napi = 0, min = 0, max = 0;
};

// Writes the rows into `table` with the daily amount's deviation from the norm.
void WriteCompareRows(db::Database& db, db::PrivateTable& table, const char* ownColumn,
                      const std::vector<CompareRow>& rows)
{
    // One prepared insert for all rows. The first column's name is ownColumn, so the same writer
    // serves both comparison tables.
    db::Statement insert(db, QStringLiteral("INSERT INTO %1 (%2, Megnevezes, OsszMenny, NapiMenny, EloirasMin, "
                                            "EloirasMax, Elteres) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
                                 .arg(table.sql(), QLatin1String(ownColumn)));
    for (const CompareRow& r : rows) {
        insert.bind(1, r.own).bind(2, r.nev).bind(3, r.ossz).bind(4, r.napi).bind(5, r.min).bind(6, r.max);
        insert.bind(7, Elteres(r.napi, r.min, r.max));
        insert.exec();
        insert.reset();
    }
}

}  // namespace

// Result columns: group code, group name, grams, then the thirteen nutrient sums from index 3.
// That sum order is what kCsop.column counts.
Stmt TapCsopSql(const TapCsopParams& p)
{
    QStringList cols{QStringLiteral("a.Csoport"), QStringLiteral("g.Megnevezes"),
                     // Grams: MenySzorzo is the weight of one unit in 100 g.
                     QStringLiteral("SUM(k.Mennyiseg * (a.MenySzorzo * 100))")};
    for (const char* f : {"Energia", "Feherje", "AllatiFeh", "Zsir", "ZsirTe", "Szenhidrat", "Cukor", "So", "Hamu",
                          "Rost", "Transz", "Koleszterin", "Kalcium"})
        cols << NutrientSum(Field(f));
    // cols[4] is the Feherje sum (after code, name, grams and Energia), replaced here by protein
    // plus animal protein.
    if (p.allatiFeherjevel)
        cols[4] = NutrientSum(Field("Feherje") + QStringLiteral(" + ") + Field("AllatiFeh"));
    // The inner join with Anyagcsoport drops lines whose material has no known group.
    // TapCsopNoGroup lists those materials.
    Stmt from = LinesFrom(p, true,
                          QStringLiteral("JOIN %1 g ON g.Kod = a.Csoport ")
                              .arg(db::QuotedRoomTable(p.storeRoom, "Anyagcsoport.DB")));
    from.sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + u' ' + from.sql
               + QStringLiteral(" GROUP BY a.Csoport, g.Megnevezes");
    return from;
}

void RunTapCsop(db::Database& db, const TapCsopParams& p, db::PrivateTable& tmpCsop, db::PrivateTable& tmpCsop2)
{
    // The norm row is loaded and checked before the transaction, so a missing column aborts with
    // nothing emptied or written.
    const NormRow norm(db, p.storeRoom, p.korcsoport);
    const std::vector<Group> groups = Groups(db, p.storeRoom);
    CheckNormColumns(norm, groups);

    std::vector<CompareRow> rows;
    QHash<QString, size_t> byKod;
    // Every group gets a row up front with zero amounts, so groups without lines still appear,
    // compared against their minimum. byKod maps a code to its row.
    for (const Group& g : groups) {
        byKod.insert(g.kod, rows.size());
        rows.push_back({g.kod, g.nev, 0, 0, norm.value(u'E' + g.kod), norm.value(u'M' + g.kod)});
    }
    std::array<double, kCsopSums> amounts{};
    {
        const Stmt s = TapCsopSql(p);
        db::Statement read(db, s.sql);
        read.bindAll(s.params);
        while (read.step()) {
            const auto it = byKod.constFind(read.value(0).toString());
            if (it != byKod.cend()) {
                CompareRow& r = rows[*it];
                // Total grams are rounded to whole grams, and the daily figure is taken from that.
                // For example, 1234.6 g gives 1235, and over 600 person-days that is 2.1.
                r.ossz = RoundHalfEven(read.real(2), 0);
                // From the stored whole grams.
                r.napi = RoundHalfEven(r.ossz / Persons(p), 1);
            }
            // The nutrient sums are accumulated over every result row, whether or not its code
            // matched a group row.
            for (int i = 0; i < kCsopSums; ++i)
                amounts[size_t(i)] += read.real(3 + i);
        }
    }

    db::Transaction tx(db, std::vector<int>{});  // writes only the private tables
    tmpCsop.Empty();
    tmpCsop2.Empty();
    WriteCompareRows(db, tmpCsop, "Csoport", rows);
    std::vector<CompareRow> nutrients;
    for (const CsopNutrient& n : kCsop) {
        // For example, an energy sum of 41840 kJ gives 10000 on the kcal row. Koleszterin is
        // multiplied by 1000, from grams to the norm's milligrams, and its total is left
        // unrounded.
        const double amount = (n.column < 0 ? amounts[0] / kKcal : amounts[size_t(n.column)]) * n.factor;
        // Here the own column carries the unit, written into TartMert.
        nutrients.push_back({QLatin1String(n.unit), QString::fromUtf16(n.label),
                             n.total < 0 ? amount : RoundHalfEven(amount, n.total),
                             RoundHalfEven(amount / Persons(p), n.daily),
                             norm.value(QStringLiteral("E") + QLatin1String(n.norm)),
                             norm.value(QStringLiteral("M") + QLatin1String(n.norm))});
    }
    WriteCompareRows(db, tmpCsop2, "TartMert", nutrients);
    tx.commit();
    tmpCsop.dataset().Refresh();
    tmpCsop2.dataset().Refresh();
}

// Uses a LEFT JOIN, and appending "AND g.Kod IS NULL" to the WHERE clause keeps only the lines
// whose group code has no Anyagcsoport row. DISTINCT lists each material once.
QStringList TapCsopNoGroup(db::Database& db, const TapCsopParams& p)
{
    Stmt s = LinesFrom(p, true,
                       QStringLiteral("LEFT JOIN %1 g ON g.Kod = a.Csoport ")
                           .arg(db::QuotedRoomTable(p.storeRoom, "Anyagcsoport.DB")));
    s.sql = QStringLiteral("SELECT DISTINCT a.FokonyviSzam, a.NyilvSzam, a.Megnevezes, a.Csoport ") + s.sql
            + QStringLiteral(" AND g.Kod IS NULL ORDER BY a.FokonyviSzam, a.NyilvSzam");
    db::Statement read(db, s.sql);
    read.bindAll(s.params);
    QStringList out;
    while (read.step())
        out << QStringLiteral("%1/%2 %3 (%4)").arg(read.value(0).toString(), read.value(1).toString(),
                                                   read.value(2).toString(), read.value(3).toString());
    return out;
}

QStringList Korcsoportok(db::Database& db, int storeRoom)
{
    // In the order the rows were entered: the shipped ones youngest first.
    db::Statement st(db, QStringLiteral("SELECT Megnevezes FROM %1 ORDER BY rowid")
                             .arg(db::QuotedRoomTable(storeRoom, "TapRendelet.DB")));
    QStringList out;
    while (st.step())
        out << st.value(0).toString();
    return out;
}

}  // namespace gabrolix::analysis
