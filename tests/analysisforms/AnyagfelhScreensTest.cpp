// The two usage screens: the filter panel's defaults and handlers, a run into the grid
// and the totals line, the print's parameter labels and sums, the export's file name,
// Debug.sql.txt beside the program.

#include "LekFixture.h"

#include "analysis/forms/LekAnyagfelh.h"
#include "widgets/Lookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>

using namespace gabrolix;
using namespace gabrolix::analysisforms;

namespace {

// Fixture for the per-material and per-movement usage screens. Its SetUp writes the ledger
// numbers, material groups, a VAT group, a partner, the materials, three March movements and the
// ini defaults. Each form is built only inside a test body, after SetUp has run, so it reads these
// defaults.
class AnyagfelhScreensTest : public LekTest {
protected:
    void SetUp() override
    {
        LekTest::SetUp();
        for (auto [f, n] : {std::pair{"101", "Élelmiszer"}, std::pair{"102", "Tisztítószer"}})
            exec("INSERT INTO \"Raktar_1\\Fokszam.DB\" (FokonyviSzam, Megnevezes) VALUES (:f, :n)",
                 {{":f", f}, {":n", QString::fromUtf8(n)}});
        for (auto [k, n] : {std::pair{"01", "Lisztek"}, std::pair{"02", "Tejek"}})
            exec("INSERT INTO \"Raktar_1\\Anyagcsoport.DB\" (Kod, Megnevezes) VALUES (:k, :n)", {{":k", k}, {":n", n}});
        // VAT code 02 with the value 5; the VAT lookup later shows "5" and the print shows "ÁFA:
        // 5%".
        exec("INSERT INTO \"Raktar_1\\Afa.DB\" (AfaKod, AfaCsoport, Datum, AfaErtek) VALUES ('02', '02', '2012-01-01', 5)");
        // The only partner. Its identifier 00007 becomes the upper end of the partner range, while
        // the lower end stays 00000.
        exec("INSERT INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev) VALUES ('00007', 'Alfa Kft.')");
        // Ledger 101 holds three materials, so 0003 (Cukor) becomes the upper default. Ledger 102
        // holds one, Szappan, which is used when the ledger switches.
        for (auto [f, n, m, c] : {std::tuple{"101", "0001", "Liszt", "01"}, std::tuple{"101", "0002", "Tej", "02"},
                                  std::tuple{"101", "0003", "Cukor", "01"}, std::tuple{"102", "0001", "Szappan", "01"}})
            exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Csoport, Mertekegyseg) "
                 "VALUES (:f, :n, :m, :c, 'kg')",
                 {{":f", f}, {":n", n}, {":m", m}, {":c", c}});
        const QDate d(2024, 3, 4);
        // All three movements fall on 2024-03-04, inside the March period set by march(). Only the
        // first names partner 00007.
        row(d, "BE", "01", "0001", 10, 1000, "00007");
        row(d, "KI", "07", "0001", 4, 400);
        row(d, "KI", "07", "0002", 2, 300.5);
        // These defaults must be in the ini before the form is built, because its constructor
        // reads them for the ledger, group and VAT lookups.
        ctx().IniFile->WriteString("DefaultValues", "DefaultFokszam", "101");
        ctx().IniFile->WriteString("DefaultValues", "DefaultCsoport", "02");
        ctx().IniFile->WriteString("DefaultValues", "DefaultAfa", "02");
    }
    // Every movement uses document number 00000001, ledger 101 and VAT code 01. Code 01 differs
    // from the default VAT group 02, so ticking the VAT filter drops all of these rows.
    void row(const QDate& d, const char* bk, const char* mozgnem, const char* nyilv, double menny, double ertek,
             const char* partner = "00001")
    {
        exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, AfaKod, "
             "TetelMenny, TetelErtek) VALUES ('00000001', :d, :bk, :m, '101', :n, :p, '01', :q, :e)",
             {{":d", d}, {":bk", bk}, {":m", mozgnem}, {":n", nyilv}, {":p", partner}, {":q", menny}, {":e", ertek}});
    }
    // Sets the period to all of March 2024, which covers every movement written in SetUp.
    static void march(AnyagfelhForm& form)
    {
        form.dtpDatumtol->setDate(QDate(2024, 3, 1));
        form.dtpDatumig->setDate(QDate(2024, 3, 31));
    }
    // The seven parameter labels of the first page.
    static QStringList params(const report::PageModel& pages)
    {
        // Reads one text per named label on the first page, in a fixed order, so index 6 is always
        // the VAT label.
        QStringList out;
        for (const char* n : {"qrlDatum", "qrlFokszam", "qrlAnyag", "qrlMozgnem", "qrlPartner", "qrlAcsop", "qrlAfa"})
            out << textsOf(pages, n);
        return out;
    }
};

