// The prints of the weekly menu in both layouts and of the list menu, as page
// models: what each component shows, the pictures, and no two texts overlapping.
#include "EtlapHetiFixture.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "master/Codes.h"
#include "menu/EtlapHeti.h"
#include "menu/forms/EtlapHetiReports.h"
#include "report/Render.h"
#include "shell/ReportFrame.h"

#include <QDir>
#include <QFile>
#include <algorithm>

using namespace gabrolix;
using namespace gabrolix::menu;
using report::PageItem;
using report::PageModel;

namespace {

class EtlapHetiReportsTest : public EtlapHetiTest {
protected:
    void SetUp() override
    {
        EtlapHetiTest::SetUp();
        seedWeek();
        nineAllergens();
        addLine(Hetfo(), "02", "004", "0001", 0.1);
        rows = FillTmpEtlapHeti(database(), kRoom, Hetfo(), Hetfo().addDays(6), {"01", "02"});
        grid = BuildEtlapHetiRacs(rows, Hetfo(), SorCimek(rows, SorRend::TipEnorma));
    }
    QString pictures() const { return master::PicturesDir(programPath); }

    // The weekly print of the grid as the weekly menu screen makes it.
    PageModel weekly(EtlapHetiReport& rep, const EtlapHetiRacs& g, int fontSize = 8)
    {
        shell::FillReportHeader(rep, ctx());
        FillEtlapHetiFrame(rep, HetText(12, Hetek(2025, rep.days() == 5)[11]), true, "Jó étvágyat kívánunk!");
        FillEtlapHetiGrid(rep, g.sorCim, g.tetelek, fontSize);
        FillEtlapHetiCells(rep, g.Cellak, pictures());
        rep.setPrintDateTime(QDateTime(QDate(2025, 3, 14), QTime(9, 30)));
        return rep.prepare();
    }
    static QStringList textsOf(const PageModel& m, const QString& source)
    {
        QStringList out;
        for (const auto& [page, item] : m.itemsOf(source))
            out << item->text;
        return out;
    }
    static int imagesOf(const PageModel& m, const QString& prefix)
    {
        int n = 0;
        for (const PageItem& it : m.pages[0].items)
            n += it.kind == PageItem::Kind::Image && it.source.startsWith(prefix);
        return n;
    }

    std::vector<EtlapHetiSor> rows;
    EtlapHetiRacs grid;
};

}  // namespace

