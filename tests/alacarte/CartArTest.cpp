/*
 * Tests à la carte pricing. First comes the pure arithmetic that turns a margin into a price and
 * back. Then come the database calls that add, change and delete prices in CartBear.DB, fill the
 * TmpBear.db price list, list the items for the dialogs and pick the VAT rate in force. The
 * fixture sets the dish's recipe cost, moves one material to a 5 % VAT group, and adds a rate that
 * starts in 2099.
 */
#include "CartFixture.h"

#include "alacarte/CartAr.h"

namespace cartest {
namespace {

// Margin to price and price to margin, as the two edits drive each other.
TEST(Arazas, MarginAndPriceFollowEachOther)
{
    // n is the net cost and v the VAT percent. `input` is what was typed, a margin or a gross
    // price. Worked case: margin 50 on cost 10 gives net 15, profit 5 and gross 15 × 1.27 = 19.05.
    const struct {
        const char* name;
        double n, v;
        bool fromMargin;
        double input;
        double e, p, shownOther;  // E, P, the other edit as shown
    } cases[] = {
        {"margin 50 at 27 %", 10, 27, true, 50, 15, 5, 19.05},
        {"price 19.05 at 27 %", 10, 27, false, 19.05, 15, 5, 50.0},
        {"price of a free dish", 0, 27, false, 12.7, 10, 10, 0.0},
        {"margin of a free dish", 0, 27, true, 40, 0, 0, 0.0},
        {"price below cost", 10, 27, false, 6.35, 5, -5, 0.0},
        {"negative margin", 10, 27, true, -20, 8, -2, 10.16},
        {"no VAT", 10, 0, false, 11, 11, 1, 10.0},
    };
    // A free dish (n = 0) has no margin to show, so its margin edit shows 0. A price below cost
    // (6.35 / 1.27 = 5, which is −50 %) also shows 0, while a negative margin typed in still gives
    // its price (8 × 1.27 = 10.16).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The direction follows the edit that was typed into. The other edit is checked only
        // through its display function, which rounds and bounds the value.
        const Arazas a = c.fromMargin ? ArHaszonkulcsbol(c.n, c.v, c.input) : HaszonkulcsArbol(c.n, c.v, c.input);
        EXPECT_NEAR(a.eladottNetto, c.e, 1e-9);
        EXPECT_NEAR(a.haszon, c.p, 1e-9);
        EXPECT_EQ(c.fromMargin ? FixarKijelzes(a.brutto) : HaszonkulcsKijelzes(a.haszonkulcs), c.shownOther);
    }
    // 15 × 0.27 = 4.05, the VAT on the net selling price.
    EXPECT_NEAR(ArHaszonkulcsbol(10, 27, 50).afa, 4.05, 1e-9);
    // The edits' bounds.
    EXPECT_EQ(HaszonkulcsKijelzes(12345.6), 10000);
    EXPECT_EQ(FixarKijelzes(2e6), 1000000);
    EXPECT_EQ(HaszonkulcsKijelzes(33.35), 33.4);
}

class CartArTest : public CartTest {
protected:
    void SetUp() override
    {
        CartTest::SetUp();
        // The recipe's cost is for 100 portions, so one portion costs 10 net plus 2.7 VAT.
        db->exec("UPDATE \"ReceptFej.DB\" SET Netto = 1000, Afa = 270 WHERE EtelKod = '0001'");
        db->exec("UPDATE \"Anyag.DB\" SET AfaCsoport = '02' WHERE NyilvSzam = '0003'");  // 5 %
        // A rate that starts later is not today's.
        db->exec("INSERT INTO \"Afa.DB\" (AfaKod, AfaCsoport, Datum, AfaErtek) VALUES ('03', '01', '2099-01-01', 18)");
    }
    // Builds one price row: ledger number, item code, margin, fixed price and VAT group.
    CartArSor sor(const QString& fok, const QString& etel, double h, double fixar, const QString& afa = "01")
    {
        return {fok, etel, h, fixar, afa};
    }
    QString row(const QString& megnevezes)
    {
        db::Statement st(*db, "SELECT Fokszam, EtelKod, Egyseg, Netto, Afa, Brutto, Haszonkulcs, Fixar, AfaKulcs, "
                              "FixNetto, FixAfa, Nyereseg FROM \"TmpBear.db\" WHERE Megnevezes = :m");
        st.bind(":m", megnevezes);
        if (!st.step())
            return "-";
        QStringList v;
        // The first three columns are compared as text. The numbers use 10 significant digits, so
        // 19.05 reads as 19.05 and not as a long binary fraction.
        for (int i = 0; i < 12; ++i)
            v << (i < 3 ? st.value(i).toString() : QString::number(st.real(i), 'g', 10));
        return v.join('|');
    }
    const QDate today{2024, 6, 10};
};

TEST_F(CartArTest, ThePriceListShowsCostVatAndProfitOfEachPrice)
{
    ASSERT_EQ(UjCartAr(*db, 1, sor("1000", "0001", 50, 19.05), today), ArRefusal::None);
    ASSERT_EQ(UjCartAr(*db, 1, sor("201", "0003", 10, 12.7), today), ArRefusal::None);
    // This price is for dish 0099, which has no recipe, so it gets no TmpBear.db row. That is why
    // 4 prices give 3 rows.
    ASSERT_EQ(UjCartAr(*db, 1, sor("201", "0002", 0, 3, "09"), today), ArRefusal::None);  // a group with no rate
    ASSERT_EQ(UjCartAr(*db, 1, sor("1000", "0099", 0, 3), today), ArRefusal::None);       // no such dish
    // The material's cost is raised to 8 after pricing; the list reads costs at build time.
    db->exec("UPDATE \"Anyag.DB\" SET NyilvAr = 8 WHERE NyilvSzam = '0003'");
    EXPECT_EQ(BuildTmpBear(*db, 1, today), 3);
    // Dish: cost per portion, profit gross minus gross.
    EXPECT_EQ(row(QString::fromUtf8("Gulyás")), "1000|0001|1 adag|10|2.7|12.7|50|19.05|27|15|4.05|6.35");
    // Material: VAT of its own group (5 %), profit net minus net.
    EXPECT_EQ(row("K3"), "201|0003|1 kg|8|0.4|8.4|10|12.7|27|10|2.7|2");
    // Group "09" has no rate, so the rate is 0 and the net is the fixed price: profit 3 − 2 = 1.
    // The cost side uses the material's own group: 2 × 0.27 = 0.54.
    EXPECT_EQ(row("K2"), "201|0002|1 kg|2|0.54|2.54|0|3|0|3|0|1");
    EXPECT_EQ(count("TmpBear.db", "Megnevezes IS NULL"), 0);
    // Refilled, not added to.
    EXPECT_EQ(BuildTmpBear(*db, 1, today), 3);
    EXPECT_EQ(count("TmpBear.db"), 3);
}

TEST_F(CartArTest, AnItemHasOnePriceAndAModificationNeverLosesIt)
{
    ASSERT_EQ(UjCartAr(*db, 1, sor("1000", "0001", 50, 19.05), today), ArRefusal::None);
    ASSERT_EQ(UjCartAr(*db, 1, sor("1000", "0002", 20, 10), today), ArRefusal::None);
    // The key is (FokSzam, Etelkod); a second price for the same item is refused.
    EXPECT_EQ(UjCartAr(*db, 1, sor("1000", "0001", 1, 1), today), ArRefusal::Letezik);

    // The same item: accepted and rewritten in place.
    EXPECT_EQ(ModositCartAr(*db, 1, "1000", "0001", sor("1000", "0001", 60, 20.32), QDate(2024, 7, 1)), ArRefusal::None);
    // Another item already priced: refused, the row as it was.
    EXPECT_EQ(ModositCartAr(*db, 1, "1000", "0001", sor("1000", "0002", 1, 1), today), ArRefusal::Letezik);
    // A free item: the row moves to it.
    EXPECT_EQ(ModositCartAr(*db, 1, "1000", "0002", sor("201", "0001", 5, 4), today), ArRefusal::None);
    db::Statement st(*db, "SELECT FokSzam, Etelkod, Haszonkulcs, Fixar, Datum FROM \"CartBear.DB\" ORDER BY FokSzam, Etelkod");
    QStringList got;
    while (st.step())
        got << QStringList{st.value(0).toString(), st.value(1).toString(), QString::number(st.real(2)),
                           QString::number(st.real(3)), st.value(4).toString()}
                   .join('|');
    EXPECT_EQ(got, QStringList({"1000|0001|60|20.32|2024-07-01", "201|0001|5|4|2024-06-10"}));
    EXPECT_EQ(count("CartBear.DB", "FokSzam = '9999'"), 0);

    // A price a menu line uses stays.
    const qint64 l = line(QDate(2023, 1, 2), "01", "201", "0001", 1, 1);
    EXPECT_EQ(TorolCartAr(*db, 1, "201", "0001"), ArRefusal::Hasznalt);
    EXPECT_EQ(DeleteCartEtlapSor(*db, 1, l), CartEtlapRefusal::None);
    EXPECT_EQ(TorolCartAr(*db, 1, "201", "0001"), ArRefusal::None);
    // Once the price is deleted, modifying it reports a missing row.
    EXPECT_EQ(ModositCartAr(*db, 1, "201", "0001", sor("201", "0001", 5, 4), today), ArRefusal::NincsSor);
}

TEST_F(CartArTest, TheDialogsListThePricedItems)
{
    ASSERT_EQ(UjCartAr(*db, 1, sor("1000", "0002", 50, 19.05), today), ArRefusal::None);
    ASSERT_EQ(UjCartAr(*db, 1, sor("201", "0003", 50, 19.05), today), ArRefusal::None);
    const auto keys = [](const std::vector<CartTetel>& items) {
        QStringList k;
        for (const CartTetel& t : items)
            k << t.key;
        return k;
    };
    // Without the filter every recipe is listed, sorted by name. With it, only recipes that have a
    // price are listed.
    EXPECT_EQ(keys(ReceptTetelek(*db, 1, false)), QStringList({"0001", "0002"}));  // by name: Gulyás, Palacsinta
    EXPECT_EQ(keys(ReceptTetelek(*db, 1, true)), QStringList({"0002"}));
    EXPECT_EQ(keys(AnyagTetelek(*db, 1, "201", false)), QStringList({"0000", "0001", "0002", "0003"}));
    const std::vector<CartTetel> priced = AnyagTetelek(*db, 1, "201", true);
    ASSERT_EQ(priced.size(), 1u);
    EXPECT_EQ(priced[0].egysegNev, "kilogramm");
    EXPECT_EQ(priced[0].kerekites, 3);
    // 1000 / 100 = 10. After Netto is set to 1234, the same read gives 12.34.
    EXPECT_EQ(ReceptTetelek(*db, 1, false)[0].netto, 10);  // Netto of 100 portions / 100
    db->exec("UPDATE \"ReceptFej.DB\" SET Netto = 1234 WHERE EtelKod = '0001'");
    EXPECT_DOUBLE_EQ(ReceptTetelek(*db, 1, false)[0].netto, 12.34);

    // VAT in force today; a group without a row keeps its group at rate 0.
    EXPECT_EQ(AfaInForce(*db, 1, "01", today).afaErtek, 27);
    // On 2099-01-01 the later rate row, code '03', is in force instead of today's.
    EXPECT_EQ(AfaInForce(*db, 1, "01", QDate(2099, 1, 1)).afaKod, "03");
    const AfaValasztas none = AfaInForce(*db, 1, "09", today);
    EXPECT_TRUE(none.afaKod.isEmpty());
    EXPECT_EQ(none.afaCsoport, "09");
    EXPECT_EQ(none.afaErtek, 0);
}

}  // namespace
}  // namespace cartest
