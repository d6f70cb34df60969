/*
 * Checks the report frame helpers against a small list report built with the component names the
 * frame fills. It covers the header taken from the working context, the signature footer gated by
 * a setting and a scripted answer, the warning shown before the preview when no printer is
 * present, and the protocol report saved to a file and printed again. Message answers come from
 * the fixture's queue. Every modal dialog has its title recorded and is rejected at once, so no
 * test blocks.
 */
#include "ShellFixture.h"

#include "report/PageCheck.h"
#include "report/Render.h"
#include "report/ReportFile.h"
#include "shell/ReportFrame.h"
#include "widgets/Modal.h"

#include <QDialog>
#include <QFile>

using namespace gabrolix;
using namespace gabrolix::shell;
using namespace gabrolix::report;

namespace {

// A list with the frame's header components and the signature footer.
class FramedList : public Report {
public:
    // Every label starts empty, so any text found on the prepared page was put there by
    // FillReportHeader or FillFooterBand, which find the labels by these names.
    FramedList() : Report("qrpProba")
    {
        auto* head = addPageHeader("QRBand1", 30);
        head->addImage("QRImage1", {0, 0, 40, 20});
        head->addLabel("qrlTulajdonos", "", {45, 8, 0, 0});
        head->addLabel("qrlFelhasznalo", "", {45, 14, 0, 0});
        head->addLabel("qrlRaktar", "", {45, 20, 0, 0});
        addDetail("QRBand2", 6)->addLabel("QRLabel9", "sor", {0, 0, 20, 5});
        auto* sign = addSummary("QRBand3", 5)->addChild("ChildBand2", 25);
        const char* names[] = {"qrl11", "qrl12", "qrl21", "qrl22", "qrl31", "qrl32", "qrl41", "qrl42"};
        for (int i = 0; i < 8; ++i)
            sign->addLabel(names[i], "", {45.0 * (i / 2), 10.0 + 5 * (i % 2), 40, 5});
    }
};

class ReportFrameTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The title is recorded so tests can count and name the previews and printer setups.
        // Returning Rejected closes each one without user input.
        widgets::SetModalHook([this](QDialog* d) {
            dialogs << d->windowTitle();
            return int(QDialog::Rejected);
        });
    }
    QStringList dialogs;
};

}  // namespace

TEST_F(ReportFrameTest, HeaderComesFromTheWorkingContext)
{
    ctx().CegNev = "Napsugár Óvoda";
    ctx().CegIrsz = "6720";
    ctx().CegVaros = "Szeged";
    ctx().CegCim = "Fő utca 1.";
    ctx().LoginUser = "kati";
    ctx().SecurName = "Teljes";
    ctx().AktivRaktarNev = "Konyha";
    FramedList rep;
    FillReportHeader(rep, ctx());
    const QStringList texts = rep.prepare().texts(0);
    EXPECT_TRUE(texts.contains("Tulajdonos: [ Napsugár Óvoda ] - 6720 Szeged, Fő utca 1."));
    EXPECT_TRUE(texts.contains("Felhasználó: kati, Teljes"));
    EXPECT_TRUE(texts.contains("Konyha"));

    // A name of any length keeps to the page: smaller first, then cut.
    ctx().CegNev = QString("Napsugár Óvoda és Bölcsőde Központi Konyhája ").repeated(4);
    FramedList longer;
    FillReportHeader(longer, ctx());
    const PageModel pages = longer.prepare();
    const PageItem* owner = pages.findSource(0, "qrlTulajdonos");
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(owner->text.startsWith("Tulajdonos: [ Napsugár Óvoda"));
    EXPECT_TRUE(owner->text.endsWith(u'…'));
    // The ink rectangle of the drawn text is compared, not the item box, so the glyphs themselves
    // must end inside the page's content area.
    EXPECT_LE(TextInkRect(*owner).right(), longer.contentRect().right());
}

