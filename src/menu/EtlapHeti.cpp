/*
 * Supplies the weekly menu view. Hetek splits a year into week periods, and FillTmpEtlapHeti reads
 * a period's menu lines from a menu source, either meals or cart groups. For each dish or material
 * row it scales the nutrients, caches the allergen marks, writes the rows into TmpEtlapHeti.DB and
 * returns them. SorCimek turns the returned rows into grid row titles, and BuildEtlapHetiRacs
 * files each row under its matching title and day, summing nutrients and merging allergen marks in
 * TEtlapCella. HetiFeliratok formats a cell's sums as labels, and KepSlotok fits allergen marks
 * into the picture slots.
 */
#include "menu/EtlapHeti.h"

#include "base/HuFormat.h"
#include "base/Rounding.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "db/RoomTable.h"
#include "menu/EtlapOps.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <tuple>

namespace gabrolix::menu {

// ---------------------------------------------------------------- weeks

std::vector<HetiIdoszak> Hetek(int year, bool fiveDays)
{
    // Week 1 is the week of January 4.
    const QDate jan4(year, 1, 4);
    // The Monday of the week that contains January 4. dayOfWeek counts Monday as 1. For example, a
    // Thursday January 4 (day 4) steps back 3 days to January 1.
    const QDate monday1 = jan4.addDays(1 - jan4.dayOfWeek());
    // Five-day weeks end on Friday, first + 4. Otherwise a week ends on Sunday, first + 6.
    const int lastDay = fiveDays ? 4 : 6;
    std::vector<HetiIdoszak> weeks;
    weeks.reserve(kHetekSzama);
    for (int w = 0; w < kHetekSzama; ++w) {
        // Weeks are consecutive 7-day steps from that Monday. The last ones can fall into the next
        // year.
        const QDate first = monday1.addDays(7 * w);
        weeks.push_back({first, first.addDays(lastDay)});
    }
    return weeks;
}

QString HetText(int week, const HetiIdoszak& p)
{
    // For example, week 3 gives "3. hét <first> - <last>", with both dates in hu::DateToStr form.
    return QStringLiteral("%1. hét %2 - %3").arg(week).arg(hu::DateToStr(p.first), hu::DateToStr(p.last));
}

int AlapHetIndex(int year, const QDate& today)
{
    // In the current year the index is the month minus one, so March gives 2. Any other year gives
    // 0.
    return year == today.year() ? today.month() - 1 : 0;
}

// ---------------------------------------------------------------- allergen lists

QString AllergenListText(const QStringList& marks)
{
    // Each mark is quoted and followed by a comma, so ["A","B"] becomes "\"A\",\"B\",". An empty
    // list gives an empty string, which Text stores as NULL.
    QString out;
    for (const QString& m : marks)
        out += u'"' + m + QStringLiteral("\",");
    return out;
}

// Reverses AllergenListText. A quote toggles the quoted state and is dropped. A comma outside
// quotes ends an item, and empty items are skipped. For example, "\"A\",\"B\"," gives ["A","B"].
QStringList ParseAllergenList(const QString& text)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted) {
            if (!cur.isEmpty())
                out << cur;
            cur.clear();
        } else
            cur += c;
    }
    if (!cur.isEmpty())
        out << cur;
    return out;
}

// `sorted` must already be in case-insensitive order. Each new mark is inserted at its place, and
// marks that are empty or that differ only in case from one already there are skipped.
void MergeAllergenek(QStringList& sorted, const QStringList& marks)
{
    const auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    for (const QString& m : marks) {
        if (m.isEmpty())
            continue;
        const auto it = std::lower_bound(sorted.begin(), sorted.end(), m, less);
        if (it == sorted.end() || it->compare(m, Qt::CaseInsensitive) != 0)
            sorted.insert(it, m);
    }
}

// ---------------------------------------------------------------- the work table

EtlapHetiForras EtkezesForras()
{
    return {QStringLiteral("Etlap.DB"),     QStringLiteral("EtkTip"),     QStringLiteral("Etkezesek.DB"),
            QStringLiteral("EtkTip"),       QStringLiteral("Megnevezes"), QStringLiteral("Tip"),
            QStringLiteral("Enorma")};
}

EtlapHetiForras CartForras()
{
    // The two empty strings make FillTmpEtlapHeti write NULL for the type and norm columns.
    return {QStringLiteral("CartEtlap.DB"), QStringLiteral("Csoport"), QStringLiteral("CartCsop.db"),
            QStringLiteral("Csoport"),      QStringLiteral("Megnev"),  QString(),
            QString()};
}

