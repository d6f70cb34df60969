/*
 * Builds the benchmark ledger and keeps one at a time. The constructor makes the root and store
 * room 1 in a temporary folder on the chosen storage and may reshape the indexes. In one
 * transaction it writes the materials, a ledger account, ten partners and steps × materials ledger
 * rows, each passed through stock::Walk with the material's running quantity, value and price
 * carried in vectors. It then writes each material's final figures, the working year and the next
 * document number. Ledger() rebuilds only when the storage or shape changes; reopen, close and
 * coldStart swap the connection over the same files.
 */
#include "BenchLedger.h"

#include "BenchDatabase.h"

#include "base/Money.h"
#include "stock/Walk.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <algorithm>
#include <map>
#include <unistd.h>
#include <vector>

namespace gabrolix::bench {

QString StorageName(Storage s)
{
    return s == Storage::Disk ? QStringLiteral("disk") : QStringLiteral("tmpfs");
}

QString StorageDir(Storage s)
{
    if (s == Storage::Tmpfs)
        return QStringLiteral("/dev/shm");
    const QByteArray env = qgetenv("GABROLIX_BENCH_DISK");
    return env.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(env);
}

QString IndexVariant()
{
    return QString::fromLocal8Bit(qgetenv("GABROLIX_BENCH_INDEX"));
}

// Pads to four digits: 7 gives "0007"; numbers above 9999 stay whole.
QString BenchLedger::Nyilv(int m)
{
    return QString::number(m).rightJustified(4, u'0');
}

QDate BenchLedger::stepDate(int i) const
{
    // Spreads the steps evenly from first to last in integer days; max(1, …) keeps a shape with
    // fewer rows than materials from dividing by zero. Default shape with 10 000 rows: 10 steps
    // over 365 days, so step 5 falls 5 × 365 / 10 = 182 days in, 2024-07-01.
    return m_shape.first.addDays(qint64(i) * m_shape.first.daysTo(m_shape.last) / std::max(1, steps()));
}

namespace {

// Passes the value through Money and back, so the stored receipt values are ones Money can hold.
double Money4(double x)
{
    return Money::fromDouble(x).toDouble();
}

// Empty keeps the registry's indexes; any other value drops Raktar_OrderLista, and "wide" also
// rebuilds Raktar_OrderCal with the summed columns appended, so sums can be read from the index
// alone.
void ApplyIndexVariant(db::Database& db)
{
    const QString v = IndexVariant();
    if (v.isEmpty())
        return;
    db.exec(QStringLiteral("DROP INDEX r1.Raktar_OrderLista"));
    if (v == u"wide") {
        db.exec(QStringLiteral("DROP INDEX r1.Raktar_OrderCal"));
        db.exec(QStringLiteral("CREATE INDEX r1.Raktar_OrderCal ON Raktar (FokSzla, NyilvSzam, Datum, BK, Mozgnem, "
                               "RaktAzon, TetelMenny, TetelErtek, AfaErtek, Brutto)"));
    }
}

}  // namespace

BenchLedger::BenchLedger(Storage storage, const LedgerShape& shape, const std::function<void(db::Database&)>& extra)
    : m_storage(storage), m_shape(shape), m_dir(StorageDir(storage) + QStringLiteral("/gabrolix-bench-XXXXXX"))
{
    m_db = CreateBenchDatabase(m_dir.path());
    db::Database& db = *m_db;
    // Runs before any row is written, so inserting the rows pays for the changed indexes.
    ApplyIndexVariant(db);

    // Everything below, `extra` included, commits together at the end.
    db::Transaction tx(db);
    InsertBenchMaterials(db, shape.materials);
    db.exec("INSERT INTO \"Fokszam.DB\" (FokonyviSzam, Megnevezes) VALUES ('101', 'Élelmiszer')");
    {
        db::Statement p(db, "INSERT INTO \"Partner.DB\" (PartAzon, Nev, Irszam, Telepules, Utca) "
                            "VALUES (?, ?, '6720', 'Szeged', 'Fő utca 1.')");
        // Partners 00002 to 00011, the ones the receipts name as m % 10 + 2.
        for (int s = 0; s < 10; ++s) {
            p.bind(1, QString::number(s + 2).rightJustified(5, u'0')).bind(2, QStringLiteral("Szállító %1 Kft.").arg(s));
            p.exec();
            p.reset();
        }
    }

    db::Statement ins(db, "INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, "
                          "\"User\", AfaKod, TetelMenny, TetelErtek, AfaErtek, Brutto, BeAr, KiAr, KeszletMenny, "
                          "KeszletErtek, Stat, Sorszam) VALUES (?, ?, ?, ?, '101', ?, ?, 'bench', '01', ?, ?, ?, ?, ?, "
                          "?, ?, ?, 0, ?)");
    // Per material: running quantity, value and price, fed back into each Walk call and written to
    // Anyag.DB at the end.
    std::vector<double> q(size_t(shape.materials), 0), v(size_t(shape.materials), 0), p(size_t(shape.materials), 0);
    // Every VAT code rates 27 %.
    const auto rate = [](const QString&) { return std::optional<double>(27); };
    const QString year = QString::number(shape.first.year());
    const int n = steps();
    // Steps outside and materials inside, so the rows go in date order with the materials
    // interleaved.
    for (int i = 0; i < n; ++i) {
        const QDate d = stepDate(i);
        for (int m = 0; m < shape.materials; ++m) {
            // An opening row, then a receipt of 30 for every two issues of 10.
            const bool opening = i == 0;
            const bool receipt = opening || i % 3 == 1;
            stock::WalkRow r;
            r.key = {d, receipt ? QStringLiteral("BE") : QStringLiteral("KI"),
                     opening ? QStringLiteral("00") : receipt ? QStringLiteral("01") : QStringLiteral("03"), 0};
            r.afaKod = QStringLiteral("01");
            r.tetelMenny = opening ? 100 : receipt ? 30 : 10;
            if (receipt) {
                // For m = 40 at i = 4: price 100 + 3 + 2 = 105, value 30 × 105 = 3150, VAT 850.5,
                // gross 4000.5.
                r.beAr = 100 + m % 37 + (i % 5) * 0.5;
                r.tetelErtek = Money4(r.tetelMenny * r.beAr);
                r.afaErtek = Money4(r.tetelErtek * 0.27);
                r.brutto = Money4(r.tetelErtek + r.afaErtek);
            } else {
                // Issues carry kPlaceholder here; the row bound below is the one Walk leaves in
                // `one`, not `r`.
                r.tetelErtek = r.afaErtek = r.brutto = r.beAr = stock::kPlaceholder;
            }
            r.kiAr = r.keszletMenny = r.keszletErtek = stock::kPlaceholder;
            std::vector<stock::WalkRow> one{r};
            // One row per call, with rounding digits m % 4, the same Kerekites
            // InsertBenchMaterials gave the material.
            const stock::WalkOutcome out = stock::Walk(one, q[size_t(m)], v[size_t(m)], m % 4, false, rate);
            q[size_t(m)] = out.q;
            v[size_t(m)] = out.v;
            p[size_t(m)] = out.p;
            const stock::WalkRow& w = one[0];
            // Receipts by supplier, issues by groups of 100 materials: 10 documents a step each.
            const int doc = i * 10 + (receipt ? m % 10 : m * 10 / shape.materials) + 1;
            ins.bind(1, QString::number(doc).rightJustified(8, u'0')).bind(2, d).bind(3, w.key.bk).bind(4, w.key.mozgnem);
            ins.bind(5, Nyilv(m));
            ins.bind(6, receipt ? QString::number(m % 10 + 2).rightJustified(5, u'0') : QStringLiteral("00001"));
            ins.bind(7, w.tetelMenny).bind(8, w.tetelErtek).bind(9, w.afaErtek).bind(10, w.brutto);
            ins.bind(11, w.beAr).bind(12, w.kiAr).bind(13, w.keszletMenny).bind(14, w.keszletErtek);
            // Sorszam reads year/document, such as "2024/00041".
            ins.bind(15, QString(year + u'/' + QString::number(doc).rightJustified(5, u'0')));
            ins.exec();
            ins.reset();
        }
    }
    {
        // The last Walk outcome per material, so the material table agrees with its last ledger
        // row.
        db::Statement fig(db, "UPDATE \"Anyag.DB\" SET NyilvAr = ?, KeszletMennyiseg = ?, KeszletErtek = ? "
                              "WHERE FokonyviSzam = '101' AND NyilvSzam = ?");
        for (int m = 0; m < shape.materials; ++m) {
            fig.bind(1, p[size_t(m)]).bind(2, q[size_t(m)]).bind(3, v[size_t(m)]).bind(4, Nyilv(m));
            fig.exec();
            fig.reset();
        }
    }
    // The ledger's year is the store room's working year, as the year boxes of the screens offer it.
    db.exec("INSERT INTO \"Munkaev.DB\" (MunkaEv, AktivEv) VALUES (:ev, 1)", {{":ev", year}});
    // Documents end at n × 10, so the next free number is n × 10 + 1: 10 steps give "00101".
    db.exec("INSERT INTO \"Sorszam.DB\" (Ev, Sorsz) VALUES (:ev, :s)",
            {{":ev", year}, {":s", QString::number(n * 10 + 1).rightJustified(5, u'0')}});
    if (extra)
        extra(db);
    tx.commit();
}

BenchLedger::~BenchLedger() = default;

// The old connection closes before the new one opens the same files; store room 1 is made default
// again on it.
void BenchLedger::reopen()
{
    m_db.reset();
    m_db = std::make_unique<db::Database>(m_dir.path());
    m_db->setDefaultStoreRoom(1);
}

void BenchLedger::close()
{
    m_db.reset();
}

// fdatasync first writes the dirty pages so that FADV_DONTNEED can drop them; a file that fails to
// open is skipped.
void BenchLedger::coldStart()
{
    m_db.reset();
    for (const QString& file : {QDir(m_dir.path()).filePath(QLatin1String(db::Database::kFileName)),
                                QDir(m_dir.path()).filePath(QStringLiteral("Raktar_1/") + QLatin1String(db::Database::kFileName))}) {
        const int fd = ::open(file.toLocal8Bit().constData(), O_RDONLY);
        if (fd >= 0) {
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
    m_db = std::make_unique<db::Database>(m_dir.path());
    m_db->setDefaultStoreRoom(1);
}

// Only store room 1's file, not the root's; QFileInfo gives 0 for a missing file.
qint64 BenchLedger::storeRoomBytes() const
{
    return QFileInfo(QDir(m_dir.path()).filePath(QStringLiteral("Raktar_1/") + QLatin1String(db::Database::kFileName)))
        .size();
}

// Only storage and the four shape fields are compared, not `extra`: a call with the same shape
// gets the ledger built with the first call's `extra`. reset() runs before the new ledger is
// built, so its folder goes first.
BenchLedger& Ledger(Storage storage, const LedgerShape& shape, const std::function<void(db::Database&)>& extra)
{
    static std::unique_ptr<BenchLedger> current;
    if (!current || current->storage() != storage || current->shape().rows != shape.rows
        || current->shape().materials != shape.materials || current->shape().first != shape.first
        || current->shape().last != shape.last) {
        current.reset();
        current = std::make_unique<BenchLedger>(storage, shape, extra);
    }
    return *current;
}

benchmark::internal::Benchmark* Register(const std::string& name, void (*fn)(benchmark::State&), int rows)
{
    // Unset, zero or non-numeric gives 5 repetitions.
    const int reps = qEnvironmentVariableIntValue("GABROLIX_BENCH_REPS");
    return benchmark::RegisterBenchmark(name.c_str(), fn)
        ->Arg(rows)
        ->Repetitions(reps > 0 ? reps : 5)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true);
}

// Parts that are not positive numbers are dropped: "10000,abc,-5" gives {10000}; with none left,
// nothing is registered.
std::vector<int> Sizes()
{
    const QByteArray env = qgetenv("GABROLIX_BENCH_SIZES");
    if (env.isEmpty())
        return {10'000, 100'000, 1'000'000};
    std::vector<int> out;
    for (const QByteArray& part : env.split(','))
        if (part.toInt() > 0)
            out.push_back(part.toInt());
    return out;
}

}  // namespace gabrolix::bench