TEST_F(EtlapHetiReportsTest, WeeklyPrintInBothLayouts)
{
    TqrpEtlapHetiP five;
    TqrpEtlapHeti seven;
    for (EtlapHetiReport* rep : {static_cast<EtlapHetiReport*>(&five), static_cast<EtlapHetiReport*>(&seven)}) {
        SCOPED_TRACE(rep->days());
        const PageModel m = weekly(*rep, grid);
        ASSERT_EQ(m.pageCount(), 1);
        EXPECT_TRUE(m.landscape());
        EXPECT_EQ(m.title, "Gabrolix nyomtatas");
        EXPECT_EQ(Overlaps(m, 0), QStringList());
        EXPECT_EQ(m.findSource(0, "qrlCim")->text, QString::fromUtf8("Heti étlap - DIÉTÁS"));
        EXPECT_EQ(m.findSource(0, "QRLabel1")->text,
                  HetText(12, Hetek(2025, rep->days() == 5)[11]) + (rep->days() == 5 ? " H - P" : " H - V"));
        EXPECT_TRUE(m.findText(0, QString::fromUtf8("37/2014 (IV.30) EMMI rendelet alapján a tápanyagértékek 1 adagra értendőek!")));
        EXPECT_EQ(m.findSource(0, "qrlFooter")->text, QString::fromUtf8("Jó étvágyat kívánunk!"));
        EXPECT_EQ(m.findSource(0, "qrlRaktar")->text, QString::fromUtf8("Raktár 1"));
        // Row titles after their blank line; items each one blank in.
        EXPECT_EQ(textsOf(m, "QRMemo1"), QStringList({" ", QString::fromUtf8("02 Ebéd")}));
        EXPECT_EQ(textsOf(m, "QRMemo2"), QStringList({" ", "01 Reggeli"}));
        EXPECT_EQ(textsOf(m, "QRMem10"), QStringList({" Gulyásleves", " Rántott hús", " Mogyorókrém"}));
        EXPECT_EQ(textsOf(m, "QRMem24"), QStringList({" Palacsinta", " Tej"}));
        // Monday lunch: 9 marks give 7 pictures and the warning.
        EXPECT_EQ(imagesOf(m, "QRIm10"), 8);
        EXPECT_EQ(imagesOf(m, "QRIm24"), 1);
        EXPECT_EQ(imagesOf(m, "QRIm11"), 2);  // gluten and milk of the soup
        // The nutrient labels of one portion.
        EXPECT_EQ(m.findSource(0, "QRLab10en")->text, "1087KCal/4546KJ");
        EXPECT_EQ(m.findSource(0, "QRLab10en")->font.size, 4);
        EXPECT_EQ(m.findSource(0, "QRLab11en")->text, "609KCal/2546KJ");
        EXPECT_EQ(m.findSource(0, "QRLab11fe")->text, "50,0g");
        EXPECT_EQ(m.findSource(0, "QRLab11zs")->text, "40,0g/14g");
        EXPECT_EQ(m.findSource(0, "QRLab11so")->text, "4,00g");
        // A meal row without a meal prints no figures; the allergen texts stay empty.
        for (const char* name : {"QRLab30en", "QRCap30en", "QRLab30zs", "QRCap30zs", "QRLab56so"})
            EXPECT_FALSE(m.findSource(0, name)) << name;
        const QStringList all = m.texts(0);
        EXPECT_EQ(std::count(all.begin(), all.end(), QString::fromUtf8("energia:")), 2 * rep->days());
        EXPECT_FALSE(m.findSource(0, "QRLab10all"));
        // The weekend only in the seven-day form; Saturday lunch has its dish.
        EXPECT_EQ(rep->find("QRMem15") != nullptr, rep->days() == 7);
        if (rep->days() == 7) {
            EXPECT_EQ(textsOf(m, "QRMem15"), QStringList({" Rántott hús"}));
            EXPECT_EQ(m.findSource(0, "QRLab25en")->text, "0KCal/0KJ");  // a meal's empty day reads zero
            EXPECT_TRUE(m.findText(0, "Vasárnap"));
        } else {
            EXPECT_FALSE(m.findText(0, "Szombat"));
        }
        // Printed again from the same report: still one blank.
        EXPECT_EQ(textsOf(rep->prepare(), "QRMem10"), textsOf(m, "QRMem10"));
    }
}

// Before any build the grid is empty and prints no figures; hand edits print as typed,
// and a row given only a meal by hand prints its figures.
TEST_F(EtlapHetiReportsTest, EmptyGridAndHandEdits)
{
    TqrpEtlapHeti rep;
    EtlapHetiRacs empty;
    const PageModel m = weekly(rep, empty);
    EXPECT_EQ(Overlaps(m, 0), QStringList());
    for (const char* name : {"QRLab56en", "QRLab56sz", "QRLab56so", "QRCap10en"})
        EXPECT_FALSE(m.findSource(0, name)) << name;
    EXPECT_FALSE(m.findText(0, "0KCal/0KJ"));
    EXPECT_TRUE(textsOf(m, "QRMem10").isEmpty());
    EXPECT_EQ(imagesOf(m, "QRIm"), 0);

    EtlapHetiRacs edited = grid;
    edited.sorCim[0] = QString::fromUtf8("02 Ünnepi ebéd");
    edited.tetelek[0][0] = QStringList({"Halászlé", "Túrós csusza"});
    TqrpEtlapHetiP five;
    const PageModel e = weekly(five, edited, 10);
    EXPECT_EQ(textsOf(e, "QRMemo1").join(u' '), QString::fromUtf8("  02 Ünnepi ebéd"));  // wrapped in its column
    EXPECT_EQ(textsOf(e, "QRMem10"), QStringList({" Halászlé", " Túrós csusza"}));
    EXPECT_EQ(e.findSource(0, "QRMem10")->font.size, 10);
    EtlapHetiRacs named;
    named.sorCim[4] = QStringLiteral("05 Vacsora");
    const PageModel n = weekly(five, named);
    EXPECT_EQ(n.findSource(0, "QRLab54en")->text, "0KCal/0KJ");
    EXPECT_FALSE(n.findSource(0, "QRLab14en"));
}

