// The movement summary through its widgets: the proposed period, the query and
// its nine totals, the opening rows, the saved periods locked and proposed on,
// the print as a page model and the export.
#include "DocumentFixture.h"

#include "base/HuFormat.h"
#include "report/PageModel.h"
#include "ScreenChecks.h"
#include "report/Render.h"
#include "stock/forms/LekMozgOssz.h"
#include "widgets/FormConventions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace gabrolix;
using namespace gabrolix::stockforms;

namespace {

// Fixture for the movement summary screen: each test writes ledger rows into the store room, opens
// a TfrmLekMozgOssz and reads its grid, its nine total labels, its print or its export; help
// requests are captured in helpTopics instead of being shown.
class LekMozgOsszTest : public DocumentTest {
protected:
    // Dates follow the clock's year, so every test uses day() rather than fixed dates and stays
    // valid in any year.
    const int year = today.year();
    QDate day(int m, int d) const { return QDate(year, m, d); }

    void SetUp() override
    {
        DocumentTest::SetUp();
        widgets::SetHelpHandler([this](QWidget*, const QString& topic) { helpTopics << topic; });
    }
    void TearDown() override
    {
        form.reset();
        widgets::SetHelpHandler({});
        DocumentTest::TearDown();
    }
    // One ledger row of quantity 1 on account 101 with zero stock columns; VAT is 27% of net and
    // gross is 1.27 times net, so netto 100 gives AfaErtek 27 and Brutto 127.
    void row(const char* biz, QDate d, const char* bk, const char* mozgnem, const char* partner, const char* nyilv,
             double netto)
    {
        exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, TetelMenny, "
             "TetelErtek, AfaErtek, Brutto, KeszletMenny, KeszletErtek) "
             "VALUES (:b, :d, :bk, :m, '101', :n, :p, 1, :v, :a, :br, 0, 0)",
             {{":b", biz}, {":d", d}, {":bk", bk}, {":m", mozgnem}, {":p", partner}, {":n", nyilv},
              {":v", netto}, {":a", netto * 0.27}, {":br", netto * 1.27}});
    }
    // Five rows: the January 1 document 00000000 with Mozgnem 00 is the opening, listed only with
    // chkNyito checked. Document 00000003 has two rows for different partners, which the grid
    // shows separately. The April issue lies outside a January–March run.
    void fill()
    {
        row("00000000", day(1, 1), "BE", "00", "00001", "0001", 1000);  // the year opening
        row("00000003", day(1, 5), "BE", "01", "00002", "0001", 100);
        row("00000003", day(1, 5), "BE", "01", "00003", "0002", 50);  // a second partner on the document
        row("00000004", day(2, 5), "KI", "03", "00001", "0001", 40);
        row("00000005", day(4, 5), "KI", "07", "00001", "0002", 10);
    }
    void open() { form = std::make_unique<TfrmLekMozgOssz>(ctx()); }
    // Both dates are set before the start button is clicked, so the query sees the new period.
    void run(QDate from, QDate to)
    {
        form->dtpDatumtol->setDate(from);
        form->dtpDatumig->setDate(to);
        form->BitBtn1->click();
    }
    // Joins each row's cells in column order with single spaces, so a whole grid row compares to
    // one expected string.
    QStringList gridRows() const
    {
        QStringList out;
        QAbstractItemModel* m = form->DBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << Spaces(m->index(r, c).data().toString());
            out << cells.join(u' ');
        }
        return out;
    }
    // The labels are read in a fixed order, net receipt, issue and balance first, then the same
    // three for VAT and for gross, matching the expected lists below.
    QStringList totals() const
    {
        QStringList out;
        for (QLabel* l : {form->lblNbe, form->lblNki, form->lblNegy, form->lblAbe, form->lblAki, form->lblAegy,
                          form->lblBbe, form->lblBki, form->lblBegy})
            out << Spaces(l->text());
        return out;
    }
    // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand, as a user's
    // pick would. A missing text fails the test and returns from this helper early.
    void chooseTablo(const QString& text)
    {
        const int i = form->cmbTablo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        form->cmbTablo->setCurrentIndex(i);
        Q_EMIT form->cmbTablo->activated(i);
    }

    std::unique_ptr<TfrmLekMozgOssz> form;
    QStringList helpTopics;
};

}  // namespace

