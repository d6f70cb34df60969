#include "analysis/AnyagFelh.h"

#include "base/CodePage.h"
#include "base/HuFormat.h"
#include "base/Money.h"
#include "base/Rounding.h"
#include "db/PrivateTable.h"
#include "db/RoomTable.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <tuple>

namespace gabrolix::analysis {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kSorterThreads = 2;

// The tables of the query by their quoted paths, and their fields as path."Field".
struct Tables {
    explicit Tables(int room)
        : r(db::QuotedRoomTable(room, "Raktar.DB")),
          m(db::QuotedRoomTable(room, "Mozgnem.DB")),
          a(db::QuotedRoomTable(room, "Anyag.DB")),
          c(db::QuotedRoomTable(room, "Anyagcsoport.DB"))
    {
    }
    static QString f(const QString& table, const char* field) { return table + QStringLiteral(".\"%1\"").arg(QLatin1String(field)); }
    QString r, m, a, c;
};

// Lines joined by commas at their ends.
QStringList Listed(const QStringList& items)
{
    QStringList out;
    for (qsizetype i = 0; i < items.size(); ++i)
        out << items[i] + (i + 1 < items.size() ? QStringLiteral(",") : QString());
    return out;
}

// The whole statement, one element a line: the output columns, the tables, the joins
// and the filter, the grouping. `bk`: only the rows of that direction (empty: both).
// `materialFirst`: the materials are the outer loop, each reading its ledger range
// from the usage index; the "+" keeps the planner from turning the material range
// into a range of the ledger read once per material.
Stmt Build(const AnyagFelhParams& p, const QStringList& columns, bool mozgnemTable, const QString& bk,
           const QStringList& groupBy, bool materialFirst = false)
{
    const Tables t(p.storeRoom);
    QStringList lines{QStringLiteral("SELECT")};
    lines << Listed(columns) << QStringLiteral("FROM");
    QStringList tables{t.r};
    if (mozgnemTable)
        tables << t.m;
    tables << t.a;
    // An outer join: a material whose food group is blank or gone still counts in the
    // usage; only the food-group filter narrows by group.
    lines << Listed(tables) << QStringLiteral("LEFT JOIN ") + t.c
          << QStringLiteral("ON (") + Tables::f(t.a, "Csoport") + QStringLiteral(" = ") + Tables::f(t.c, "Kod") + u')'
          << QStringLiteral("WHERE");
    QStringList where;
    if (mozgnemTable)
        where << Tables::f(t.r, "Mozgnem") + QStringLiteral(" = ") + Tables::f(t.m, "MozgnemKod");
    where << Tables::f(t.r, "FokSzla") + QStringLiteral(" = ") + Tables::f(t.a, "FokonyviSzam")
          << Tables::f(t.r, "NyilvSzam") + (materialFirst ? QStringLiteral(" = +") : QStringLiteral(" = "))
                 + Tables::f(t.a, "NyilvSzam")
          << Tables::f(t.r, "Datum") + QStringLiteral(" BETWEEN :datumtol AND :datumig")
          << Tables::f(t.r, "FokSzla") + QStringLiteral(" = :fokszam")
          << Tables::f(t.a, "NyilvSzam") + QStringLiteral(" BETWEEN :anyagtol AND :anyagig")
          << Tables::f(t.r, "Mozgnem") + QStringLiteral(" BETWEEN :mozgnemtol AND :mozgnemig");
    if (!bk.isEmpty())
        where << Tables::f(t.r, "BK") + QStringLiteral(" = :bk");
    where << Tables::f(t.r, "PartAzon") + QStringLiteral(" BETWEEN :partnertol AND :partnerig");
    for (qsizetype i = 0; i < where.size(); ++i)
        lines << u'(' + where[i] + u')' + (i + 1 < where.size() ? QStringLiteral(" AND") : QString());
    Stmt s;
    s.params = {{QStringLiteral(":datumtol"), p.period.tol},     {QStringLiteral(":datumig"), p.period.ig},
                {QStringLiteral(":fokszam"), p.fokszam},         {QStringLiteral(":anyagtol"), p.anyagtol},
                {QStringLiteral(":anyagig"), p.anyagig},         {QStringLiteral(":mozgnemtol"), p.mozgnem.tol},
                {QStringLiteral(":mozgnemig"), p.mozgnem.ig},    {QStringLiteral(":partnertol"), p.partnertol},
                {QStringLiteral(":partnerig"), p.partnerig}};
    if (!bk.isEmpty())
        s.params.push_back({QStringLiteral(":bk"), bk});
    if (p.csoport) {
        lines << QStringLiteral("AND (") + Tables::f(t.a, "Csoport") + QStringLiteral(" = :csoport)");
        s.params.push_back({QStringLiteral(":csoport"), *p.csoport});
    }
    if (p.afakod) {
        lines << QStringLiteral("AND (") + Tables::f(t.r, "AfaKod") + QStringLiteral(" = :afakod)");
        s.params.push_back({QStringLiteral(":afakod"), *p.afakod});
    }
    lines << QStringLiteral("GROUP BY") << Listed(groupBy);
    s.sql = lines.join(kCrLf);
    return s;
}

QStringList SumColumns(const Tables& t)
{
    return {QStringLiteral("SUM(") + Tables::f(t.r, "TetelMenny") + QStringLiteral(") AS OsszMe"),
            QStringLiteral("SUM(") + Tables::f(t.r, "TetelErtek") + QStringLiteral(") AS OsszErt")};
}

// The totals of the written rows: Σ BeErt and Σ KiErt.
template <typename Rows>
AnyagFelhOsszesen Totals(const Rows& rows)
{
    AnyagFelhOsszesen out;
    for (const auto& r : rows) {
        out.be += r.beErt.toDouble();
        out.ki += r.kiErt.toDouble();
    }
    return out;
}

struct ReszlRow {
    ReszlRow(db::Statement& st) : fok(st.value(0).toString()), nyilv(st.value(1).toString()), nev(st.value(2).toString()), me(st.value(3).toString()) {}
    QString fok, nyilv, nev, me;
    double beMenny = 0, kiMenny = 0, menny = 0;
    Money beErt, kiErt, ertek, ar;
    // The average price of the balance; none without a positive balance.
    void price() { ar = menny > 0 ? Money::fromDouble(ertek.toDouble() / menny) : Money(); }
};

struct MozgnemRow {
    QString kod, nev, bk;
    Money beErt, kiErt;
};

}  // namespace

