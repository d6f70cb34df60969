/*
 * Maintains dishes in a store room's ReceptFej.DB headers and Recept.DB lines: code proposals,
 * header insert and change, line add, change and delete, copy, withdrawal and deletion. It also
 * recalculates a header's nutrient and price totals from its lines joined to Anyag.DB. Totals
 * multiplies each line's per-unit values by the line quantity, rounds each product to three
 * decimals and prices the lines through VatRates, which caches one rate per VAT group for the
 * context's day. Line writes set the dish's ModDat in the same transaction; only DeleteReceptLine
 * also rewrites the totals.
 */
#include "menu/ReceptCalc.h"
#include "db/RoomTable.h"

#include "base/Rounding.h"
#include "base/ZeroPad.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "master/Afa.h"

#include <QHash>
#include <functional>
#include <vector>

namespace gabrolix::menu {

namespace {

// The unquoted name, used for resolve, the Afa table and FieldSize; ctx.table gives the quoted
// form used inside SQL text.
QString TableName(const ReceptContext& ctx, const char* file)
{
    return db::RoomTable(ctx.storeRoom, file);
}

// A store room's file cannot be attached inside a transaction: attach it first.
void Attach(const ReceptContext& ctx)
{
    // Inside an open transaction this does nothing.
    if (!ctx.db.inTransaction())
        ctx.db.resolve(TableName(ctx, "ReceptFej.DB"));
}

// A blank text is stored as NULL.
QVariant Text(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// The VAT rate of each group in force today, asked once per group.
class VatRates {
public:
    // The day is fixed at construction, so one instance prices every line at the same date.
    explicit VatRates(const ReceptContext& ctx) : m_tbl(ctx.db, TableName(ctx, "Afa.DB")), m_today(ctx.today) {}

    double rate(const QString& group)
    {
        // A cached 0 for an empty or unmatched group is returned here too, so AfaCalc runs once
        // per group.
        auto it = m_rates.find(group);
        if (it != m_rates.end())
            return *it;
        double r = 0;
        // A group with no code in force yet has no VAT, rather than some other row's rate.
        if (!group.isEmpty() && !master::AfaCalc(m_tbl, group, m_today).isEmpty())
            r = m_tbl.FieldByName(QStringLiteral("AfaErtek")).AsFloat() / 100.0;
        m_rates.insert(group, r);
        return r;
    }

private:
    db::Table m_tbl;
    QDate m_today;
    QHash<QString, double> m_rates;
};

QString LinesSql(const ReceptContext& ctx)
{
    // An inner join, so a line whose FokSzla and NyilvSzam match no material adds nothing to the
    // totals.
    return QStringLiteral(
               "SELECT r.Mennyiseg, a.Energia, a.Feherje, a.AllatiFeh, a.Zsir, a.Szenhidrat, a.Cukor, a.Hamu, a.Rost, "
               "a.Koleszterin, a.So, a.Hcukor, a.Hso, a.NyilvAr, a.AfaCsoport, a.ZsirTe, a.Transz, a.Kalcium "
               "FROM %1 r JOIN %2 a ON a.FokonyviSzam = r.FokSzla AND a.NyilvSzam = r.NyilvSzam "
               "WHERE r.EtelKod = :etelkod")
        .arg(ctx.table("Recept.DB"), ctx.table("Anyag.DB"));
}

ReceptTotals Totals(const ReceptContext& ctx, VatRates& vat, const QString& etelKod)
{
    ReceptTotals t;
    double netto = 0, afa = 0;
    db::Statement st(ctx.db, LinesSql(ctx));
    st.bind(QStringLiteral(":etelkod"), etelKod);
    while (st.step()) {
        const double m = st.real(0);
        // Each nutrient is the per-unit value times the line quantity, rounded before summing:
        // 0.3333 × 2 = 0.6666 adds 0.667.
        const auto p = [&](int column) { return RoundMennyiseg(st.real(column) * m); };
        t.energia += p(1);
        t.feherje += p(2);
        t.allati += p(3);
        t.zsir += p(4);
        t.szenhidrat += p(5);
        const double cukor = p(6);
        t.cukor += cukor;
        t.hamu += p(7);
        t.rost += p(8);
        t.koleszterin += p(9);
        const double so = p(10);
        t.so += so;
        // The rounded sugar and salt of this line are kept so that a nonzero Hcukor or Hso column
        // on the material adds the same amounts to hCukor and hSo.
        if (st.int64(11) != 0)
            t.hCukor += cukor;
        if (st.int64(12) != 0)
            t.hSo += so;
        // The price is not rounded per line. Net and VAT are summed as doubles and turned into
        // Money once, after the loop.
        const double lineNetto = st.real(13) * m;
        netto += lineNetto;
        afa += lineNetto * vat.rate(st.value(14).toString());
        t.zsirTe += p(15);
        t.transz += p(16);
        t.kalcium += p(17);
    }
    t.netto = Money::fromDouble(netto);
    t.afa = Money::fromDouble(afa);
    return t;
}

void WriteTotals(const ReceptContext& ctx, const QString& etelKod, const ReceptTotals& t)
{
    // A code with no header row updates nothing, and no error is reported.
    db::Statement st(ctx.db, QStringLiteral("UPDATE %1 SET Netto = :netto, Afa = :afa, Energia = :energia, "
                                            "Feherje = :feherje, Allati = :allati, Zsir = :zsir, ZsirTe = :zsirte, "
                                            "Transz = :transz, Szenhidrat = :szenhidrat, Cukor = :cukor, Hamu = :hamu, "
                                            "Rost = :rost, Koleszterin = :koleszterin, Kalcium = :kalcium, So = :so, "
                                            "HCukor = :hcukor, HSo = :hso WHERE EtelKod = :etelkod")
                                 .arg(ctx.table("ReceptFej.DB")));
    st.bind(QStringLiteral(":netto"), t.netto.toDouble())
        .bind(QStringLiteral(":afa"), t.afa.toDouble())
        .bind(QStringLiteral(":energia"), t.energia)
        .bind(QStringLiteral(":feherje"), t.feherje)
        .bind(QStringLiteral(":allati"), t.allati)
        .bind(QStringLiteral(":zsir"), t.zsir)
        .bind(QStringLiteral(":zsirte"), t.zsirTe)
        .bind(QStringLiteral(":transz"), t.transz)
        .bind(QStringLiteral(":szenhidrat"), t.szenhidrat)
        .bind(QStringLiteral(":cukor"), t.cukor)
        .bind(QStringLiteral(":hamu"), t.hamu)
        .bind(QStringLiteral(":rost"), t.rost)
        .bind(QStringLiteral(":koleszterin"), t.koleszterin)
        .bind(QStringLiteral(":kalcium"), t.kalcium)
        .bind(QStringLiteral(":so"), t.so)
        .bind(QStringLiteral(":hcukor"), t.hCukor)
        .bind(QStringLiteral(":hso"), t.hSo)
        .bind(QStringLiteral(":etelkod"), etelKod);
    st.exec();
}

void Touch(const ReceptContext& ctx, const QString& etelKod)
{
    ctx.db.exec(QStringLiteral("UPDATE %1 SET ModDat = :d WHERE EtelKod = :k").arg(ctx.table("ReceptFej.DB")),
                {{QStringLiteral(":d"), ctx.today}, {QStringLiteral(":k"), etelKod}});
}

QString LineDish(const ReceptContext& ctx, qint64 receptAzon, bool* found)
{
    // COALESCE turns a NULL EtelKod into an empty string, so `found` is false only when no line
    // has this ReceptAzon.
    const QVariant v = ctx.db.scalar(
        QStringLiteral("SELECT COALESCE(EtelKod, '') FROM %1 WHERE ReceptAzon = :id").arg(ctx.table("Recept.DB")),
        {{QStringLiteral(":id"), receptAzon}});
    *found = v.isValid() && !v.isNull();
    return v.toString();
}

// The declared size of a field, matched without regard to case; 0 when not found, which CopyName
// treats as no limit.
int FieldSize(db::Database& db, const QString& table, const QString& field)
{
    const db::TableRef ref = db.resolve(table);
    for (const db::FieldDef& f : ref.def->fields)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return f.size;
    return 0;
}

}  // namespace

QString ReceptContext::table(const char* file) const
{
    return db::QuotedRoomTable(storeRoom, file);
}

double RoundMennyiseg(double v)
{
    return RoundHalfEven(v, 3) + 0.0;  // no "-0"
}

double ReceptLineQuantity(double typed, int receptFo)
{
    // Quantities are scaled to 100 portions: typed 1 for 3 portions gives 33.333, and typed 2.5
    // for 25 portions gives 10.
    const double perPortions = 100.0 / double(receptFo);
    return RoundHalfEven(perPortions * typed * 1000.0, 0) / 1000.0 + 0.0;
}

QString EtelKodOf(int code)
{
    // Zero-padded to four digits: 7 gives "0007". Values outside 0..9999 give an empty string.
    if (code < 0 || code > 9999)
        return QString();
    return QStringLiteral("%1").arg(code, 4, 10, QChar(u'0'));
}

ReceptTotals CalcReceptTotals(const ReceptContext& ctx, const QString& etelKod)
{
    Attach(ctx);
    VatRates vat(ctx);
    return Totals(ctx, vat, etelKod);
}

bool RecalcRecept(const ReceptContext& ctx, int etelKod)
{
    const QString kod = EtelKodOf(etelKod);
    // False for a code out of range or one with no header. Otherwise the totals are computed and
    // written without opening a transaction here.
    if (kod.isEmpty() || !EtelKodExists(ctx, kod))
        return false;
    VatRates vat(ctx);
    const ReceptTotals t = Totals(ctx, vat, kod);
    WriteTotals(ctx, kod, t);
    return true;
}

int RecalcAllRecept(const ReceptContext& ctx, const std::function<void()>& step)
{
    Attach(ctx);
    std::vector<QString> codes;
    {
        // Read into memory in its own scope, so this statement is finished before the transaction
        // and the updates start.
        db::Statement st(ctx.db, QStringLiteral("SELECT EtelKod FROM %1 ORDER BY EtelKod").arg(ctx.table("ReceptFej.DB")));
        while (st.step())
            codes.push_back(st.value(0).toString());
    }
    // One cache for the whole run, so each VAT group is looked up once across all dishes.
    VatRates vat(ctx);
    db::Transaction tx(ctx.db);
    for (const QString& kod : codes) {
        WriteTotals(ctx, kod, Totals(ctx, vat, kod));
        // Called after each dish. The return value counts the dishes rewritten.
        if (step)
            step();
    }
    tx.commit();
    return int(codes.size());
}

bool EtelKodExists(const ReceptContext& ctx, const QString& etelKod)
{
    return !ctx.db
                .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE EtelKod = :k").arg(ctx.table("ReceptFej.DB")),
                        {{QStringLiteral(":k"), etelKod}})
                .isNull();
}

QString ProposeEtelKod(const ReceptContext& ctx)
{
    int highest = 0;
    db::Statement st(ctx.db, QStringLiteral("SELECT EtelKod FROM %1").arg(ctx.table("ReceptFej.DB")));
    while (st.step())
        highest = std::max(highest, st.value(0).toString().trimmed().toInt());
    return EtelKodOf(highest + 1);
}

QString LowestFreeEtelKod(const ReceptContext& ctx)
{
    std::vector<bool> used(10000, false);
    db::Statement st(ctx.db, QStringLiteral("SELECT EtelKod FROM %1").arg(ctx.table("ReceptFej.DB")));
    while (st.step()) {
        const QString kod = st.value(0).toString();
        // Only a code written the way a new one would be can block that one.
        if (kod.size() == 4) {
            bool ok = false;
            // "0012" marks 12, while "12" (two characters) marks nothing, and "-001" fails the
            // range test.
            const int n = kod.toInt(&ok);
            if (ok && n >= 0 && n <= 9999)
                used[size_t(n)] = true;
        }
    }
    for (int n = 0; n <= 9999; ++n)
        if (!used[size_t(n)])
            return EtelKodOf(n);
    return QString();
}

namespace {

// The header's values as the insert and the change bind them; :d is the day of the write.
db::Params FejParams(const ReceptContext& ctx, const QString& etelKod, const ReceptFejInput& in)
{
    // The texts go through Text, so blanks are stored as NULL; the code itself is bound as given.
    return {{QStringLiteral(":k"), etelKod},        {QStringLiteral(":n"), Text(in.megnevezes)},
            {QStringLiteral(":e"), Text(in.enorma)}, {QStringLiteral(":l"), Text(in.leiras)},
            {QStringLiteral(":d"), ctx.today},       {QStringLiteral(":v"), Text(in.valtAzon)}};
}

}  // namespace

void InsertReceptFej(const ReceptContext& ctx, const QString& etelKod, const ReceptFejInput& in)
{
    // LetrDat is the context's day; ModDat is left unset.
    ctx.db.exec(QStringLiteral("INSERT INTO %1 (EtelKod, Megnevezes, Enorma, Leiras, LetrDat, ValtAzon) "
                               "VALUES (:k, :n, :e, :l, :d, :v)")
                    .arg(ctx.table("ReceptFej.DB")),
                FejParams(ctx, etelKod, in));
}

bool ModifyReceptFej(const ReceptContext& ctx, const QString& etelKod, const ReceptFejInput& in)
{
    // True when a header row changed. LetrDat is untouched and ModDat gets the context's day.
    return ctx.db.exec(QStringLiteral("UPDATE %1 SET Megnevezes = :n, Enorma = :e, Leiras = :l, ModDat = :d, "
                                      "ValtAzon = :v WHERE EtelKod = :k")
                           .arg(ctx.table("ReceptFej.DB")),
                       FejParams(ctx, etelKod, in))
           > 0;
}

qint64 AddReceptLine(const ReceptContext& ctx, const QString& etelKod, const ReceptLine& line)
{
    // Attached before the transaction opens. Returns 0, with nothing written, when the dish has no
    // header.
    Attach(ctx);
    db::Transaction tx(ctx.db);
    // A line of no dish would be counted by nobody and deleted by nothing.
    if (!EtelKodExists(ctx, etelKod))
        return 0;
    ctx.db.exec(QStringLiteral("INSERT INTO %1 (EtelKod, FokSzla, NyilvSzam, Mennyiseg) VALUES (:k, :f, :n, :m)")
                    .arg(ctx.table("Recept.DB")),
                {{QStringLiteral(":k"), etelKod},
                 {QStringLiteral(":f"), Text(line.fokSzla)},
                 {QStringLiteral(":n"), Text(line.nyilvSzam)},
                 {QStringLiteral(":m"), line.mennyiseg}});
    const qint64 id = ctx.db.lastInsertRowId();
    Touch(ctx, etelKod);
    tx.commit();
    return id;
}

namespace {

// `change` on the dish of the line `receptAzon`, in one transaction; false, with nothing
// written, when there is no such line.
bool ChangeLine(const ReceptContext& ctx, qint64 receptAzon, const std::function<void(const QString& etelKod)>& change)
{
    Attach(ctx);
    db::Transaction tx(ctx.db);
    bool found = false;
    // The owning dish is read inside the transaction, so Touch marks the dish the line belonged
    // to.
    const QString etelKod = LineDish(ctx, receptAzon, &found);
    if (!found)
        return false;
    change(etelKod);
    tx.commit();
    return true;
}

}  // namespace

bool ModifyReceptLine(const ReceptContext& ctx, qint64 receptAzon, const ReceptLine& line)
{
    return ChangeLine(ctx, receptAzon, [&](const QString& etelKod) {
        // The line keeps its dish; only material and quantity change. Unlike deletion, the totals
        // are not recomputed here.
        ctx.db.exec(QStringLiteral("UPDATE %1 SET FokSzla = :f, NyilvSzam = :n, Mennyiseg = :m WHERE ReceptAzon = :id")
                        .arg(ctx.table("Recept.DB")),
                    {{QStringLiteral(":f"), Text(line.fokSzla)},
                     {QStringLiteral(":n"), Text(line.nyilvSzam)},
                     {QStringLiteral(":m"), line.mennyiseg},
                     {QStringLiteral(":id"), receptAzon}});
        Touch(ctx, etelKod);
    });
}

bool DeleteReceptLine(const ReceptContext& ctx, qint64 receptAzon)
{
    return ChangeLine(ctx, receptAzon, [&](const QString& etelKod) {
        ctx.db.exec(QStringLiteral("DELETE FROM %1 WHERE ReceptAzon = :id").arg(ctx.table("Recept.DB")),
                    {{QStringLiteral(":id"), receptAzon}});
        Touch(ctx, etelKod);
        // The dish's totals follow the lines it has left.
        if (EtelKodExists(ctx, etelKod)) {
            VatRates vat(ctx);
            WriteTotals(ctx, etelKod, Totals(ctx, vat, etelKod));
        }
    });
}

// The name is cut so that name plus suffix fits the field: "Gulyásleves" at width 15 keeps 7
// characters, giving "Gulyásl-Másolat". At width 0 nothing is cut.
QString CopyName(const QString &name, int width) {
  const QString suffix = QStringLiteral("-Másolat");
  if (width <= 0)
    return name + suffix;
  return name.left(std::max(0, int(width - suffix.size()))) + suffix;
}

std::optional<QString> CopyRecept(const ReceptContext& ctx, const QString& source, const QString& typed)
{
    // When ZeroPad gives no code, nothing is copied.
    const auto kod = ZeroPad(typed.trimmed(), 4);
    if (!kod)
        return std::nullopt;
    Attach(ctx);
    // Read before the transaction, since resolving the table may attach its file.
    const int width = FieldSize(ctx.db, TableName(ctx, "ReceptFej.DB"), QStringLiteral("Megnevezes"));
    db::Transaction tx(ctx.db);
    // A taken target code or a source with no header returns nothing before any insert.
    if (EtelKodExists(ctx, *kod))
        return std::nullopt;
    const QVariant name = ctx.db.scalar(
        QStringLiteral("SELECT COALESCE(Megnevezes, '') FROM %1 WHERE EtelKod = :k").arg(ctx.table("ReceptFej.DB")),
        {{QStringLiteral(":k"), source}});
    if (!name.isValid() || name.isNull())
        return std::nullopt;
    // The header is copied with its stored totals, and LetrDat is the context's day. ModDat and
    // EndDat are not in the column list.
    ctx.db.exec(QStringLiteral("INSERT INTO %1 (EtelKod, Megnevezes, Enorma, Netto, Afa, Energia, Feherje, Allati, "
                               "Zsir, ZsirTe, Transz, Szenhidrat, Cukor, Hamu, Rost, Koleszterin, Kalcium, So, HCukor, "
                               "HSo, Leiras, LetrDat, ValtAzon) "
                               "SELECT :new, :name, Enorma, Netto, Afa, Energia, Feherje, Allati, Zsir, ZsirTe, "
                               "Transz, Szenhidrat, Cukor, Hamu, Rost, Koleszterin, Kalcium, So, HCukor, HSo, Leiras, "
                               ":d, ValtAzon FROM %1 WHERE EtelKod = :src")
                    .arg(ctx.table("ReceptFej.DB")),
                {{QStringLiteral(":new"), *kod},
                 {QStringLiteral(":name"), CopyName(name.toString(), width)},
                 {QStringLiteral(":d"), ctx.today},
                 {QStringLiteral(":src"), source}});
    // The lines are copied in source ReceptAzon order and get new identifiers.
    ctx.db.exec(QStringLiteral("INSERT INTO %1 (EtelKod, FokSzla, NyilvSzam, Mennyiseg) "
                               "SELECT :new, FokSzla, NyilvSzam, Mennyiseg FROM %1 WHERE EtelKod = :src "
                               "ORDER BY ReceptAzon")
                    .arg(ctx.table("Recept.DB")),
                {{QStringLiteral(":new"), *kod}, {QStringLiteral(":src"), source}});
    tx.commit();
    return *kod;
}

bool ReceptOnMenu(const ReceptContext& ctx, const QString& etelKod)
{
    // Only dish lines (FokSzam '1000') count; a material line with the same code does not.
    return !ctx.db
                .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE Etelkod = :k AND FokSzam = '1000' LIMIT 1")
                            .arg(ctx.table("Etlap.DB")),
                        {{QStringLiteral(":k"), etelKod}})
                .isNull();
}