TEST_F(LekMozgOsszTest, SummaryPerDocumentWithItsTotals)
{
    fill();
    open();
    EXPECT_EQ(form->windowTitle(), "Mozgás összesítő");
    EXPECT_EQ(form->dtpDatumtol->date(), day(1, 1)) << "no saved period: January 1 of the work year";
    EXPECT_EQ(form->dtpDatumig->date(), today);
    EXPECT_EQ(form->cmbTablo->count(), 1);
    EXPECT_EQ(form->cmbTablo->currentText(), "Új tabló");
    EXPECT_EQ(totals(), QStringList(9, "0,00 Ft"));
    EXPECT_FALSE(form->btnNyomtat->isEnabled());
    EXPECT_EQ(form->SpeedButton2->toolTip(), "Tabló mentése");
    EXPECT_LE(form->width(), 1024);
    EXPECT_LE(form->height(), 768);

    // January to March without the opening: net in 100+50=150, out 40, balance 110; VAT
    // 27+13.5=40.5 and 10.8, giving 29.7; gross 127+63.5=190.5, out 50.8, balance 139.7. The April
    // issue stays out.
    run(day(1, 1), day(3, 31));
    EXPECT_EQ(gridRows(), QStringList({hu::DateToStr(day(1, 5)) + " 00000003 01 00002 BE 100,00 27,00 127,00",
                                       hu::DateToStr(day(1, 5)) + " 00000003 01 00003 BE 50,00 13,50 63,50",
                                       hu::DateToStr(day(2, 5)) + " 00000004 03 00001 KI 40,00 10,80 50,80"}));
    EXPECT_EQ(totals(), QStringList({"150,00 Ft", "40,00 Ft", "110,00 Ft", "40,50 Ft", "10,80 Ft", "29,70 Ft",
                                     "190,50 Ft", "50,80 Ft", "139,70 Ft"}));
    EXPECT_TRUE(form->btnNyomtat->isEnabled());

    // With the opening rows counted, the 1000 opening joins the receipts: 1000+150 = 1150 in, and
    // the balance becomes 1150-40 = 1110.
    form->chkNyito->click();
    form->BitBtn1->click();
    EXPECT_EQ(gridRows().size(), 4) << "the opening rows counted";
    EXPECT_EQ(Spaces(form->lblNbe->text()), "1 150,00 Ft");

    // The print: the parameters, the rows and the totals as the screen shows them.
    catchPreview();
    form->btnNyomtat->click();
    ASSERT_TRUE(printed);
    const QStringList t = allTexts();
    for (const QString& s : QStringList{QStringLiteral("Mozgás összesítő"), QStringLiteral("Paraméterek:"),
                             "Dátum: " + hu::DateToStr(day(1, 1)) + " - " + hu::DateToStr(day(3, 31)),
                             QStringLiteral("Tablószám: Új tabló"), QStringLiteral("Biz. szám"), QStringLiteral("B/K"),
                             QStringLiteral("Nettó érték"), QStringLiteral("00000000"), QStringLiteral("1 000,00"),
                             QStringLiteral("Terhelés (be) összesen:"), QStringLiteral("Jóváírás (ki) összesen:"),
                             QStringLiteral("Mindösszesen:"), QStringLiteral("1 150,00 Ft"), QStringLiteral("1 110,00 Ft")})
        EXPECT_TRUE(t.contains(s)) << s.toStdString();
    // QRExpr1 carries the row count of the print: the three movements plus the opening row.
    EXPECT_EQ(printed->findSource(0, "QRExpr1")->text, "4");
    gabrolix::testing::ExpectLegible(*printed);
    // GABROLIX_KEEP_PDF=dir keeps the print and the screen for a look.
    if (const QByteArray keep = qgetenv("GABROLIX_KEEP_PDF"); !keep.isEmpty()) {
        report::WritePdf(*printed, QString::fromLocal8Bit(keep) + "/mozgossz.pdf");
        form->grab().save(QString::fromLocal8Bit(keep) + "/lekmozgossz.png");
    }

    // The export proposes MozgOssz.csv and writes the shown document numbers in quotes.
    const Exported csv = exportBy(form->btnExport);
    EXPECT_EQ(csv.proposed, "MozgOssz.csv");
    EXPECT_TRUE(csv.text.contains("\"00000003\""));
    form->btnSugo->click();
    EXPECT_EQ(helpTopics, QStringList{"LekMozgOssz.htm"});
}

// The framed parameter block holds the period and the summary period only, whether or
// not the opening rows were counted (the rows and totals show that).
TEST_F(LekMozgOsszTest, ThePrintsParameterBlockHoldsThePeriodAndTheTablo)
{
    fill();
    open();
    for (const bool counted : {false, true}) {
        SCOPED_TRACE(counted);
        form->chkNyito->setChecked(counted);
        run(day(1, 1), day(3, 31));
        catchPreview();
        form->btnNyomtat->click();
        ASSERT_TRUE(printed);
        // QRShape3 is the frame around the parameter block; only text items whose rectangle lies
        // fully inside it are collected, in page order.
        const report::PageItem* frame = printed->findSource(0, "QRShape3");
        ASSERT_TRUE(frame);
        QStringList inside;
        for (const report::PageItem& item : printed->pages.at(0).items)
            if (item.kind == report::PageItem::Kind::Text && frame->rect.contains(item.rect))
                inside << item.text;
        EXPECT_EQ(inside, QStringList({QStringLiteral("Paraméterek:"),
                                       "Dátum: " + hu::DateToStr(day(1, 1)) + " - " + hu::DateToStr(day(3, 31)),
                                       QStringLiteral("Tablószám: Új tabló")}));
        // Whether the opening was counted shows only in the rows: document 00000000 is printed
        // only when chkNyito is checked.
        EXPECT_EQ(allTexts().contains(QStringLiteral("00000000")), counted);
    }
}