TEST_F(AnyagfelhScreensTest, PerMaterialTheFilterPanelTheRunThePrintAndTheExport)
{
    TfrmLekAnyagfelhReszl form(ctx());
    // The defaults: the set ledger number and its materials end to end, every type and
    // partner by identifier, the set food group and VAT group unticked and disabled.
    EXPECT_EQ(widgets::LookupKey(form.dblcFokszam), "101");
    EXPECT_EQ(widgets::LookupKey(form.dblcAnyagtol), "0001");
    EXPECT_EQ(widgets::LookupKey(form.dblcAnyagig), "0003");
    EXPECT_EQ(form.dblcAnyagig->currentText(), "Cukor");
    EXPECT_EQ(widgets::LookupKey(form.dblcMozgnemtol), "00");
    EXPECT_EQ(widgets::LookupKey(form.dblcMozgnemig), "08");
    EXPECT_EQ(widgets::LookupKey(form.dblcPartnertol), "00000");
    EXPECT_EQ(widgets::LookupKey(form.dblcPartnerig), "00007");
    EXPECT_EQ(widgets::LookupKey(form.dblcAcsop), "02");
    EXPECT_EQ(widgets::LookupKey(form.dblcAFA), "02");
    EXPECT_EQ(form.dblcAFA->currentText(), "5");
    EXPECT_FALSE(form.chkAcsop->isChecked());
    EXPECT_FALSE(form.dblcAcsop->isEnabled());
    EXPECT_FALSE(form.dblcAFA->isEnabled());
    EXPECT_FALSE(form.btnNyomtat->isEnabled());
    EXPECT_EQ(form.pnlStatus->text(), QString::fromUtf8("Összesítés:"));
    form.chkAcsop->setChecked(true);
    EXPECT_TRUE(form.dblcAcsop->isEnabled());
    form.chkAcsop->setChecked(false);
    EXPECT_FALSE(form.dblcAcsop->isEnabled());

    // Another ledger number offers its own materials.
    widgets::SelectLookupKey(form.dblcFokszam, "102");
    // The handler is called after the selection to reload the material lists. Ledger 102 has only
    // material 0001, so the list holds one entry and both ends are 0001.
    form.dblcFokszamClick();
    EXPECT_EQ(form.dblcAnyagtol->count(), 1);
    EXPECT_EQ(widgets::LookupKey(form.dblcAnyagig), "0001");
    // Switches back to ledger 101 so the run sees Liszt, Tej and Cukor again.
    widgets::SelectLookupKey(form.dblcFokszam, "101");
    form.dblcFokszamClick();

    march(form);
    form.BitBtn1->click();
    // Trace for Liszt: the unit price is 1000 / 10 = 100,00. In 10, out 4, balance 6; values 1000
    // − 400 = 600. Tej only went out, so its balance is negative. Cukor had no March movement and
    // gets no row.
    EXPECT_EQ(gridRows(form.gridModel(0)),
              (QStringList{"101|0001|Liszt|kg|100,00|10,000|4,000|6,000|1\u00a0000,00|400,00|600,00",
                           "101|0002|Tej|kg|0,00|0,000|2,000|-2,000|0,00|300,50|-300,50"}));
    // KI is 400 + 300,50 = 700,50, and the balance is 1000 − 700,50 = 299,50. The numbers use a
    // decimal comma and a no-break space between thousands.
    EXPECT_EQ(form.pnlStatus->text(),
              QString::fromUtf8("Összesítés: BE: 1\u00a0000,00 Ft  KI: 700,50 Ft  Egyenleg: 299,50 Ft"));
    EXPECT_TRUE(form.btnNyomtat->isEnabled());

    auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    // Filters that are not ticked, here group and VAT, print as "-".
    EXPECT_EQ(params(*pages), (QStringList{QString::fromUtf8("Dátum: 2024. 03. 01. - 2024. 03. 31."),
                                          QString::fromUtf8("Főkönyviszám: 101"), "Anyagok: 0001 - 0003",
                                          QString::fromUtf8("Mozgásnemek: 00 - 08"), "Partnerek: 00000 - 00007",
                                          "Anyagcsoport: -", QString::fromUtf8("ÁFA: -")}));
    // The totals band is on the last page, so its texts are read there.
    const int last = int(pages->pages.size()) - 1;
    // QRExpr1 shows the row count, which matches the two grid rows.
    EXPECT_EQ(textsOf(*pages, "QRExpr1", last), QStringList{"2"});
    EXPECT_EQ(textsOf(*pages, "QRExpr10", last), QStringList{"1\u00a0000,00 Ft"});
    EXPECT_EQ(textsOf(*pages, "QRExpr11", last), QStringList{"700,50 Ft"});
    EXPECT_EQ(textsOf(*pages, "QRExpr12", last), QStringList{"299,50 Ft"});
    EXPECT_TRUE(pages->landscape());
    gabrolix::testing::ExpectLegible(*pages);

    QString proposed;
    const QStringList csv = exportCsv(form.btnExport, &proposed);
    EXPECT_EQ(proposed, "AnyagFelhReszl.csv");
    // The VAT box ticked after the run: no print until the rows follow it.
    form.chkAFA->setChecked(true);
    EXPECT_FALSE(print(form.btnNyomtat));
    // VAT code 02 matches the default VAT group, so this Cukor row is the only one the ticked
    // filter keeps.
    exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, AfaKod, "
         "TetelMenny, TetelErtek) VALUES ('00000002', '2024-03-05', 'BE', '01', '101', '0003', '00001', '02', 1, 50)");
    form.BitBtn1->click();
    // Price 50 / 1 = 50,00. The earlier rows, with VAT code 01, are gone.
    EXPECT_EQ(gridRows(form.gridModel(0)), QStringList{"101|0003|Cukor|kg|50,00|1,000|0,000|1,000|50,00|0,00|50,00"});
    pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    EXPECT_EQ(params(*pages).value(6), QString::fromUtf8("ÁFA: 5%"));
    EXPECT_EQ(csv.size(), 3);
    form.btnSugo->click();
    EXPECT_EQ(helpTopics, QStringList{"LekAnyagfelhReszl.htm"});
}

