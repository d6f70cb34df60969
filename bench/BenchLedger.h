#pragma once
// The ledger the benchmarks run on, shaped as a kitchen's ledger grows: 1 000
// materials, rows written in date order with the materials interleaved (an
// opening row each on the first day, then receipts and issues), the running
// figures as the posting walk computes them, documents of 100 items. On a file
// on disk (synchronous=FULL, as the program runs) or on tmpfs.

#include "BenchDatabase.h"
#include "db/Database.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gabrolix::bench {

enum class Storage { Disk, Tmpfs };

// "disk" or "tmpfs", for benchmark names.
QString StorageName(Storage s);
// Disk: GABROLIX_BENCH_DISK, else the system's temporary folder; tmpfs: /dev/shm.
QString StorageDir(Storage s);

struct LedgerShape {
    int rows = 10'000;  // a multiple of `materials`
    int materials = 1000;
    QDate first{2024, 1, 1};  // the opening rows' day
    QDate last{2024, 12, 31};  // the dates spread up to this day
};

// The default shape with this many rows.
inline LedgerShape Shape(int rows)
{
    LedgerShape s;
    s.rows = rows;
    return s;
}

class BenchLedger {
public:
    // `extra` writes further rows (recipes, menus) in the same transaction.
    BenchLedger(Storage storage, const LedgerShape& shape,
                const std::function<void(db::Database&)>& extra = {});
    ~BenchLedger();

    db::Database& db() { return *m_db; }
    const LedgerShape& shape() const { return m_shape; }
    Storage storage() const { return m_storage; }
    int steps() const { return m_shape.rows / m_shape.materials; }
    // The day of step `i`: every material has one row per step.
    QDate stepDate(int i) const;

    // A fresh connection, as a program starting on the files; the old one is closed.
    void reopen();
    // Closes the connection (before a fork: another process opens its own); reopen() ends it.
    void close();
    // Closes the connection and drops the files' pages from the operating
    // system's cache, so that the next reads come from the disk; then reopens.
    void coldStart();
    qint64 storeRoomBytes() const;
    // The alias root: the root's file and Raktar_1/ below it.
    QString dir() const { return m_dir.path(); }

    static QString Nyilv(int m);

private:
    Storage m_storage;
    LedgerShape m_shape;
    BenchTempDir m_dir;
    std::unique_ptr<db::Database> m_db;
};

// One ledger per (storage, shape) at a time: a benchmark of another size drops
// the last one, so a run over 10k, 100k and 1M holds one big file at a time.
BenchLedger& Ledger(Storage storage, const LedgerShape& shape,
                    const std::function<void(db::Database&)>& extra = {});

// Registers `fn` under `name` for one ledger size, repeated (GABROLIX_BENCH_REPS,
// default 5) with the minimum beside Google Benchmark's median.
benchmark::internal::Benchmark* Register(const std::string& name, void (*fn)(benchmark::State&), int rows);
// The sizes of the ledger: 10k, 100k, 1M (GABROLIX_BENCH_SIZES="10000,100000" narrows).
std::vector<int> Sizes();

// The ledger's index variants, for measuring what an index costs and gives:
// GABROLIX_BENCH_INDEX = "none" (no date index) or "wide" (no date index,
// OrderCal carrying the summed columns); empty: the registry's. The indexes
// are changed before the rows are written; a reopened connection restores them.
QString IndexVariant();

}  // namespace gabrolix::bench