namespace {

std::optional<double> Opt(const db::Statement& st, int column)
{
    // A NULL column stays missing instead of becoming 0, so a missing nutrient stays missing after
    // scaling.
    if (st.isNull(column))
        return std::nullopt;
    return st.real(column);
}

std::optional<double> Times(const std::optional<double>& v, double factor)
{
    if (!v)
        return std::nullopt;
    return *v * factor;
}

QVariant Var(const std::optional<double>& v)
{
    // An empty optional binds as NULL.
    return v ? QVariant(*v) : QVariant();
}

QVariant Text(const QString& s)
{
    // An empty string binds as NULL.
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// The allergen marks of a query that takes its key as :a (and :b), read once per key.
class Marks {
public:
    // Caches the marks per key. Each distinct key runs the query at most once within a fill.
    Marks(db::Database& db, QString sql) : m_db(db), m_sql(std::move(sql)) {}
    const QStringList& of(const QString& a, const QString& b = QString())
    {
        // The key joins a and b with '|'. Dish lookups pass no b.
        const QString key = a + u'|' + b;
        auto it = m_cache.find(key);
        if (it == m_cache.end()) {
            QStringList marks;
            db::Statement st(m_db, m_sql);
            st.bind(QStringLiteral(":a"), a);
            // Only the material queries have :b. A dish lookup leaves b as the null default, so :b
            // is not bound for the dish query.
            if (!b.isNull())
                st.bind(QStringLiteral(":b"), b);
            // NULL and empty marks are skipped.
            while (st.step())
                if (!st.isNull(0) && !st.value(0).toString().isEmpty())
                    marks << st.value(0).toString();
            // Empty lists are cached as well, so a key with no marks is not queried again.
            it = m_cache.insert(key, marks);
        }
        return *it;
    }

private:
    db::Database& m_db;
    QString m_sql;
    QHash<QString, QStringList> m_cache;
};

}  // namespace

std::vector<EtlapHetiSor> FillTmpEtlapHeti(db::Database& db, int storeRoom, const QDate& from, const QDate& to,
                                           const QStringList& mealCodes, const EtlapHetiForras& f,
                                           db::Query* readBack)
{
    const auto t = [&](const QString& file) { return db::QuotedRoomTable(storeRoom, file); };
    const auto tl = [&](const char* file) { return db::QuotedRoomTable(storeRoom, file); };

    db::Params params{{QStringLiteral(":from"), from}, {QStringLiteral(":to"), to}};
    QStringList names;
    // Placeholders :k0, :k1, … carry the meal codes. The WHERE suffix names the menu table's code
    // column from the source.
    for (int i = 0; i < mealCodes.size(); ++i) {
        names << QStringLiteral(":k%1").arg(i);
        params.emplace_back(names.back(), mealCodes[i]);
    }
    const QString where = QStringLiteral(" AND e.Datum BETWEEN :from AND :to AND e.%1 IN (%2)")
                              .arg(f.menuCode, names.join(u','));
    const QString tip = f.groupTip.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("k.") + f.groupTip;
    const QString enorma = f.groupEnorma.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("k.") + f.groupEnorma;
    // Columns 0..8 of both selects; the nutrients follow.
    const QString head = QStringLiteral("SELECT e.EtlapAzon, e.Datum, e.%1, k.%2, x.Megnevezes, e.Mennyiseg, e.Etelkod, %3, %4, ")
                             .arg(f.menuCode, f.groupName, tip, enorma);
    const QString groupJoin = QStringLiteral(" JOIN %1 k ON k.%2 = e.%3").arg(t(f.groupTable), f.groupCode, f.menuCode);

    std::vector<EtlapHetiSor> rows;
    const auto base = [&](const db::Statement& st) {
        EtlapHetiSor r;
        // Column 0 is the menu line id, 1 the ISO date text, 2 the meal code, 3 the group name, 4
        // the item name, 5 the quantity and 6 the dish or material code.
        r.etlapAzon = st.int64(0);
        r.datum = QDate::fromString(st.value(1).toString(), Qt::ISODate);
        r.etkKod = st.value(2).toString();
        r.etkTip = st.value(3).toString();
        r.megnevezes = st.value(4).toString();
        r.mennyiseg = st.real(5);
        r.nyilvSzam = st.value(6).toString();
        r.tip = st.value(7).toString();
        r.enorma = st.value(8).toString();
        return r;
    };

    // Columns 9..17 hold the nutrients of the dish or material; 13 and 14 added sugar and salt.
    const auto nutrients = [](EtlapHetiSor& r, const db::Statement& st, double factor) {
        r.energia = Times(Opt(st, 9), factor);
        r.feherje = Times(Opt(st, 10), factor);
        r.zsir = Times(Opt(st, 11), factor);
        r.szenhidrat = Times(Opt(st, 12), factor);
        r.zsirTe = Times(Opt(st, 15), factor);
        r.cukor = Times(Opt(st, 16), factor);
        r.so = Times(Opt(st, 17), factor);
    };

    db::Transaction tx(db, {storeRoom});
    // The table is emptied even when no meal code is given, and then both selects are skipped. An
    // empty meal list therefore leaves an empty table and an empty result.
    db.exec(QStringLiteral("DELETE FROM %1").arg(tl("TmpEtlapHeti.DB")));
    if (!mealCodes.isEmpty()) {
        {
            db::Statement st(db, head
                                     + QStringLiteral("x.Energia, x.Feherje, x.Zsir, x.Szenhidrat, x.HCukor, x.HSo, "
                                                      "x.ZsirTe, x.Cukor, x.So FROM %1 e JOIN %2 x ON x.EtelKod = e.Etelkod")
                                           .arg(t(f.menuTable), tl("ReceptFej.DB"))
                                     + groupJoin + QStringLiteral(" WHERE e.FokSzam = '1000'") + where);
            st.bindAll(params);
            while (st.step()) {
                EtlapHetiSor r = base(st);
                r.mertekegyseg = QStringLiteral("Adag");
                r.fokSzam = kEtelFokSzam;
                // Dishes are stored for 100 portions.
                const double k = r.mennyiseg / 100.0;
                nutrients(r, st, k);
                r.hCukor = Times(Opt(st, 13), k);
                r.hSo = Times(Opt(st, 14), k);
                rows.push_back(std::move(r));
            }
        }
        {
            db::Statement st(db, head
                                     + QStringLiteral("x.Energia, x.Feherje, x.Zsir, x.Szenhidrat, x.Hcukor, x.Hso, "
                                                      "x.ZsirTe, x.Cukor, x.So, x.Mertekegyseg, e.FokSzam "
                                                      "FROM %1 e JOIN %2 x ON x.FokonyviSzam = e.FokSzam AND "
                                                      "x.NyilvSzam = e.Etelkod")
                                           .arg(t(f.menuTable), tl("Anyag.DB"))
                                     + groupJoin
                                     + QStringLiteral(" JOIN %1 m ON m.MertKod = x.Mertekegyseg WHERE 1 = 1")
                                           .arg(tl("Mertegys.DB"))
                                     + where);
            st.bindAll(params);
            while (st.step()) {
                EtlapHetiSor r = base(st);
                // Columns 18 and 19 are the material's unit and its ledger number.
                r.mertekegyseg = st.value(18).toString();
                r.fokSzam = st.value(19).toString();
                // Materials are stored per unit of measure.
                nutrients(r, st, r.mennyiseg);
                // For a material, a nonzero column counts all of its sugar or salt as added.
                if (st.int64(13) != 0)
                    r.hCukor = r.cukor;
                if (st.int64(14) != 0)
                    r.hSo = r.so;
                rows.push_back(std::move(r));
            }
        }
    }
    // Dishes and materials are read in two passes. Sorting by menu line id interleaves them again
    // in menu order.
    std::sort(rows.begin(), rows.end(), [](const EtlapHetiSor& a, const EtlapHetiSor& b) { return a.etlapAzon < b.etlapAzon; });

    // Allergens of a dish: every mark of its ingredients once; of a material: one per link.
    const QString dishMarks = QStringLiteral("SELECT a.Jeloles FROM %1 r JOIN %2 x ON x.Fokszam = r.FokSzla AND "
                                             "x.NyilvSzam = r.NyilvSzam JOIN %3 a ON a.AzonAl = x.AzonAl "
                                             "WHERE r.EtelKod = :a GROUP BY a.Jeloles ORDER BY a.Jeloles");
    const QString materialMarks = QStringLiteral("SELECT a.Jeloles FROM %1 x JOIN %2 a ON a.AzonAl = x.AzonAl "
                                                 "WHERE x.Fokszam = :a AND x.NyilvSzam = :b ORDER BY x.AzonAl");
    // The "contains" and "may contain" lookups use the same query over two different link tables,
    // AllergenAny.DB and AllergenAnyT.DB.
    Marks dishContains(db, dishMarks.arg(tl("Recept.DB"), tl("AllergenAny.DB"), tl("Allergen.DB")));
    Marks dishMay(db, dishMarks.arg(tl("Recept.DB"), tl("AllergenAnyT.DB"), tl("Allergen.DB")));
    Marks contains(db, materialMarks.arg(tl("AllergenAny.DB"), tl("Allergen.DB")));
    Marks may(db, materialMarks.arg(tl("AllergenAnyT.DB"), tl("Allergen.DB")));

    db::Statement ins(db, QStringLiteral("INSERT INTO %1 (EtlapAzon, Datum, EtkKod, EtkTip, Megnevezes, Mennyiseg, "
                                         "Mertekegyseg, FokSzam, NyilvSzam, Tip, Enorma, Energia, Feherje, Zsir, "
                                         "Szenhidrat, HCukor, HSo, ZsirTe, Cukor, So, Kaloria, Allergen, Tartalmazhat) "
                                         "VALUES (:azon, :datum, :kod, :tip, :nev, :menny, :mert, :fok, :nyilv, "
                                         ":etktip, :enorma, :en, :fe, :zs, :sz, :hcu, :hso, :zste, :cu, :so, :kal, "
                                         ":all, :tar)")
                              .arg(tl("TmpEtlapHeti.DB")));
    for (EtlapHetiSor& r : rows) {
        // Dish rows are told apart by the dish ledger number. For a dish, nyilvSzam holds the dish
        // code, which is looked up alone.
        if (r.fokSzam == kEtelFokSzam) {
            r.allergen = dishContains.of(r.nyilvSzam);
            r.tartalmazhat = dishMay.of(r.nyilvSzam);
        } else {
            r.allergen = contains.of(r.fokSzam, r.nyilvSzam);
            r.tartalmazhat = may.of(r.fokSzam, r.nyilvSzam);
        }
        // kJ to kcal, rounded half-even to 2 decimals: 1000 kJ gives 239.0057…, which becomes
        // 239.01. A missing energy counts as 0. Adding 0.0 turns a negative zero into plain 0.
        r.kaloria = RoundHalfEven(r.energia.value_or(0) / 4.184, 2) + 0.0;
        // The statement is reset before each new set of bindings.
        ins.reset();
        ins.bind(QStringLiteral(":azon"), r.etlapAzon)
            .bind(QStringLiteral(":datum"), r.datum)
            .bind(QStringLiteral(":kod"), Text(r.etkKod))
            .bind(QStringLiteral(":tip"), Text(r.etkTip))
            .bind(QStringLiteral(":nev"), Text(r.megnevezes))
            .bind(QStringLiteral(":menny"), r.mennyiseg)
            .bind(QStringLiteral(":mert"), Text(r.mertekegyseg))
            .bind(QStringLiteral(":fok"), Text(r.fokSzam))
            .bind(QStringLiteral(":nyilv"), Text(r.nyilvSzam))
            .bind(QStringLiteral(":etktip"), Text(r.tip))
            .bind(QStringLiteral(":enorma"), Text(r.enorma))
            .bind(QStringLiteral(":en"), Var(r.energia))
            .bind(QStringLiteral(":fe"), Var(r.feherje))
            .bind(QStringLiteral(":zs"), Var(r.zsir))
            .bind(QStringLiteral(":sz"), Var(r.szenhidrat))
            .bind(QStringLiteral(":hcu"), Var(r.hCukor))
            .bind(QStringLiteral(":hso"), Var(r.hSo))
            .bind(QStringLiteral(":zste"), Var(r.zsirTe))
            .bind(QStringLiteral(":cu"), Var(r.cukor))
            .bind(QStringLiteral(":so"), Var(r.so))
            .bind(QStringLiteral(":kal"), r.kaloria)
            .bind(QStringLiteral(":all"), Text(AllergenListText(r.allergen)))
            .bind(QStringLiteral(":tar"), Text(AllergenListText(r.tartalmazhat)));
        ins.exec();
    }
    // Reopened inside the transaction, so the query reads the rows just inserted, in date, meal
    // and name order (HUCI collation) and then by id.
    if (readBack) {
        readBack->Close();
        readBack->SetSQL(QStringLiteral("SELECT * FROM %1 ORDER BY Datum, EtkTip COLLATE HUCI, Megnevezes COLLATE HUCI, "
                                        "EtlapAzon")
                             .arg(tl("TmpEtlapHeti.DB")));
        readBack->Open();
    }
    tx.commit();
    return rows;
}

// ---------------------------------------------------------------- the weekly grid

void TEtlapCella::add(const EtlapHetiSor& r)
{
    // Missing nutrients add 0.
    Energia += r.energia.value_or(0);
    Feherje += r.feherje.value_or(0);
    Zsir += r.zsir.value_or(0);
    Szenhidrat += r.szenhidrat.value_or(0);
    HCukor += r.hCukor.value_or(0);
    HSo += r.hSo.value_or(0);
    ZsirTe += r.zsirTe.value_or(0);
    Cukor += r.cukor.value_or(0);
    So += r.so.value_or(0);
    Kaloria += r.kaloria;
    MergeAllergenek(Allergenek, r.allergen);
    MergeAllergenek(Tartalmazhat, r.tartalmazhat);
    // The count of distinct "contains" marks after the merge.
    AllergenDb = int(Allergenek.size());
}

// Map keys set the order of the titles. With TipEnorma the order is type, norm, then code;
// otherwise it is code and name. emplace keeps the first title for each key.
std::array<QString, kSorok> SorCimek(const std::vector<EtlapHetiSor>& rows, SorRend rend)
{
    // (sort keys..., code, name): one entry per meal.
    using Key = std::tuple<QString, QString, QString, QString>;
    std::map<Key, QString> groups;
    for (const EtlapHetiSor& r : rows) {
        const Key key = rend == SorRend::TipEnorma ? Key{r.tip, r.enorma, r.etkKod, r.etkTip}
                                                   : Key{r.etkKod, r.etkTip, QString(), QString()};
        groups.emplace(key, r.etkKod + u' ' + r.etkTip);
    }
    std::array<QString, kSorok> out;
    int i = 0;
    for (const auto& [key, title] : groups) {
        // At most kSorok titles are kept. Unused slots stay empty, and the grid skips them.
        if (i == kSorok)
            break;
        out[size_t(i++)] = title;
    }
    return out;
}

// Cells are filled in menu-line-id order, so item names list in the same order as the rows in
// TmpEtlapHeti.
EtlapHetiRacs BuildEtlapHetiRacs(const std::vector<EtlapHetiSor>& rows, const QDate& from,
                                 const std::array<QString, kSorok>& sorCim)
{
    EtlapHetiRacs g;
    g.sorCim = sorCim;
    std::vector<const EtlapHetiSor*> ordered;
    ordered.reserve(rows.size());
    for (const EtlapHetiSor& r : rows)
        ordered.push_back(&r);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const EtlapHetiSor* a, const EtlapHetiSor* b) { return a->etlapAzon < b->etlapAzon; });
    for (const EtlapHetiSor* r : ordered) {
        // The day index counts days from `from`. Only 0..kNapok−1 fit the grid, and rows outside
        // that range are skipped.
        const qint64 d = from.daysTo(r->datum);
        if (d < 0 || d >= kNapok)
            continue;
        for (int s = 0; s < kSorok; ++s) {
            // Compares the first two characters of the title, trimmed, with the meal code. For
            // example, the title "7 X" gives "7". Every title that matches receives the row.
            if (sorCim[size_t(s)].isEmpty() || sorCim[size_t(s)].left(2).trimmed() != r->etkKod)
                continue;
            g.tetelek[size_t(s)][size_t(d)] << r->megnevezes;
            g.Cellak[size_t(s)][size_t(d)].add(*r);
        }
    }
    return g;
}

CellaFeliratok HetiFeliratok(const TEtlapCella& c)
{
    using hu::FormatFloat;
    // Six labels: kcal/kJ, carbohydrate, protein, sugar, fat/saturated fat and salt.
    return {FormatFloat(u"0KCal", c.Kaloria) + u'/' + FormatFloat(u"0KJ", c.Energia),
            FormatFloat(u"0.0g", c.Szenhidrat),
            FormatFloat(u"0.0g", c.Feherje),
            FormatFloat(u"0.0g", c.Cukor),
            FormatFloat(u"0.0g", c.Zsir) + u'/' + FormatFloat(u"0g", c.ZsirTe),
            FormatFloat(u"0.00g", c.So)};
}

// ---------------------------------------------------------------- pictures

QStringList KepSlotok(const QStringList& marks)
{
    // Marks that fit the kKepSlotok slots are kept as they are. One mark too many keeps the first
    // kKepSlotok−1 marks and puts kFigyelemKep in the last slot.
    if (marks.size() <= kKepSlotok)
        return marks;
    QStringList out = marks.mid(0, kKepSlotok - 1);
    out << kFigyelemKep;
    return out;
}

}  // namespace gabrolix::menu