TEST_F(AnyagfelhScreensTest, PerMovementTypeTheRunThePrintTheExportAndTheDebugFile)
{
    TfrmLekAnyagfelh form(ctx());
    form.DebugDir = tmp.path();
    march(form);
    // Group 02 holds only Tej, 0002, whose one movement is KI type 07 with value 300,50.
    form.chkAcsop->setChecked(true);  // Tejek only
    form.BitBtn1->click();
    EXPECT_EQ(gridRows(form.gridModel(0)), QStringList{"07|Kiszabat|0,00|300,50|-300,50"});
    EXPECT_EQ(form.pnlStatus->text(),
              QString::fromUtf8("Összesítés: BE: 0,00 Ft  KI: 300,50 Ft  Egyenleg: -300,50 Ft"));
    EXPECT_TRUE(QFile::exists(QDir(tmp.path()).filePath("Debug.sql.txt")));

    form.chkAcsop->setChecked(false);
    form.BitBtn1->click();
    // Rows are summed per movement type across the materials. Type 07 is 400 + 300,50 = 700,50.
    EXPECT_EQ(gridRows(form.gridModel(0)), (QStringList{QString::fromUtf8("01|Beszerzés|1\u00a0000,00|0,00|1\u00a0000,00"),
                                                        "07|Kiszabat|0,00|700,50|-700,50"}));
    auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    // mid(5) keeps the group and VAT labels; neither filter is ticked now.
    EXPECT_EQ(params(*pages).mid(5), (QStringList{"Anyagcsoport: -", QString::fromUtf8("ÁFA: -")}));
    // QRExpr4 on the last page holds the BE total.
    EXPECT_EQ(textsOf(*pages, "QRExpr4", int(pages->pages.size()) - 1), QStringList{"1\u00a0000,00 Ft"});
    EXPECT_FALSE(pages->landscape());
    gabrolix::testing::ExpectLegible(*pages);
    QString proposed;
    EXPECT_EQ(exportCsv(form.btnExport, &proposed).size(), 3);
    EXPECT_EQ(proposed, QString::fromUtf8("Anyagfelhasználás.csv"));

    // A period without rows: nothing to print, the debug file all the same.
    QFile::remove(QDir(tmp.path()).filePath("Debug.sql.txt"));
    // No movement falls in January 2024.
    form.dtpDatumtol->setDate(QDate(2024, 1, 1));
    form.dtpDatumig->setDate(QDate(2024, 1, 31));
    form.BitBtn1->click();
    EXPECT_EQ(form.gridModel(0)->rowCount(), 0);
    EXPECT_FALSE(form.btnNyomtat->isEnabled());
    EXPECT_TRUE(QFile::exists(QDir(tmp.path()).filePath("Debug.sql.txt")));
}

