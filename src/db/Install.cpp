/*
 * Builds a new installation from InstallOptions. CreateInstalledDatabase first checks the options
 * and that the directory holds neither the root's file nor any store-room directory. It then
 * creates the root's tables and writes the Superuser and one raktarak row per requested store room
 * in a single root transaction. Next it creates every store room up to kMaxStoreRooms and fills
 * each through WriteShippedRows, and last it writes the alias into the engine configuration.
 * WriteShippedRows fills one store room's tables inside a transaction on that room, with
 * InsertRows doing the key-and-name tables.
 */
#include "db/Install.h"
#include "db/RoomTable.h"

#include "base/Password.h"
#include "db/Database.h"
#include "db/EngineConfig.h"
#include "db/FoodGroups.h"

#include <QDir>
#include <QFileInfo>
#include <iterator>

namespace gabrolix::db {

namespace {

// Dish kinds of the variety index (ValtAzon, Etelfeleseg): the first digit is the group,
// 1 soups, 2 meat dishes, 3 vegetable stews, 4 side dishes.
const ShippedRow kDishKinds[] = {
    {"101", "Zöldségleves"},
    {"102", "Húsleves, erőleves"},
    {"103", "Krémleves"},
    {"104", "Gyümölcsleves"},
    {"105", "Hüvelyesleves (bab, lencse, borsó)"},
    {"106", "Raguleves"},
    {"107", "Gulyásleves"},
    {"108", "Gombaleves"},
    {"109", "Burgonyaleves"},
    {"110", "Paradicsomleves"},
    {"111", "Káposztaleves"},
    {"112", "Tejes leves"},
    {"113", "Halleves"},
    {"114", "Tojásleves, rántott leves"},
    {"201", "Sertéshúsétel"},
    {"202", "Marhahúsétel"},
    {"203", "Borjúhúsétel"},
    {"204", "Csirkehúsétel"},
    {"205", "Pulykahúsétel"},
    {"206", "Kacsa-, libahúsétel"},
    {"207", "Juh-, bárányhúsétel"},
    {"208", "Vadhúsétel"},
    {"209", "Halétel"},
    {"210", "Darált húsból készült étel (fasírt, vagdalt)"},
    {"211", "Belsőségből készült étel (máj, zúza, szív)"},
    {"212", "Húskészítményből készült étel (virsli, kolbász)"},
    {"301", "Burgonyafőzelék"},
    {"302", "Sárgaborsó-főzelék"},
    {"303", "Zöldborsó-főzelék"},
    {"304", "Zöldbabfőzelék"},
    {"305", "Tökfőzelék"},
    {"306", "Spenótfőzelék"},
    {"307", "Sóskafőzelék"},
    {"308", "Kelkáposzta-főzelék"},
    {"309", "Káposztafőzelék"},
    {"310", "Lencsefőzelék"},
    {"311", "Babfőzelék (szárazbab)"},
    {"312", "Sárgarépa-főzelék"},
    {"313", "Karalábéfőzelék"},
    {"314", "Karfiolfőzelék"},
    {"315", "Vegyes zöldségfőzelék"},
    {"316", "Lecsó"},
    {"401", "Főtt burgonya (sós, petrezselymes)"},
    {"402", "Burgonyapüré"},
    {"403", "Sült burgonya (hasáb, steak, héjas)"},
    {"404", "Párolt rizs"},
    {"405", "Zöldséges rizs (rizi-bizi)"},
    {"406", "Főtt tészta"},
    {"407", "Galuska, nokedli"},
    {"408", "Tarhonya"},
    {"409", "Egyéb gabonaköret (bulgur, köles, hajdina, kuszkusz)"},
    {"410", "Párolt zöldségköret"},
    {"411", "Hüvelyes köret (párolt lencse, bab)"},
    {"412", "Knédli, gombóc"},
    {"413", "Krokett"},
};

// Inserts each row of the half-open range [first, last) into `table`, putting the key under
// keyField and the name under nameField; an empty range inserts nothing. Keys are decoded as
// Latin-1 and names as UTF-8, so accented names in a ShippedRow table must be UTF-8 bytes. Only
// the table name is double-quoted in the SQL; the field names go in as given.
void InsertRows(Database& db, const QString& table, const char* keyField, const char* nameField,
                const ShippedRow* first, const ShippedRow* last)
{
    // The statement text is built once; only the bound :k and :n values change from row to row.
    const QString sql = QStringLiteral("INSERT INTO \"%1\" (%2, %3) VALUES (:k, :n)")
                            .arg(table, QLatin1String(keyField), QLatin1String(nameField));
    for (const ShippedRow* r = first; r != last; ++r)
        db.exec(sql, {{QStringLiteral(":k"), QString::fromLatin1(r->key)}, {QStringLiteral(":n"), QString::fromUtf8(r->name)}});
}

}  // namespace

void WriteShippedRows(Database& db, int storeRoom)
{
    // Every insert below runs under this one transaction on the store room, and the commit comes
    // only after all three tables are written.
    Transaction tx(db, {storeRoom});
    const std::vector<ShippedRow>& groups = ShippedFoodGroups();
    InsertRows(db, RoomTable(storeRoom, "Anyagcsoport.DB"), "Kod", "Megnevezes", groups.data(),
               groups.data() + groups.size());
    // The age groups with blank norms: the institution enters its own.
    for (const char* name : ShippedAgeGroups())
        db.exec(QStringLiteral("INSERT INTO \"%1\" (Megnevezes) VALUES (:n)").arg(RoomTable(storeRoom, "TapRendelet.DB")),
                {{QStringLiteral(":n"), QString::fromUtf8(name)}});
    InsertRows(db, RoomTable(storeRoom, "Etelfeleseg.DB"), "ValtAzon", "Etelfeleseg", std::begin(kDishKinds),
               std::end(kDishKinds));
    tx.commit();
}

// The checks run before anything is touched on disk. The "exit" test is an exact, case-sensitive
// match, and a password of spaces passes because only an empty one is refused. For example,
// storeRooms 0 or kMaxStoreRooms+1 is refused with the range in the message.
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
    // All possible store-room directories are checked, not just the first o.storeRooms, because
    // the loop below creates every one of them.
    for (int n = 1; n <= Database::kMaxStoreRooms; ++n)
        if (QFileInfo::exists(dir.filePath(RoomDir(n))))
            throw DbError(QStringLiteral("A könyvtárban már van raktár: %1")
                              .arg(QDir::toNativeSeparators(dir.filePath(RoomDir(n)))));

