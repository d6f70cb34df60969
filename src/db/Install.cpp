#include "db/Install.h"

#include "base/Password.h"
#include "db/Database.h"
#include "db/EngineConfig.h"

#include <QDir>
#include <QFileInfo>

namespace gabrolix::db {

void CreateInstalledDatabase(const InstallOptions& o)
{
    if (o.dir.isEmpty())
        throw DbError(QStringLiteral("Nincs megadva az adatbázis könyvtára."));
    if (o.superuser.trimmed().isEmpty())
        throw DbError(QStringLiteral("Nincs megadva a Superuser neve."));
    if (o.superuser == u"exit")
        throw DbError(QStringLiteral("Az „exit” név nem használható: azzal nem lehet belépni."));
    if (o.password.isEmpty())
        throw DbError(QStringLiteral("A jelszó nem lehet nulla hosszúságú!"));
    if (o.storeRooms < 1 || o.storeRooms > Database::kMaxStoreRooms)
        throw DbError(QStringLiteral("A raktárak száma 1 és %1 között lehet.").arg(Database::kMaxStoreRooms));

    const QDir dir(o.dir);
    if (QFileInfo::exists(dir.filePath(Database::kFileName)))
        throw DbError(QStringLiteral("A könyvtárban már van adatbázis: %1").arg(QDir::toNativeSeparators(dir.absolutePath())));
    for (int n = 1; n <= Database::kMaxStoreRooms; ++n)
        if (QFileInfo::exists(dir.filePath(QStringLiteral("Raktar_%1").arg(n))))
            throw DbError(QStringLiteral("A könyvtárban már van raktár: %1")
                              .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("Raktar_%1").arg(n)))));

    Database db(o.dir, Database::Mode::Create);
    db.createRootTables();
    {
        Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES (:n, :p, 5)"),
                {{":n", o.superuser}, {":p", HashPassword(o.password)}});
        for (int n = 1; n <= o.storeRooms; ++n)
            db.exec(QStringLiteral("INSERT INTO \"raktarak.db\" (RaktarKod, RaktarNev) VALUES (:k, :n)"),
                    {{":k", n}, {":n", QStringLiteral("Raktár %1").arg(n)}});
        tx.commit();
    }
    for (int n = 1; n <= Database::kMaxStoreRooms; ++n)
        db.createStoreRoom(n);

    EngineConfig config(o.engineConfigFile.isEmpty() ? EngineConfig::DefaultFile() : o.engineConfigFile);
    config.set(EngineConfig::aliasPath(o.alias), QStringLiteral("PATH"), dir.absolutePath());
    if (!config.hasPath(QStringLiteral("\\DRIVERS\\PARADOX\\INIT\\")))
        config.set(QStringLiteral("\\DRIVERS\\PARADOX\\INIT\\"), QStringLiteral("NET DIR"), QString());
    config.save();
}

}  // namespace gabrolix::db
