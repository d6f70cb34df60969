/*
 * Tests the à la carte menu groups. CsoportKod turns a typed code into the stored two-digit form
 * or refuses it. The database calls add, rename and delete groups in CartCsop.db, and refuse a
 * deletion while any CartEtlap.DB line uses the group.
 */
#include "CartFixture.h"

#include "alacarte/CartCsop.h"

namespace cartest {
namespace {

TEST(CsoportKod, TwoDigitsForAWholeNumberUpTo99)
{
    // Only one to three plain digits with a value of 0..99 are accepted, padded to two digits.
    // "0005" is refused for its length even though its value is 5, and so are signs, spaces,
    // decimals and the empty string.
    const struct {
        const char* typed;
        const char* stored;  // nullptr: refused
    } cases[] = {{"5", "05"},  {"05", "05"}, {"005", "05"}, {"0", "00"},   {"99", "99"},   {"099", "99"},
                 {"100", nullptr}, {"-1", nullptr}, {"+5", nullptr}, {"5a", nullptr}, {"", nullptr},
                 {" 5", nullptr}, {"abc", nullptr}, {"0005", nullptr}, {"5.0", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<QString> got = CsoportKod(QString::fromLatin1(c.typed));
        if (c.stored)
            EXPECT_EQ(got.value_or("-"), QString::fromLatin1(c.stored));
        else
            EXPECT_FALSE(got);
    }
}

TEST_F(CartTest, GroupsAreStoredOnceUnderTheirCodeAndKeptWhileAMenuLineUsesThem)
{
    QString stored;
    EXPECT_EQ(UjCartCsop(*db, 1, "005", "Saláták", &stored), CsopRefusal::None);
    EXPECT_EQ(stored, "05");
    // "5" is stored as "05", which already exists.
    EXPECT_EQ(UjCartCsop(*db, 1, "5", "Másik", &stored), CsopRefusal::Letezik);
    EXPECT_EQ(UjCartCsop(*db, 1, "100", "Sok", &stored), CsopRefusal::HibasKod);
    // The name is tested first, as the dialog does.
    EXPECT_EQ(UjCartCsop(*db, 1, "100", "X", &stored), CsopRefusal::NevRovid);
    // " X " is refused while "Xy" passes, so surrounding spaces don't count towards the name's
    // length.
    EXPECT_EQ(UjCartCsop(*db, 1, "06", " X ", &stored), CsopRefusal::NevRovid);
    EXPECT_EQ(UjCartCsop(*db, 1, "06", "Xy", &stored), CsopRefusal::None);
    EXPECT_EQ(db->scalar("SELECT Megnev FROM \"CartCsop.db\" WHERE Csoport = '05'").toString(), "Saláták");
    // The fixture's three groups plus the two added here.
    EXPECT_EQ(count("CartCsop.db"), 5);

    EXPECT_EQ(ModositCartCsop(*db, 1, "05", "S"), CsopRefusal::NevRovid);
    EXPECT_EQ(ModositCartCsop(*db, 1, "05", "Saláta"), CsopRefusal::None);
    EXPECT_EQ(ModositCartCsop(*db, 1, "07", "Nincs"), CsopRefusal::NincsSor);

    // A line of any date keeps the group; once it is gone the group can go.
    db->exec("INSERT INTO \"CartBear.DB\" (FokSzam, Etelkod, Fixar) VALUES ('1000', '0001', 500)");
    const qint64 past = dishLine("05", "0001", 1, 1, QDate(2020, 1, 1));
    EXPECT_EQ(TorolCartCsop(*db, 1, "05"), CsopRefusal::Hasznalt);
    EXPECT_EQ(DeleteCartEtlapSor(*db, 1, past), CartEtlapRefusal::None);
    EXPECT_EQ(TorolCartCsop(*db, 1, "05"), CsopRefusal::None);
    // A second delete finds no row.
    EXPECT_EQ(TorolCartCsop(*db, 1, "05"), CsopRefusal::NincsSor);
    // The in-use test reads an index.
    const QString plan = db::QueryPlan(*db, "SELECT 1 FROM \"CartEtlap.DB\" WHERE Csoport = :c LIMIT 1", {{":c", "05"}}).join(' ');
    EXPECT_TRUE(plan.contains("USING COVERING INDEX") || plan.contains("USING INDEX")) << plan.toStdString();
}

}  // namespace
}  // namespace cartest