// A day's lunch of five dishes does not fit a cell's lines at the chosen size: it
// prints smaller, every dish of it; a cell that fits keeps the size.
TEST_F(EtlapHetiReportsTest, CellWithMoreItemsThanItsLinesPrintsThemAllSmaller)
{
    EtlapHetiRacs full = grid;
    const QStringList lunch = {QString::fromUtf8("Zöldborsóleves"), QString::fromUtf8("Rántott csirkemell"),
                               "Petrezselymes burgonya", QString::fromUtf8("Uborkasaláta"), "Alma"};
    full.tetelek[0][0] = lunch;
    TqrpEtlapHetiP five;
    TqrpEtlapHeti seven;
    for (EtlapHetiReport* rep : {static_cast<EtlapHetiReport*>(&five), static_cast<EtlapHetiReport*>(&seven)}) {
        SCOPED_TRACE(rep->days());
        const PageModel m = weekly(*rep, full);
        EXPECT_EQ(Overlaps(m, 0), QStringList());
        QString printed;
        for (const auto& [page, item] : m.itemsOf("QRMem10")) {
            printed += item->text;
            EXPECT_LT(item->font.size, 8);
            EXPECT_GE(item->font.size, 3);
        }
        for (const QString& dish : lunch)
            EXPECT_TRUE(printed.contains(dish.split(u' ').last())) << dish.toStdString();
        EXPECT_EQ(m.findSource(0, "QRMem11")->font.size, 8);
    }
}

// What the à la carte weekly print sets by name: captions of every cell, the two
// allergen texts; names the report does not bear are skipped.
TEST_F(EtlapHetiReportsTest, SettersByComponentName)
{
    for (int days : {5, 7}) {
        std::unique_ptr<EtlapHetiReport> rep;
        if (days == 5)
            rep = std::make_unique<TqrpEtlapHetiP>();
        else
            rep = std::make_unique<TqrpEtlapHeti>();
        rep->SetMemoText("qrmemo3", QString::fromUtf8("03 Főételek"));
        rep->SetMemoLines("QRMEM34", {"Bableves", "Rakott krumpli"});
        rep->SetLabelCaption("qrlab34en", "612KCal");
        rep->SetLabelCaption("QRLab34all", QString::fromUtf8("Allergén:gluten.bmp,tej.bmp,tojas.bmp,zeller.bmp,mustar.bmp,szoja.bmp"));
        rep->SetLabelCaption("QRLab34tar", "Tartalmazhat:");
        rep->SetLabelCaption("QRLab36all", "nincs ilyen a 5 napos formán");
        rep->SetLabelCaption("QRLab99en", "nincs ilyen");
        rep->SetMemoFontSize("QRLab34en", 4);
        rep->SetLabelFontSize("QRLabel1", 12);
        const PageModel m = rep->prepare();
        SCOPED_TRACE(days);
        EXPECT_EQ(Overlaps(m, 0), QStringList());
        EXPECT_EQ(textsOf(m, "QRMemo3"), QStringList({" ", QString::fromUtf8("03 Főételek")}));
        EXPECT_EQ(textsOf(m, "QRMem34"), QStringList({" Bableves", " Rakott krumpli"}));
        EXPECT_EQ(m.findSource(0, "QRLab34en")->text, "612KCal");
        EXPECT_EQ(m.findSource(0, "QRLab34en")->font.size, 4);
        // The allergen text wraps inside its cell.
        const QStringList all = textsOf(m, "QRLab34all");
        EXPECT_GE(all.size(), days == 7 ? 2 : 1);
        EXPECT_TRUE(all.join(u' ').startsWith(QString::fromUtf8("Allergén:gluten.bmp")));
        EXPECT_EQ(textsOf(m, "QRLab34tar"), QStringList({"Tartalmazhat:"}));
        EXPECT_EQ(textsOf(m, "QRLab36all").size(), days == 7 ? 1 : 0);
    }
    TqrpEtlapHeti rep;
    EXPECT_THROW(rep.LoadPicture("QRIm101", master::PicturesDir(programPath) + "/nincs.bmp"), report::ReportError);
    rep.LoadPicture("QRIm991", "skipped: no such slot");
}