    Database db(o.dir, Database::Mode::Create);
    // The root's tables must exist before the transaction below writes the Superuser and raktarak
    // rows into them.
    db.createRootTables();
    {
        Transaction tx(db, {Transaction::kRoot});
        // The Superuser gets security level 5, and only the HashPassword result is stored.
        db.exec(QStringLiteral("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES (:n, :p, 5)"),
                {{":n", o.superuser}, {":p", HashPassword(o.password)}});
        // RaktarKod counts from 1. For example, storeRooms 3 gives the codes 1, 2 and 3, named
        // "Raktár 1" to "Raktár 3".
        for (int n = 1; n <= o.storeRooms; ++n)
            db.exec(QStringLiteral("INSERT INTO \"raktarak.db\" (RaktarKod, RaktarNev) VALUES (:k, :n)"),
                    {{":k", n}, {":n", QStringLiteral("Raktár %1").arg(n)}});
        tx.commit();
    }
    // Runs for every store room up to kMaxStoreRooms whatever o.storeRooms says, so that number
    // only decides how many raktarak rows exist.
    for (int n = 1; n <= Database::kMaxStoreRooms; ++n) {
        db.createStoreRoom(n);
        WriteShippedRows(db, n);
    }

    EngineConfig config(o.engineConfigFile.isEmpty() ? EngineConfig::DefaultFile() : o.engineConfigFile);
    config.set(EngineConfig::aliasPath(o.alias), QStringLiteral("PATH"), dir.absolutePath());
    // The Paradox INIT section is added with an empty NET DIR only when it is absent, so a setting
    // already in the file is kept.
    if (!config.hasPath(QStringLiteral("\\DRIVERS\\PARADOX\\INIT\\")))
        config.set(QStringLiteral("\\DRIVERS\\PARADOX\\INIT\\"), QStringLiteral("NET DIR"), QString());
    // The configuration is written last, so a failure in any earlier step leaves the configuration
    // file untouched.
    config.save();
}

}  // namespace gabrolix::db
