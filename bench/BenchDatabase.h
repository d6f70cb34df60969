#pragma once
// The database every ledger benchmark starts from, and the receipt they post.

#include "db/Database.h"
#include "stock/StockLedger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/vfs.h>

namespace gabrolix::bench {

// Where the benchmarks that must run on a disk put their files:
// GABROLIX_BENCH_DISK_DIR, else the current directory.
inline QString DiskBenchDir()
{
    const QByteArray env = qgetenv("GABROLIX_BENCH_DISK_DIR");
    return env.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(env);
}

// tmpfs costs no fsync and keeps every page in memory: no measure of a workstation.
inline bool OnTmpfs(const QString& path)
{
    constexpr long kTmpfsMagic = 0x01021994;
    struct statfs fs {};
    return statfs(QFile::encodeName(path).constData(), &fs) == 0 && long(fs.f_type) == kTmpfsMagic;
}

// A temporary folder removed however the program ends: when it goes, as a
// QTemporaryDir, and on a fatal signal (a failed check's abort, a crash, an
// interrupt), so that a case gone wrong leaves no ledger of hundreds of MB behind.
class BenchTempDir {
public:
    explicit BenchTempDir(const QString& templatePath) : m_dir(templatePath)
    {
        const QByteArray path = QFile::encodeName(m_dir.path());
        for (Slot& s : Slots()) {
            if (s[0] == '\0' && size_t(path.size()) < s.size()) {
                std::memcpy(s.data(), path.constData(), size_t(path.size()) + 1);
                m_slot = &s;
                break;
            }
        }
        InstallHandlers();
    }
    ~BenchTempDir()
    {
        if (m_slot)
            (*m_slot)[0] = '\0';
    }
    BenchTempDir(const BenchTempDir&) = delete;
    BenchTempDir& operator=(const BenchTempDir&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    bool isValid() const { return m_dir.isValid(); }
    // In a forked child: the folders are the parent's, not the child's to remove.
    static void ForgetInChild()
    {
        for (Slot& s : Slots())
            s[0] = '\0';
    }

private:
    using Slot = std::array<char, 1024>;
    static std::array<Slot, 32>& Slots()
    {
        static std::array<Slot, 32> slots{};
        return slots;
    }
    static void OnFatal(int sig)
    {
        for (Slot& s : Slots()) {
            if (s[0] != '\0') {
                std::error_code ec;
                std::filesystem::remove_all(s.data(), ec);
                s[0] = '\0';
            }
        }
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    static void InstallHandlers()
    {
        static const bool installed = [] {
            for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGINT, SIGTERM, SIGHUP})
                std::signal(sig, OnFatal);
            return true;
        }();
        (void)installed;
    }

    QTemporaryDir m_dir;
    Slot* m_slot = nullptr;
};

// The root tables and store room 1, the default store room, in `dir`.
inline std::unique_ptr<db::Database> CreateBenchDatabase(const QString& dir)
{
    auto db = std::make_unique<db::Database>(dir, db::Database::Mode::Create);
    db->createRootTables();
    db->createStoreRoom(1);
    db->setDefaultStoreRoom(1);
    return db;
}

// The fixture of one size, built by `build(fixture, size)` at its first use and kept
// while the benchmarks of that size run: one big ledger at a time.
template <class Fixture, class Build>
Fixture& OneAtATime(int size, Build build)
{
    static std::map<int, std::unique_ptr<Fixture>> cache;
    if (auto it = cache.find(size); it != cache.end())
        return *it->second;
    cache.clear();
    auto& f = cache[size];
    f = std::make_unique<Fixture>();
    build(*f, size);
    return *f;
}

// The unit "KG" and `count` materials 101/0000.. named "Anyag <m>", rounding digits m % 4.
inline void InsertBenchMaterials(db::Database& db, int count)
{
    db.exec("INSERT INTO \"Mertegys.DB\" (MertKod, Megnevezes) VALUES ('KG', 'kilogramm')");
    db::Statement mat(db, "INSERT INTO \"Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, "
                          "MenySzorzo, AfaCsoport, Kerekites) VALUES ('101', ?, ?, 'KG', 1, '01', ?)");
    for (int m = 0; m < count; ++m) {
        mat.bind(1, QString::number(m).rightJustified(4, u'0')).bind(2, QStringLiteral("Anyag %1").arg(m)).bind(3, m % 4);
        mat.exec();
        mat.reset();
    }
}

// `dishes` dishes 0001.. of `lines` ingredient lines each, over the first `used` materials.
inline void InsertBenchRecipes(db::Database& db, int dishes, int lines, int used)
{
    db::Statement fej(db, "INSERT INTO \"ReceptFej.DB\" (EtelKod, Megnevezes) VALUES (?, ?)");
    db::Statement rec(db, "INSERT INTO \"Recept.DB\" (EtelKod, FokSzla, NyilvSzam, Mennyiseg) VALUES (?, '101', ?, ?)");
    for (int d = 0; d < dishes; ++d) {
        const QString kod = QString::number(d + 1).rightJustified(4, u'0');
        fej.bind(1, kod).bind(2, QStringLiteral("Étel %1").arg(d));
        fej.exec();
        fej.reset();
        for (int l = 0; l < lines; ++l) {
            rec.bind(1, kod).bind(2, QString::number((d * lines + l * 17) % used).rightJustified(4, u'0'));
            rec.bind(3, 1.0 + (d + l) % 5 * 0.35);
            rec.exec();
            rec.reset();
        }
    }
}

// A receipt of 5 at 120 (27 % VAT) from partner 00002.
inline stock::TetelInput BenchReceipt(const QString& bizSzam, const QDate& datum, const QString& fokSzla,
                                      const QString& nyilvSzam)
{
    stock::TetelInput in;
    in.bizSzam = bizSzam;
    in.datum = datum;
    in.mozgnem = QStringLiteral("01");
    in.partAzon = QStringLiteral("00002");
    in.fokSzla = fokSzla;
    in.nyilvSzam = nyilvSzam;
    in.tetelMenny = 5;
    in.beAr = 120;
    in.tetelErtek = 600;
    in.afaErtek = 162;
    in.brutto = 762;
    in.afaKod = QStringLiteral("01");
    return in;
}

}  // namespace gabrolix::bench