TEST_F(EtlapHetiReportsTest, ListPrintGroupsByDate)
{
    db::Query q(database());
    FillTmpEtlapHeti(database(), kRoom, Hetfo(), Hetfo().addDays(6), {"01", "02"}, EtkezesForras(), &q);
    TqrpEtlapLista rep(pictures());
    rep.setDataSet(&q);
    shell::FillReportHeader(rep, ctx());
    rep.label("qrlFooter")->setText("Lábléc");
    const PageModel m = rep.prepare();
    ASSERT_EQ(m.pageCount(), 1);
    EXPECT_FALSE(m.landscape());
    EXPECT_EQ(Overlaps(m, 0), QStringList());
    // One group per day, headed by the date and the first row's meal (by name).
    EXPECT_EQ(textsOf(m, "QRDBText20").size(), 6);
    EXPECT_EQ(textsOf(m, "QRDBText20").first(), "2025. 03. 17.");
    EXPECT_EQ(textsOf(m, "QRDBText21").first(), QString::fromUtf8("Ebéd"));
    // Monday: lunch first (by meal name), then breakfast; "0.##" patterns.
    const QStringList names = textsOf(m, "QRDBText1");
    EXPECT_EQ(names.mid(0, 5), QStringList({"Gulyásleves", "Mogyorókrém", "Rántott hús", "Palacsinta", "Tej"}));
    EXPECT_EQ(textsOf(m, "QRDBText2").first(), "250Kcal");
    EXPECT_TRUE(textsOf(m, "QRDBText3").contains("11,75g"));  // the milk; a blank value prints nothing
    EXPECT_EQ(textsOf(m, "QRExpr1").first(), "15g/5g");
    // The day sums: both meals of Monday.
    EXPECT_EQ(textsOf(m, "QRExpr2").first(), hu::FormatFloat(u"0.##Kcal", 250 + 478.01 + 358.51 + 191.2 + 161.33));
    EXPECT_EQ(textsOf(m, "QRExpr6").first(), "67,25g");
    EXPECT_EQ(textsOf(m, "QRExpr10"), QStringList({"22"}));
    EXPECT_TRUE(m.findText(0, QString::fromUtf8("Lábléc")));
    // Eight slots a line: blank ones, 7 + the warning for the nine marks.
    int lines = names.size();
    int slots = 0;
    for (const PageItem& it : m.pages[0].items)
        slots += it.kind == PageItem::Kind::Image && it.source.startsWith("QRIm10");
    EXPECT_EQ(slots, 8 * lines);
}