TEST_F(ReportFrameTest, FooterQuestionAskedOnceWithItsThreeOutcomes)
{
    struct Case { bool enabled; int answer; bool printed; int questions; };
    // With the footer off, nothing is asked or printed. With it on, 7 (the result the fixture
    // gives for "Nem") keeps the footer off the page, and 6 ("Igen") prints it. In both enabled
    // cases the question is asked once.
    const Case cases[] = {{false, 6, false, 0}, {true, 7, false, 1}, {true, 6, true, 1}};
    for (const Case& c : cases) {
        ctx().IniFile->WriteBool("PrintSettings", "EnableFooter", c.enabled);
        // A text other than the default is used, so finding it proves the footer came from the ini
        // setting.
        ctx().IniFile->WriteString("PrintSettings", "Footer31", "Raktáros");
        messages.clear();
        // Only one answer is queued. A second question would still be recorded in messages and
        // break the count checked below.
        answers = {c.answer};
        FramedList rep;
        FillFooterBand(rep, ctx());
        for (int run = 0; run < 2; ++run) {  // a reprint from the preview asks nothing more
            const QStringList texts = rep.prepare().texts(0);
            EXPECT_EQ(texts.contains("Raktáros"), c.printed) << c.enabled << c.answer;
            // "készítette" is a default footer caption that is not written to the ini, so finding
            // it shows the whole footer band was filled.
            EXPECT_EQ(texts.contains("készítette"), c.printed);
        }
        EXPECT_EQ(int(messages.size()), c.questions);
        if (c.questions) {
            EXPECT_EQ(messages[0].text, "Szeretné a láblécet is rányomtatni?");
        }
    }
}

TEST_F(ReportFrameTest, WithoutPrinterWarnsThenPreviews)
{
    FramedList rep;
    ctx().IsPrinter = 0;
    // With no printer, ShowReport first shows the warning message and then opens the preview
    // anyway.
    ShowReport(rep, ctx(), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              "Nincs nyomtató telepítve!\rA nyomtatási képet megtekintheti és elmentheti, amit később kinyomtathat.");
    EXPECT_EQ(dialogs.size(), 1);  // the preview
    ctx().IsPrinter = 1;
    ShowReport(rep, ctx(), nullptr);
    // With a printer, no further message appears, but one more dialog opens.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(dialogs.size(), 2);
}

TEST_F(ReportFrameTest, ProtocolPrintAndSavedReports)
{
    TqrpJegyzokonyv rep;
    // A fixed date keeps the expected place-and-date line exact.
    rep.Fill({"Első sor", "Második sor"}, "Szeged", QDate(2026, 3, 5));
    const PageModel pages = rep.prepare();
    const QStringList texts = pages.texts(0);
    EXPECT_EQ(pages.pages.size(), 1u);
    EXPECT_TRUE(texts.contains("Jegyzőkönyv"));
    EXPECT_TRUE(texts.contains("Második sor"));
    EXPECT_TRUE(texts.contains("Szeged, 2026.03.05"));
    if (qEnvironmentVariableIsSet("GABROLIX_KEEP_PDF"))  // for looking at it by eye
        WritePdf(pages, qEnvironmentVariable("GABROLIX_KEEP_PDF"));

    // Saved and printed from the file: the printer setup, then the preview.
    const QString file = tmp.filePath("proba.qrp");
    // The file hook stands in for the open-file dialog; it checks the filter and returns the saved
    // path.
    SaveReportFile(pages, file);
    widgets::SetFileHook([&](const widgets::FileRequest& r) {
        EXPECT_EQ(r.filter, "Mentett nyomtatás (*.QRP)|*.QRP");
        return file;
    });
    TqrpOffline::PrintSaved(nullptr);
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_EQ(dialogs[1], QString::fromUtf8("Nyomtatási kép - proba"));  // named by its file
    // Cancelled: nothing more happens.
    widgets::SetFileHook([](const widgets::FileRequest&) { return QString(); });
    // An empty path from the file hook counts as a cancelled choice, so no dialog opens.
    TqrpOffline::PrintSaved(nullptr);
    EXPECT_EQ(dialogs.size(), 2);
    // A damaged file is refused.
    QFile bad(tmp.filePath("rossz.qrp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a report");
    bad.close();
    widgets::SetFileHook([&](const widgets::FileRequest&) { return bad.fileName(); });
    // A file that does not hold a saved report makes PrintSaved throw DbError instead of opening a
    // preview.
    EXPECT_THROW(TqrpOffline::PrintSaved(nullptr), db::DbError);
}