TEST_F(AnyagfelhScreensTest, BothScreensFitTheSmallestScreenAndHaveTheirHelpTopics)
{
    std::vector<std::unique_ptr<TfrmLek>> forms;
    // The per-material and per-movement screens are checked together for size and help topic.
    forms.push_back(std::make_unique<TfrmLekAnyagfelhReszl>(ctx()));
    forms.push_back(std::make_unique<TfrmLekAnyagfelh>(ctx()));
    expectFitAndHelp(forms);
}

}  // namespace

// Long material names and large figures after a run: every cell whole, as the screen
// has the room for them at 1024 x 768.
TEST_F(AnyagfelhScreensTest, PerMaterialGridShowsItsRowsWholeOnTheSmallScreen)
{
    // Long names widen the name column to test whether cells still show in full.
    exec("UPDATE \"Raktar_1\\Anyag.DB\" SET Megnevezes = :m WHERE NyilvSzam = '0002'",
         {{":m", QString::fromUtf8("Zöldborsó, fagyasztott")}});
    exec("UPDATE \"Raktar_1\\Anyag.DB\" SET Megnevezes = :m WHERE NyilvSzam = '0003'",
         {{":m", QString::fromUtf8("Gyümölcsjoghurt 150 g")}});
    // Large figures force thousands separators into the quantity and value columns.
    row(QDate(2024, 3, 5), "BE", "01", "0002", 1234.5, 1357950.5);
    row(QDate(2024, 3, 6), "BE", "01", "0003", 150, 27000);
    TfrmLekAnyagfelhReszl form(ctx());
    march(form);
    form.BitBtn1->click();
    // Cukor now has a March movement, so all three materials of ledger 101 appear.
    ASSERT_EQ(form.gridModel(0)->rowCount(), 3);
    gabrolix::testing::ExpectTextsWhole(&form);
}
