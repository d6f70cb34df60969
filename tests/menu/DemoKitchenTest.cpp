// The demo kitchen that ./run loads: it goes into a newly installed database whole,
// its receipt through the ledger, its dishes recalculated.
#include "DemoKitchen.h"

#include "db/Database.h"
#include "db/Install.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace gabrolix;

TEST(DemoKitchenTest, LoadsIntoANewInstallation)
{
    EXPECT_EQ(demo::DemoMonday(QDate(2025, 3, 12)), QDate(2025, 3, 10));  // a Wednesday: its week
    EXPECT_EQ(demo::DemoMonday(QDate(2025, 3, 15)), QDate(2025, 3, 17));  // a Saturday: the next week

    QTemporaryDir tmp;
    const QString dir = tmp.filePath("db");
    db::CreateInstalledDatabase({dir, "rendszergazda", "jelszo", 2, tmp.filePath("engine.cfg")});
    db::Database db(dir);
    const QDate today = QDate::currentDate();
    demo::LoadDemoKitchen(db, QStringLiteral(GABROLIX_RESOURCES "/demo"), 1, today);

    const auto count = [&](const char* sql) { return db.scalar(QString::fromUtf8(sql)).toInt(); };
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Raktar_1\\Allergen.DB\" WHERE Jeloles IS NOT NULL"), 14);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Raktar_1\\Etkezesek.DB\" WHERE Norma > 0"), 3);
    // Every material received, its book stock and value kept by the ledger.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Raktar_1\\Anyag.DB\" WHERE KeszletMennyiseg > 0 AND KeszletErtek > 0 "
                    "AND Energia > 0"), 12);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT Sorszam) FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam = '00000001'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Raktar_1\\ReceptFej.DB\" WHERE Netto > 0 AND Energia > 0"), 3);
    // A week of menus and headcounts from the demo Monday.
    const QDate monday = demo::DemoMonday(today);
    EXPECT_EQ(db.scalar("SELECT MIN(Datum) || '/' || MAX(Datum) FROM \"Raktar_1\\Etlap.DB\"").toString(),
              monday.toString(Qt::ISODate) + u'/' + monday.addDays(4).toString(Qt::ISODate));
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Raktar_1\\Letszam.DB\" WHERE Letszam > 0"), 15);
    // Every menu line names a dish or a material that exists.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Raktar_1\\Etlap.DB\" e WHERE NOT EXISTS (SELECT 1 FROM "
                    "\"Raktar_1\\ReceptFej.DB\" r WHERE e.FokSzam = '1000' AND r.EtelKod = e.Etelkod) AND NOT EXISTS "
                    "(SELECT 1 FROM \"Raktar_1\\Anyag.DB\" a WHERE a.FokonyviSzam = e.FokSzam AND a.NyilvSzam = e.Etelkod)"),
              0);
}