TEST_F(LekMozgOsszTest, SavedPeriodsAreLockedAndTheNextStartsAfterThem)
{
    fill();
    open();
    // A period that ends before it starts is refused.
    form->dtpDatumtol->setDate(day(3, 31));
    form->dtpDatumig->setDate(day(1, 1));
    form->SpeedButton2->click();
    EXPECT_EQ(texts(), QStringList({"Hibás időszak!\rA záró dátum nem lehet korábbi a kezdő dátumnál!"}));
    EXPECT_EQ(form->cmbTablo->count(), 1);

    form->dtpDatumtol->setDate(day(1, 1));
    form->dtpDatumig->setDate(day(3, 31));
    form->SpeedButton2->click();
    // A saved period gets the next number, 001, and its dates and the save button are locked.
    EXPECT_EQ(form->cmbTablo->currentText(), "001");
    EXPECT_FALSE(form->dtpDatumtol->isEnabled());
    EXPECT_FALSE(form->dtpDatumig->isEnabled());
    EXPECT_FALSE(form->SpeedButton2->isEnabled());

    // Back on a new period, the start is the day after the last saved end: March 31 leads to April
    // 1, which is also the earliest date allowed. The end is today, or April 1 if today is
    // earlier.
    chooseTablo("Új tabló");
    EXPECT_TRUE(form->dtpDatumtol->isEnabled());
    EXPECT_EQ(form->dtpDatumtol->date(), day(4, 1));
    EXPECT_EQ(form->dtpDatumtol->minimumDate(), day(4, 1)) << "no earlier start can be chosen";
    EXPECT_EQ(form->dtpDatumig->date(), today >= day(4, 1) ? today : day(4, 1));

    // A saved period shows its dates locked, and its summary from the ledger as it is now.
    chooseTablo("001");
    EXPECT_EQ(form->dtpDatumtol->date(), day(1, 1));
    EXPECT_EQ(form->dtpDatumig->date(), day(3, 31));
    form->BitBtn1->click();
    EXPECT_EQ(gridRows().size(), 3);
    // A saved period is summarized from the ledger as it stands, so a March 1 issue added
    // afterwards raises the rows from 3 to 4.
    row("00000006", day(3, 1), "KI", "03", "00001", "0001", 5);
    form->BitBtn1->click();
    EXPECT_EQ(gridRows().size(), 4);

    // Another workstation saves the next period meanwhile: this one is refused, and the next start offered.
    chooseTablo("Új tabló");
    // Period 002 for April is written straight to Tablo.DB behind the screen's back; the save over
    // the same days is refused, the box is reloaded to three items and the next free start, May 1,
    // is offered.
    exec("INSERT INTO \"Raktar_1\\Tablo.DB\" (Tabloszam, NyitoDatum, ZaroDatum) VALUES ('002', :n, :z)",
         {{":n", day(4, 1)}, {":z", day(4, 30)}});
    messages.clear();
    form->SpeedButton2->click();
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith("A mentett tablók nem fedhetik egymást!"));
    EXPECT_EQ(form->cmbTablo->count(), 3);
    EXPECT_EQ(form->dtpDatumtol->date(), day(5, 1));
    EXPECT_EQ(rows("Tablo.DB"), 2);

    // Reopened: the periods are offered again.
    open();
    EXPECT_EQ(form->cmbTablo->count(), 3);
    EXPECT_EQ(form->dtpDatumtol->date(), day(5, 1));
}

TEST_F(LekMozgOsszTest, TotalsOfALargeKitchensYearStayApartInThePrint)
{
    // Receipts and issues worth hundreds of millions a year.
    row("00000001", day(1, 5), "BE", "01", "00002", "0001", 987654321.12);
    row("00000002", day(1, 6), "BE", "01", "00002", "0002", 987654321.12);
    row("00000003", day(1, 7), "KI", "03", "00001", "0001", 987654321.12);
    open();
    run(day(1, 1), day(12, 31));
    catchPreview();
    form->btnNyomtat->click();  // every print is also checked for texts over each other
    ASSERT_TRUE(printed);
    // Gross receipts are 2 × 987654321.12 × 1.27 = 2508641975.64, and the net balance is 2x - x =
    // 987654321.12.
    EXPECT_EQ(Spaces(printed->findSource(0, "qrlBbe")->text), "2 508 641 975,64 Ft");
    EXPECT_EQ(Spaces(printed->findSource(0, "qrlNegy")->text), "987 654 321,12 Ft");
    gabrolix::testing::ExpectLegible(*printed);
}