QString OsszesitesText(const AnyagFelhOsszesen& t)
{
    return QStringLiteral("Összesítés: BE: ") + hu::FormatMoney(t.be) + QStringLiteral("  KI: ") + hu::FormatMoney(t.ki)
           + QStringLiteral("  Egyenleg: ") + hu::FormatMoney(t.be - t.ki);
}

Stmt AnyagFelhReszlSql(const AnyagFelhParams& p, const QString& bk)
{
    const Tables t(p.storeRoom);
    // Grouped by the material's key alone (its name and unit follow from it): the
    // key's order is the outer loop's, so nothing is sorted.
    const QStringList key{Tables::f(t.a, "FokonyviSzam"), Tables::f(t.a, "NyilvSzam")};
    const QStringList material = key + QStringList{Tables::f(t.a, "Megnevezes"), Tables::f(t.a, "Mertekegyseg")};
    Stmt s = Build(p, material + SumColumns(t), false, bk, key, true);
    // Receipts go in the material order: the grouping alone does not promise one.
    s.sql += kCrLf + QStringLiteral("ORDER BY") + kCrLf + Listed(key).join(kCrLf);
    return s;
}

AnyagFelhOsszesen RunAnyagFelhReszl(db::Database& db, const AnyagFelhParams& p, db::PrivateTable& tmp)
{
    std::vector<ReszlRow> rows;
    QHash<QString, size_t> byMaterial;  // Fokszla + NyilvSzam
    const auto key = [](const QString& fok, const QString& nyilv) -> QString { return fok + u'\x1f' + nyilv; };
    for (const QString& bk : {QStringLiteral("BE"), QStringLiteral("KI")}) {
        const Stmt s = AnyagFelhReszlSql(p, bk);
        db::Statement st(db, s.sql);
        st.bindAll(s.params);
        while (st.step()) {
            const QString fok = st.value(0).toString(), nyilv = st.value(1).toString();
            const double menny = st.real(4);
            const Money ertek = Money::fromDouble(st.real(5));
            if (bk == u"BE") {
                ReszlRow r(st);
                r.beMenny = r.menny = menny;
                r.beErt = r.ertek = ertek;
                r.price();
                byMaterial.insert(key(fok, nyilv), rows.size());
                rows.push_back(std::move(r));
                continue;
            }
            const auto found = byMaterial.constFind(key(fok, nyilv));
            if (found != byMaterial.constEnd()) {
                ReszlRow& r = rows[*found];
                r.kiMenny = menny;
                r.menny = RoundHalfEven(r.beMenny - r.kiMenny, 3);
                r.kiErt = ertek;
                r.ertek = r.beErt - r.kiErt;
                r.price();
            } else {
                // Issues only: the negated sum as it is, no rounding.
                ReszlRow r(st);
                r.kiMenny = menny;
                r.menny = -menny;
                r.kiErt = ertek;
                r.ertek = -ertek;
                r.price();
                rows.push_back(std::move(r));
            }
        }
    }

    tmp.Empty();
    db::Transaction tx(db, std::vector<int>{});  // writes only the private table
    db::Statement write(db, QStringLiteral("INSERT INTO %1 (Fokszla, NyilvSzam, AnyagNev, Mertegys, BeMenny, KiMenny, "
                                           "Menny, BeErt, KiErt, Ertek, NyilvAr) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                                           "?9, ?10, ?11)")
                                .arg(tmp.sql()));
    for (const ReszlRow& r : rows) {
        write.bind(1, r.fok).bind(2, r.nyilv).bind(3, r.nev).bind(4, r.me).bind(5, r.beMenny).bind(6, r.kiMenny);
        write.bind(7, r.menny).bind(8, r.beErt.toDouble()).bind(9, r.kiErt.toDouble()).bind(10, r.ertek.toDouble());
        write.bind(11, r.ar.toDouble());
        write.exec();
        write.reset();
    }
    tx.commit();
    tmp.dataset().Refresh();
    return Totals(rows);
}