// Many days: the date group goes on to the next page under its heading again.
TEST_F(EtlapHetiReportsTest, ListPrintRepeatsTheDateOnANewPage)
{
    // A name of the full width wraps within its column.
    exec("UPDATE " + R("ReceptFej.DB") + " SET Megnevezes = :n WHERE EtelKod = '0003'",
         {{":n", QString::fromUtf8("Túrós-kapros palacsinta vaníliás baracköntettel, tejszínne")}});
    for (int i = 0; i < 60; ++i)  // lunch: 63 lines, breakfast 2
        addLine(Hetfo(), "02", "1000", "0003", 1);
    db::Query q(database());
    FillTmpEtlapHeti(database(), kRoom, Hetfo(), Hetfo(), {"01", "02"}, EtkezesForras(), &q);
    TqrpEtlapLista rep(pictures());
    rep.setDataSet(&q);
    const PageModel m = rep.prepare();
    ASSERT_GE(m.pageCount(), 2);
    for (int p = 0; p < m.pageCount(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Overlaps(m, p), QStringList());
        if (!m.findSource(p, "QRDBText1") && !m.findSource(p, "QRExpr2"))
            continue;  // the summary alone
        ASSERT_TRUE(m.findSource(p, "QRDBText20"));
        EXPECT_EQ(m.findSource(p, "QRDBText20")->text, "2025. 03. 17.");
        EXPECT_EQ(m.findSource(p, "QRDBText21")->text, QString::fromUtf8("Ebéd"));
    }
    EXPECT_EQ(textsOf(m, "QRExpr10"), QStringList({"65"}));
    EXPECT_EQ(textsOf(m, "QRExpr2").size(), 1u);
}

TEST_F(EtlapHetiReportsTest, EmptyListPrintsHeadingsAndSummary)
{
    db::Query q(database());
    FillTmpEtlapHeti(database(), kRoom, Hetfo().addDays(1), Hetfo(), {"02"}, EtkezesForras(), &q);
    TqrpEtlapLista rep(pictures());
    rep.setDataSet(&q);
    const PageModel m = rep.prepare();
    ASSERT_EQ(m.pageCount(), 1);
    EXPECT_TRUE(m.findText(0, QString::fromUtf8("Étel neve")));
    EXPECT_EQ(textsOf(m, "QRExpr10"), QStringList({"0"}));
    EXPECT_FALSE(m.findSource(0, "QRDBText20"));
}

// A picture named in the allergens but missing from the folder ends the print.
TEST_F(EtlapHetiReportsTest, MissingPictureEndsThePrint)
{
    QFile::remove(QDir(pictures()).filePath("tej.bmp"));
    TqrpEtlapHeti rep;
    EXPECT_THROW(weekly(rep, grid), report::ReportError);
    db::Query q(database());
    FillTmpEtlapHeti(database(), kRoom, Hetfo(), Hetfo(), {"01"}, EtkezesForras(), &q);
    TqrpEtlapLista list(pictures());
    list.setDataSet(&q);
    EXPECT_THROW(list.prepare(), report::ReportError);
}

// Written as PNG for looking at, when GABROLIX_PNG_DIR names a folder.
TEST_F(EtlapHetiReportsTest, RendersToPng)
{
    TqrpEtlapHetiP rep;
    const PageModel m = weekly(rep, grid);
    const QImage png = report::RenderPageImage(m, 0, 100);
    EXPECT_FALSE(png.isNull());
    const QString dir = qEnvironmentVariable("GABROLIX_PNG_DIR");
    if (dir.isEmpty())
        return;
    png.save(dir + "/etlapheti_p.png");
    TqrpEtlapHeti seven;
    report::RenderPageImage(weekly(seven, grid), 0, 100).save(dir + "/etlapheti.png");
    db::Query q(database());
    FillTmpEtlapHeti(database(), kRoom, Hetfo(), Hetfo().addDays(6), {"01", "02"}, EtkezesForras(), &q);
    TqrpEtlapLista list(pictures());
    list.setDataSet(&q);
    shell::FillReportHeader(list, ctx());
    report::RenderPageImage(list.prepare(), 0, 100).save(dir + "/etlaplista.png");
}
