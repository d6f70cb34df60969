// The store room's backup by ledger size, on disk: what a user waits for after
// "Raktár mentés tetszőleges helyre" (the snapshot through SQLite's online
// backup, then the archive), beside its floor, the snapshot alone (a scratch copy, as the backup makes). The counters
// give the archive's and the store room's size.
#include "BenchLedger.h"

#include "admin/backup/Backup.h"
#include "db/NoFollow.h"
#include "db/Snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace gabrolix;
using namespace gabrolix::bench;

namespace {

void BM_StoreRoomBackup(benchmark::State& state)
{
    BenchLedger& l = Ledger(Storage::Disk, Shape(int(state.range(0))));
    const QString archive = QDir(l.dir()).filePath(QStringLiteral("mentes.zip"));
    const QString staging = QDir(l.dir()).filePath(QStringLiteral("Backup"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(archive);
        state.ResumeTiming();
        try {
            admin::MakeBackup({l.dir(), admin::Scope::StoreRoom, 1}, archive, staging);
        } catch (const admin::Error& e) {
            state.SkipWithError(e.message().toUtf8().constData());
            break;
        }
    }
    state.counters["archive_MB"] = double(QFileInfo(archive).size()) / (1 << 20);
    state.counters["db_MB"] = double(l.storeRoomBytes()) / (1 << 20);
    QFile::remove(archive);
}

void BM_SnapshotOnly(benchmark::State& state)
{
    BenchLedger& l = Ledger(Storage::Disk, Shape(int(state.range(0))));
    const QString source = db::NoLinkName(l.dir(), QStringLiteral("Raktar_1/") + admin::kDbFile);
    const QString copy = db::NoLinkName(l.dir(), QStringLiteral("masolat.sqlite"));
    for (auto _ : state)
        db::SnapshotFile(source, copy, 8000, db::CopyKind::Scratch);
    QFile::remove(copy);
}

const bool kRegistered = [] {
    for (int rows : Sizes()) {
        Register("StoreRoomBackup/disk", BM_StoreRoomBackup, rows)->Unit(benchmark::kMillisecond)->Iterations(1);
        Register("SnapshotOnly/disk", BM_SnapshotOnly, rows)->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    return true;
}();

}  // namespace
