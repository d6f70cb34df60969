// Work tables private to a connection, and the indexes every analysis query reads through.

#include "AnalysisTest.h"
#include "analysis/AnyagHo.h"
#include "analysis/Beallas.h"
#include "analysis/Letszam.h"
#include "db/PrivateTable.h"

namespace analysistest {
namespace {

TEST_F(AnalysisTest, TwoWorkstationsRunTheSameAnalysisApart)
{
    data->meal("01", "Reggeli", 100);
    data->meal("02", "Ebéd", 300);
    data->letszam(QDate(2024, 3, 4), "01", 10);
    data->letszam(QDate(2024, 3, 4), "02", 20);
    // What an older version left in the store room's shared table.
    db->exec("INSERT INTO \"Raktar_1\\TmpLetszam.db\" (EtkKod, Letszam) VALUES ('99', 1)");

    db::Database other(tmp.path());
    other.setDefaultStoreRoom(1);
    db::PrivateTable mine(*db, "TmpLetszam.db");
    db::PrivateTable theirs(other, "TmpLetszam.db");
    EXPECT_TRUE(mine.dataset().IsEmpty());  // nothing to export before the first run

    const Period p{QDate(2024, 3, 1), QDate(2024, 3, 31)};
    RunLekLetszam(*db, {1, p, {"01"}}, mine);
    RunLekLetszam(other, {1, p, {"02"}}, theirs);
    EXPECT_EQ(Rows(mine.dataset(), {"EtkKod", "Letszam"}), QStringList{"01|10"});
    EXPECT_EQ(Rows(theirs.dataset(), {"EtkKod", "Letszam"}), QStringList{"02|20"});
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar_1\\TmpLetszam.db\"").toInt(), 1);

    // A re-created matrix keeps its own columns on each connection.
    db::PrivateTable hoMine(*db, "TmpLetszHo.DB");
    db::PrivateTable hoTheirs(other, "TmpLetszHo.DB");
    RunLekLetszHo(*db, {1, 2024, 3, {"01", "02"}}, hoMine);
    RunLekLetszHo(other, {1, 2024, 3, {"02"}}, hoTheirs);
    EXPECT_EQ(hoMine.dataset().FieldCount(), 3);
    EXPECT_EQ(hoTheirs.dataset().FieldCount(), 2);
}

TEST_F(AnalysisTest, EveryQueryReadsThroughAnIndex)
{
    const Period year{QDate(2024, 1, 1), QDate(2024, 12, 31)};
    const MozgnemRange all{"00", "08"};
    const QStringList codes{"01", "02", "03"};
    const std::pair<const char*, Stmt> stmts[] = {
        {"headcount rows", LekLetszamSql({1, year, codes, false})},
        {"headcount merged", LekLetszamSql({1, year, codes, true})},
        {"matrix", LekLetszHoSql({1, 2024, 3, codes, false})},
        {"monthly budget", AnyagHoNormaSql({1, 2024, 3, all})},
        {"monthly usage", AnyagHoFelhSql({1, 2024, 3, all})},
        {"balance of lines", NapiErtSql(1, year, codes)},
        {"balance budget", BeallasNormaSql(1, year, all)},
        {"balance usage", BeallasFelhSql(1, year, all)},
        {"materials per meal", AnyaglistaSql(1, year, codes, true)},
        {"materials summed", AnyaglistaSql(1, year, codes, false)},
        {"headcount per meal", EtkLetszamSql(1, year, all, codes)},
    };
    for (const auto& [name, stmt] : stmts) {
        const QStringList plan = QueryPlan(*db, stmt);
        // The meal table of a few rows may be read whole.
        EXPECT_EQ(TableScans(plan, {"e"}), QStringList()) << name << ": " << plan.join(" / ").toStdString();
    }
    // The usage is summed from the index alone.
    EXPECT_TRUE(QueryPlan(*db, BeallasFelhSql(1, year, all)).join(' ').contains("COVERING INDEX"));
}

}  // namespace
}  // namespace analysistest
