// The demo kitchen that ./run loads: it goes into a newly installed database whole,
// its receipt through the ledger, its dishes recalculated.
#include "DemoKitchen.h"

#include "alacarte/CartAr.h"
#include "menu/EtlapHeti.h"

#include "db/Database.h"
#include "db/Install.h"

#include "ration/AutoKivetel.h"
#include "ration/Kiszabat.h"
#include "ration/KiszabatKiadas.h"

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
    const QDate today(2025, 3, 12);  // a week inside the year: all five days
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

    // À la carte: every day of the week has a line in each of the three groups, each line
    // priced, each price's margin giving back its gross price.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Raktar_1\\CartCsop.db\""), 3);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT e.Datum || e.Csoport) FROM \"Raktar_1\\CartEtlap.DB\" e JOIN "
                    "\"Raktar_1\\CartCsop.db\" g USING (Csoport) JOIN \"Raktar_1\\CartBear.DB\" b ON "
                    "b.FokSzam = e.FokSzam AND b.Etelkod = e.Etelkod WHERE e.NettoAnyag = -1 AND e.Letszam > 0"),
              15);
    EXPECT_EQ(alacarte::BuildTmpBear(db, 1, today), 4);
    db::Statement st(db, "SELECT CASE WHEN b.FokSzam = '1000' THEN r.Netto / 100 ELSE a.NyilvAr END, b.Haszonkulcs, "
                         "b.Fixar FROM \"Raktar_1\\CartBear.DB\" b LEFT JOIN \"Raktar_1\\ReceptFej.DB\" r ON "
                         "r.EtelKod = b.Etelkod LEFT JOIN \"Raktar_1\\Anyag.DB\" a ON a.FokonyviSzam = b.FokSzam "
                         "AND a.NyilvSzam = b.Etelkod");
    int prices = 0;
    while (st.step()) {
        ++prices;
        EXPECT_GT(st.real(0), 0);
        EXPECT_GT(st.real(1), 0);
        EXPECT_NEAR(alacarte::ArHaszonkulcsbol(st.real(0), 27, st.real(1)).brutto, st.real(2), 1.0);
    }
    EXPECT_EQ(prices, 4);

    // The weekly menu lists the meals in the order of the day.
    const auto rows = menu::FillTmpEtlapHeti(db, 1, monday, monday.addDays(4), {"01", "02", "03"});
    const auto titles = menu::SorCimek(rows, menu::SorRend::TipEnorma);
    EXPECT_EQ(QStringList(titles.begin(), titles.begin() + 3),
              (QStringList{QString::fromUtf8("01 Tízórai óvoda"), QString::fromUtf8("02 Ebéd óvoda"),
                           QString::fromUtf8("03 Uzsonna óvoda")}));
}

namespace {

// The day's ration of the three demo meals, computed and issued as the ration form does.
bool IssueRation(db::Database& db, const QDate& day, int munkaEv)
{
    ration::KiszabatContext k;
    k.kiszabatDatum = day;
    k.etkKodok = QStringList{"01", "02", "03"};
    k.aktivRaktar = 1;
    k.munkaEv = munkaEv;
    k.loginUser = "rendszergazda";
    ration::Kiszabat r(db, k);
    r.LoadLeltar();
    r.BuildTmpEtlap();
    r.ShowNezet4();
    stock::Context c;
    c.loginUser = k.loginUser;
    c.munkaEv = munkaEv;
    c.storeRoom = 1;
    ration::TfrmRaktarAutoKivetel doc(db, c);
    ration::KiadasInput in;
    in.storeRoom = 1;
    in.kiszabatDatum = day;
    in.etkKodok = k.etkKodok;
    in.today = day;
    return ration::KiadKiszabat(db, doc, in).issued;
}

}  // namespace

// The receipt lasts the whole demo week, and the week keeps to the work year: a week
// across New Year loses its days in the other year (before the receipt, or in a year
// not opened yet) instead of offering rations that cannot be issued.
TEST(DemoKitchenTest, EveryMenuDayOfTheWorkYearCanBeIssued)
{
    struct Case {
        QDate today;
        QStringList days;
    };
    const Case cases[] = {
        {QDate(2025, 3, 12), {"2025-03-10", "2025-03-11", "2025-03-12", "2025-03-13", "2025-03-14"}},
        {QDate(2025, 1, 1), {"2025-01-01", "2025-01-02", "2025-01-03"}},  // the week began in 2024
        {QDate(2025, 12, 31), {"2025-12-29", "2025-12-30", "2025-12-31"}},  // it ends in 2026
        {QDate(2026, 12, 26), {"2026-12-28", "2026-12-29", "2026-12-30", "2026-12-31"}},  // a Saturday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("db");
        db::CreateInstalledDatabase({dir, "rendszergazda", "jelszo", 2, tmp.filePath("engine.cfg")});
        db::Database db(dir);
        demo::LoadDemoKitchen(db, QStringLiteral(GABROLIX_RESOURCES "/demo"), 1, c.today);
        for (const char* table : {"Etlap.DB", "Letszam.DB"}) {
            QStringList days;
            db::Statement st(db, QStringLiteral("SELECT DISTINCT Datum FROM \"Raktar_1\\%1\" ORDER BY 1").arg(table));
            while (st.step())
                days << st.value(0).toDate().toString(Qt::ISODate);
            EXPECT_EQ(days.join(u' ').toStdString(), c.days.join(u' ').toStdString()) << table;
        }
        for (const QString& day : c.days)
            EXPECT_TRUE(IssueRation(db, QDate::fromString(day, Qt::ISODate), c.today.year())) << day.toStdString();
    }
}