void WithdrawRecept(const ReceptContext& ctx, const QString& etelKod)
{
    // Sets EndDat to the context's day; the header and its lines stay.
    ctx.db.exec(QStringLiteral("UPDATE %1 SET EndDat = :d WHERE EtelKod = :k").arg(ctx.table("ReceptFej.DB")),
                {{QStringLiteral(":d"), ctx.today}, {QStringLiteral(":k"), etelKod}});
}

bool DeleteRecept(const ReceptContext& ctx, const QString& etelKod)
{
    Attach(ctx);
    db::Transaction tx(ctx.db, {ctx.storeRoom});
    // Another workstation may have put the dish on a menu since the question.
    if (ReceptOnMenu(ctx, etelKod))
        return false;
    // The lines are removed before the header; both deletes commit together or neither does.
    ctx.db.exec(QStringLiteral("DELETE FROM %1 WHERE EtelKod = :k").arg(ctx.table("Recept.DB")),
                {{QStringLiteral(":k"), etelKod}});
    ctx.db.exec(QStringLiteral("DELETE FROM %1 WHERE EtelKod = :k").arg(ctx.table("ReceptFej.DB")),
                {{QStringLiteral(":k"), etelKod}});
    tx.commit();
    return true;
}

}  // namespace gabrolix::menu