Stmt AnyagFelhSql(const AnyagFelhParams& p)
{
    const Tables t(p.storeRoom);
    const QStringList group{Tables::f(t.r, "Mozgnem"), Tables::f(t.m, "Megnevezes"), Tables::f(t.r, "BK")};
    return Build(p, group + SumColumns(t), true, {}, group);
}

bool WriteDebugSql(const QString& path, const Stmt& stmt)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = ToCp1250(stmt.sql + kCrLf);
    return f.write(text) == text.size() && f.flush();
}

AnyagFelhOsszesen RunAnyagFelh(db::Database& db, const AnyagFelhParams& p, db::PrivateTable& tmp,
                               const QString& debugDir)
{
    const Stmt s = AnyagFelhSql(p);
    db::Statement st(db, s.sql);
    st.bindAll(s.params);
    bool more = false;
    {
        // The first step joins and sorts every ledger row of the period for the grouping
        // (no index gives the type's name in order): helpers sort its runs meanwhile.
        const db::SorterThreads sorter(db, kSorterThreads);
        more = st.step();
    }
    // Nothing reads the file: a folder it cannot go into costs the user nothing.
    (void)WriteDebugSql(QDir(debugDir).filePath(kDebugSqlFile), s);
    std::vector<MozgnemRow> rows;
    for (; more; more = st.step()) {
        MozgnemRow r;
        r.kod = st.value(0).toString();
        r.nev = st.value(1).toString();
        r.bk = st.value(2).toString();
        const Money ertek = Money::fromDouble(st.real(4));
        (r.bk == u"BE" ? r.beErt : r.kiErt) = ertek;
        rows.push_back(std::move(r));
    }
    // In the order of the grouping, which the query (its text is Debug.sql.txt's, without
    // an ORDER BY) does not promise; a few rows per movement type.
    std::sort(rows.begin(), rows.end(), [](const MozgnemRow& x, const MozgnemRow& y) {
        return std::tie(x.kod, x.nev, x.bk) < std::tie(y.kod, y.nev, y.bk);
    });

    tmp.Empty();
    db::Transaction tx(db, std::vector<int>{});  // writes only the private table
    db::Statement write(db, QStringLiteral("INSERT INTO %1 (MozgnemKod, Mozgasnem, BeErt, KiErt, Ertek) "
                                           "VALUES (?1, ?2, ?3, ?4, ?5)")
                                .arg(tmp.sql()));
    for (const MozgnemRow& r : rows) {
        write.bind(1, r.kod).bind(2, r.nev).bind(3, r.beErt.toDouble()).bind(4, r.kiErt.toDouble());
        write.bind(5, (r.beErt - r.kiErt).toDouble());
        write.exec();
        write.reset();
    }
    tx.commit();
    tmp.dataset().Refresh();
    return Totals(rows);
}

}  // namespace gabrolix::analysis
