/*
 * Sets up each ledger test's database in a temporary directory: root tables, store room 1 as the
 * default, six materials and a second VAT code, with a StockLedger built over that database and
 * the fixture's Context. Tests post through the ledger, or write rows straight into the tables,
 * and read results back with the field, text, figures and counter helpers. snapshot compares the
 * posting tables before and after a refused operation, and expectConsistent replays every
 * material's rows independently of the engine. The ledger always holds a reference into the
 * current Database, so open and close replace or drop the ledger together with it, and a test that
 * forks must call close first and open afterwards.
 */
#pragma once
// A store room with a few materials, and the checks every ledger test needs:
// a snapshot of the tables a posting may touch, and a recomputation of every
// material's running figures from scratch, written apart from the engine.

#include "base/Rounding.h"
#include "db/Database.h"
#include "stock/StockLedger.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <memory>

namespace stocktest {

using namespace gabrolix;
using namespace gabrolix::stock;

inline bool Near(double a, double b)
{
    // The tolerance is relative to the larger magnitude, and absolute for values below 1: for 1000
    // against 1000.0000005 the difference 5e-7 is within 1e-9 * 1000 = 1e-6, so the two match.
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The key is fok and nyilv, as FokonyviSzam and NyilvSzam in Anyag.DB, and kerekites is the number
// of decimals expectConsistent rounds the running quantity to.
struct Mat {
    const char* fok;
    const char* nyilv;
    const char* name;
    int kerekites;
};

// Liszt and Cukor for the worked examples, one material per rounding digit count.
inline const Mat kLiszt{"101", "0001", "Liszt", 2};
inline const Mat kCukor{"101", "0002", "Cukor", 0};
inline const Mat kRound[4] = {{"201", "0000", "K0", 0}, {"201", "0001", "K1", 1}, {"201", "0002", "K2", 2},
                              {"201", "0003", "K3", 3}};

class StockTest : public ::testing::Test {
protected:
    // The ledger is made last because it is built from both db and ctx. VAT code '02' at 5 % sits
    // beside the '01' that materials and inputs use, and expectConsistent rates '01' at 27 %, '02'
    // at 5 % and any other code at 0.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        open(db::Database::Mode::Create);
        db->createRootTables();
        db->createStoreRoom(1);
        db->setDefaultStoreRoom(1);
        for (const Mat& m : {kLiszt, kCukor, kRound[0], kRound[1], kRound[2], kRound[3]})
            addMaterial(m);
        db->exec("INSERT INTO \"Afa.DB\" (AfaKod, AfaCsoport, Datum, AfaErtek) VALUES ('02', '02', '2012-01-01', 5)");
        ctx.loginUser = "kata";
        ctx.munkaEv = 2024;
        ledger = std::make_unique<StockLedger>(*db, ctx);
    }

    // The old ledger is dropped before the database it points into is replaced. Create mode builds
    // no ledger, so SetUp makes one after creating the tables.
    void open(db::Database::Mode mode = db::Database::Mode::OpenExisting)
    {
        ledger.reset();
        db = std::make_unique<db::Database>(tmp.path(), mode);
        if (mode == db::Database::Mode::OpenExisting) {
            db->setDefaultStoreRoom(1);
            ledger = std::make_unique<StockLedger>(*db, ctx);
        }
    }
    // The ledger goes first because it refers to the Database.
    void close()
    {
        ledger.reset();
        db.reset();
    }

    // Each material starts with NyilvAr, quantity and value at 0, and expectConsistent starts its
    // replay from those figures.
    void addMaterial(const Mat& m, double min = 0, double max = 0)
    {
        db->exec("INSERT INTO \"Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, AfaCsoport, Kerekites, NyilvAr, "
                 "KeszletMennyiseg, KeszletErtek, KeszletMin, KeszletMax) VALUES (:f, :n, :m, '01', :k, 0, 0, 0, :mi, :ma)",
                 {{":f", m.fok}, {":n", m.nyilv}, {":m", m.name}, {":k", m.kerekites}, {":mi", min}, {":ma", max}});
    }
    // The fixture's ctx is kept in step with the ledger's, so a later open() builds the new ledger
    // with the same context.
    void setContext(const Context& c)
    {
        ctx = c;
        ledger->setContext(c);
    }

public:
    // A receipt item as the receipt form fills it: totals from the unit price at 27 %.
    static TetelInput Receipt(const QString& biz, QDate d, const Mat& m, double menny, double beAr,
                              const QString& mozgnem = "01", const QString& partner = "00002")
    {
        TetelInput in;
        in.bizSzam = biz;
        in.datum = d;
        in.mozgnem = mozgnem;
        in.partAzon = partner;
        in.fokSzla = m.fok;
        in.nyilvSzam = m.nyilv;
        in.tetelMenny = menny;
        in.beAr = beAr;
        // For example 3 at 33.3333 gives 99.9999, so the value is 100.00, the VAT is
        // RoundHalfEven(2700, 0) / 100 = 27, and the gross is 127.
        in.tetelErtek = RoundHalfEven(menny * beAr, 2);
        in.afaErtek = RoundHalfEven(in.tetelErtek * 27, 0) / 100;
        in.brutto = in.tetelErtek + in.afaErtek;
        in.afaKod = "01";
        in.lejarat = d.addDays(30);
        return in;
    }
    // No value, VAT or gross is set here, so the ledger derives them from the running average
    // price, and expectConsistent checks TetelErtek = quantity * price on such rows.
    static TetelInput Issue(const QString& biz, QDate d, const Mat& m, double menny, const QString& mozgnem = "03",
                            const QString& partner = "00001")
    {
        TetelInput in;
        in.bizSzam = biz;
        in.datum = d;
        in.mozgnem = mozgnem;
        in.partAzon = partner;
        in.fokSzla = m.fok;
        in.nyilvSzam = m.nyilv;
        in.tetelMenny = menny;
        in.afaKod = "01";
        return in;
    }
protected:
    static TetelInput Modify(qint64 id, TetelInput in)
    {
        in.mode = Mode::Modify;
        in.raktAzon = id;
        return in;
    }

    // Posts and expects it to go through; the new row's id.
    qint64 post(const TetelInput& in)
    {
        const PostResult r = ledger->PostRaktarTetel(in);
        // On a refusal, the ledger's last message is shown as the failure text.
        EXPECT_TRUE(r.posted) << (r.messages.empty() ? std::string() : r.messages.back().text.toStdString());
        return r.raktAzon;
    }

    double field(qint64 id, const char* name)
    {
        // The column name is pasted into the SQL text, so only a literal column name may be
        // passed.
        return db->scalar(QStringLiteral("SELECT %1 FROM \"Raktar.DB\" WHERE RaktAzon = :id").arg(name), {{":id", id}})
            .toDouble();
    }
    QString text(qint64 id, const char* name)
    {
        return db->scalar(QStringLiteral("SELECT %1 FROM \"Raktar.DB\" WHERE RaktAzon = :id").arg(name), {{":id", id}})
            .toString();
    }
    Figures figures(const Mat& m)
    {
        db::Statement st(*db, "SELECT NyilvAr, KeszletMennyiseg, KeszletErtek FROM \"Anyag.DB\" "
                              "WHERE FokonyviSzam = :f AND NyilvSzam = :n");
        st.bind(":f", m.fok).bind(":n", m.nyilv);
        EXPECT_TRUE(st.step());
        return {st.real(0), st.real(1), st.real(2)};
    }
    QString counter(int year)
    {
        return db->scalar("SELECT Sorsz FROM \"Sorszam.DB\" WHERE Ev = :ev", {{":ev", QString::number(year)}}).toString();
    }
    void closeMonth(QDate d) { db->exec("INSERT INTO \"Napizaras.DB\" (Datum) VALUES (:d)", {{":d", d}}); }

    // Every table a posting may write, byte by byte.
    QByteArray snapshot()
    {
        // Each value is written as its SQLite type digit followed by its content. Integers and
        // reals are both stored as the bytes of a double, text and blobs as their bytes ended by
        // NUL, and each table ends with '#'. Rows come in rowid order, so identical table contents
        // always give identical bytes.
        QByteArray out;
        out.reserve(1 << 18);
        for (const char* table : {"Raktar.DB", "Anyag.DB", "Sorszam.DB"}) {
            db::Statement st(*db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
            sqlite3_stmt* h = st.handle();
            const int n = sqlite3_column_count(h);
            while (st.step()) {
                for (int i = 0; i < n; ++i) {
                    const int type = sqlite3_column_type(h, i);
                    out += char('0' + type);
                    if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
                        const double d = sqlite3_column_double(h, i);
                        out.append(reinterpret_cast<const char*>(&d), sizeof d);
                    } else if (type != SQLITE_NULL) {
                        const int bytes = sqlite3_column_bytes(h, i);
                        out.append(static_cast<const char*>(sqlite3_column_blob(h, i)), bytes);
                        out += '\0';
                    }
                }
            }
            out += '#';
        }
        return out;
    }

    // Recomputes every material from its first row and compares with what is stored.
    // Typed issue values stand only with KiadAr, and never on ration-issue rows.
    void expectConsistent(bool kiadAr = false)
    {
        SCOPED_TRACE("ledger consistency");
        // Rows are replayed in Datum, BK, Mozgnem, RaktAzon order. On one day 'BE' sorts before
        // 'KI', and the opening type '00' sorts before the other receipts.
        db::Statement mats(*db, "SELECT FokonyviSzam, NyilvSzam, Kerekites, NyilvAr, KeszletMennyiseg, KeszletErtek "
                                "FROM \"Anyag.DB\"");
        while (mats.step()) {
            const QString fok = mats.value(0).toString(), nyilv = mats.value(1).toString();
            const int k = int(mats.int64(2));
            db::Statement rows(*db, "SELECT RaktAzon, BK, Mozgnem, TetelMenny, TetelErtek, AfaErtek, Brutto, BeAr, KiAr, "
                                    "KeszletMenny, KeszletErtek, Stat, AfaKod FROM \"Raktar.DB\" "
                                    "WHERE FokSzla = :f AND NyilvSzam = :n ORDER BY Datum, BK, Mozgnem, RaktAzon");
            rows.bind(":f", fok).bind(":n", nyilv);
            double q = 0, v = 0, p = 0;
            bool any = false;
            while (rows.step()) {
                any = true;
                const qint64 id = rows.int64(0);
                const double m = rows.real(3);
                double ertek = rows.real(4);
                if (rows.value(1).toString() == "BE") {
                    // An opening row replaces the running quantity and value with its own, so
                    // everything before it stops counting.
                    if (rows.value(2).toString() == "00") {
                        q = m;
                        v = ertek;
                    } else {
                        // The quantity is rounded to the material's decimals after each receipt,
                        // but the value is added unrounded. With 0 decimals, 2 plus 0.5 gives 2.5,
                        // which rounds to 2 (half to even).
                        q = RoundHalfEven(q + m, k);
                        v += ertek;
                    }
                    p = q != 0 ? v / q : 0;
                    EXPECT_TRUE(Near(rows.real(8), p)) << "KiAr of " << id;
                } else {
                    // An issue is priced from the stock before it, at 0 when that stock is not
                    // positive, and only then reduced and rounded.
                    p = q > 0 ? v / q : 0;
                    q = RoundHalfEven(q - m, k);
                    // A typed value stands only in KiadAr mode and only where Stat is 0. Any other
                    // issue must carry exactly quantity * price and that price in BeAr.
                    const bool typed = kiadAr && rows.int64(11) == 0;
                    if (!typed) {
                        ertek = m * p;
                        EXPECT_TRUE(Near(rows.real(4), ertek)) << "TetelErtek of " << id;
                        EXPECT_TRUE(Near(rows.real(7), p)) << "BeAr of " << id;
                    }
                    v -= ertek;
                    // Once the quantity reaches zero, any value left over from rounding is
                    // cleared.
                    if (q == 0)
                        v = 0;
                    const QString afa = rows.value(12).toString();
                    const double rate = afa == "01" ? 27 : afa == "02" ? 5 : 0;
                    // VAT and gross are expected unrounded, at the rate of the row's AfaKod.
                    EXPECT_TRUE(Near(rows.real(5), ertek * rate / 100)) << "AfaErtek of " << id;
                    EXPECT_TRUE(Near(rows.real(6), ertek + ertek * rate / 100)) << "Brutto of " << id;
                    EXPECT_TRUE(Near(rows.real(8), p)) << "KiAr of " << id;
                }
                EXPECT_GE(q, 0) << id;
                EXPECT_TRUE(Near(rows.real(9), q)) << "KeszletMenny of " << id << ": " << rows.real(9) << " vs " << q;
                EXPECT_TRUE(Near(rows.real(10), v)) << "KeszletErtek of " << id << ": " << rows.real(10) << " vs " << v;
            }
            // A material with no rows must still show a price of 0.
            if (!any)
                p = 0;
            // Anyag.DB mirrors the last row (every material starts at 0, 0, 0).
            EXPECT_TRUE(Near(mats.real(3), p)) << "NyilvAr of " << nyilv.toStdString();
            EXPECT_TRUE(Near(mats.real(4), q)) << "KeszletMennyiseg of " << nyilv.toStdString();
            EXPECT_TRUE(Near(mats.real(5), v)) << "KeszletErtek of " << nyilv.toStdString();
        }
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\" WHERE KeszletErtek = -101010 OR KiAr = -101010")
                      .toInt(),
                  0);
    }

    // Memory-backed where there is one: thousands of commits would wait on the disk.
    static QString TempTemplate()
    {
        // QTemporaryDir replaces the XXXXXX with a unique suffix. The system temp directory is
        // used when /dev/shm is missing or not writable.
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        return shm.isDir() && shm.isWritable() ? QStringLiteral("/dev/shm/gabrolix-stock-XXXXXX")
                                                : QDir::tempPath() + QStringLiteral("/gabrolix-stock-XXXXXX");
    }
    // tmp is declared before db and ledger, so it is destroyed after them and the directory is
    // removed only once the connection is gone.
    QTemporaryDir tmp{TempTemplate()};
    std::unique_ptr<db::Database> db;
    Context ctx;
    std::unique_ptr<StockLedger> ledger;
};

// Dates are given month first, with the year defaulting to 2024, the fixture's work year.
inline QDate D(int m, int d, int y = 2024)
{
    return QDate(y, m, d);
}

}  // namespace stocktest
