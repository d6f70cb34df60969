// The inventory difference through its widgets: "Új" from the book stock, counts
// typed into the grid (refused when not a count), the red rows, the totals over
// the whole worksheet, the print of the differing rows only, the export, counts
// kept across a reopen, and the check mode the database repair opens.
#include "DocumentFixture.h"
#include "FailingReads.h"

#include "base/HuFormat.h"
#include "ScreenChecks.h"
#include "ShortcutClicks.h"
#include "report/Render.h"
#include "shell/MainWindow.h"
#include "stock/LeltarHason.h"
#include "stock/forms/LekLeltarHason.h"
#include "stock/forms/Screens.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"
#include "widgets/ReportPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace gabrolix;
using namespace gabrolix::stockforms;

namespace {

constexpr int kValos = TfrmLekLeltarHason::kColValos;

class LekLeltarHasonTest : public DocumentTest {
protected:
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
    const QDate day = QDate(today.year(), 1, 10);

    // Liszt 12.5 at 100, Cukor received and issued to 0, Tej 3 at 20.
    void fill()
    {
        post("00000001", day, "01", "101", "0001", 12.5, 1250);
        post("00000001", day, "01", "101", "0002", 4, 200);
        post("00000001", day, "01", "101", "0012", 3, 60);
        post("00000002", day, "03", "101", "0002", 4, 0, "00001");
    }
    void open()
    {
        form = std::make_unique<TfrmLekLeltarHason>(ctx());
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    QAbstractItemModel* model() const { return form->DBGrid1->model(); }
    int rowOf(const QString& nyilv) const
    {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (model()->index(r, 1).data().toString() == nyilv)
                return r;
        return -1;
    }
    QString cell(const QString& nyilv, int column) const { return Spaces(model()->index(rowOf(nyilv), column).data().toString()); }
    QColor background(const QString& nyilv, int column) const
    {
        return model()->index(rowOf(nyilv), column).data(Qt::BackgroundRole).value<QColor>();
    }
    // Types a count into the grid's "Valós készlet" cell of a material, as the user does, and presses Enter.
    void count(const QString& nyilv, const QString& text)
    {
        const QModelIndex idx = model()->index(rowOf(nyilv), kValos);
        form->DBGrid1->setCurrentIndex(idx);
        form->DBGrid1->edit(idx);
        QWidget* editor = form->DBGrid1->indexWidget(idx);
        ASSERT_NE(editor, nullptr);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits after the key, and the grid is read again after the editor closed.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QString status() const { return Spaces(form->pnlStatus->text()); }
    // Presses "&Nyomtat": the date the preview's header shows (empty: no preview).
    QString printedDate()
    {
        report::PageModel pages;
        dialogs.push_back([&](QDialog* d) {
            if (auto* preview = dynamic_cast<widgets::PreviewWindow*>(d))
                pages = preview->model();
            return int(QDialog::Accepted);
        });
        form->btnNyomtat->click();
        dialogs.clear();
        const auto* label = pages.pageCount() > 0 ? pages.findSource(0, "qrlDatum") : nullptr;
        return label ? label->text : QString();
    }

    std::unique_ptr<TfrmLekLeltarHason> form;
    QStringList helpTopics;
};

}  // namespace

TEST_F(LekLeltarHasonTest, CountsDifferencesAndTotals)
{
    fill();
    open();
    EXPECT_EQ(form->windowTitle(), "Leltár külömbözet kidolgozása");
    EXPECT_EQ(form->BitBtn1->text(), "Új");
    EXPECT_EQ(form->dtpDatum->date(), QDate::currentDate());
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_LE(form->width(), 1024);
    EXPECT_LE(form->height(), 768);

    form->BitBtn1->click();
    EXPECT_EQ(model()->rowCount(), 3) << "zero stock included";
    EXPECT_EQ(cell("0001", 5), "12,500");
    EXPECT_EQ(cell("0001", 7), "12,500") << "nothing counted: all of it short";
    EXPECT_EQ(background("0001", 0), QColor(Qt::red));
    EXPECT_EQ(background("0001", kValos), QColor(Qt::white)) << "the count cell keeps its own colours";
    EXPECT_EQ(cell("0002", 7), "0,000");
    EXPECT_FALSE(background("0002", 0).isValid());
    EXPECT_EQ(status(), "Összérték: 1 310,00 Ft Összes eltérés: 1 310,00 Ft");
    EXPECT_TRUE(model()->flags(model()->index(0, kValos)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model()->flags(model()->index(0, 5)) & Qt::ItemIsEditable);

    // Counting 10 of 12.5 at 100; more than booked; nothing on a zero row.
    count("0001", "10");
    EXPECT_EQ(cell("0001", kValos), "10,000");
    EXPECT_EQ(cell("0001", 7), "2,500");
    EXPECT_EQ(cell("0001", 9), "250,00");
    count("0012", "3,5");
    EXPECT_EQ(cell("0012", 7), "-0,500");
    EXPECT_EQ(cell("0012", 9), "-10,00");
    EXPECT_EQ(status(), "Összérték: 1 310,00 Ft Összes eltérés: 240,00 Ft");

    // A count is read as every numeric edit reads a number: "1 000" is a thousand. What is no
    // count is refused saying what is wrong, the cell is opened again over the whole text
    // typed, and the count posted before stays; Esc lets the text go.
    count("0001", "1 000");
    EXPECT_EQ(cell("0001", kValos), "1 000,000");
    count("0001", "10");
    const std::pair<const char*, const char*> refused[] = {
        {"abc", "„abc” nem szám."}, {"-1", "A valós készlet nem lehet negatív."}, {"1,2,3", "„1,2,3” nem szám."},
        // A thousand to the eye, never 1 shown as "1,000".
        {"1.000", "„1.000”: három számjegy előtt a pont az ezreseket választja el"}};
    for (const auto& [bad, why] : refused) {
        SCOPED_TRACE(bad);
        messages.clear();
        count("0001", bad);
        ASSERT_EQ(texts().size(), 1);
        EXPECT_TRUE(Spaces(texts()[0]).startsWith("Hibás a bevitt adat!\r" + QString::fromUtf8(why))) << texts()[0].toStdString();
        auto* editor = qobject_cast<QLineEdit*>(form->DBGrid1->indexWidget(model()->index(rowOf("0001"), kValos)));
        ASSERT_NE(editor, nullptr) << "the cell is open again";
        EXPECT_EQ(editor->text(), QString::fromUtf8(bad));
        EXPECT_TRUE(editor->hasFocus());
        EXPECT_EQ(cell("0001", kValos), "10,000");
        if (QLatin1String(bad) == QLatin1String("1,2,3")) {
            QTest::keyClick(editor, Qt::Key_Escape);
            QCoreApplication::processEvents();
            EXPECT_EQ(form->DBGrid1->indexWidget(model()->index(rowOf("0001"), kValos)), nullptr);
        }
    }

    // Only the differing rows: the grid and the print; the status still over all rows.
    form->chkErrorPrint->click();
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(rowOf("0002"), -1);
    EXPECT_EQ(status(), "Összérték: 1 310,00 Ft Összes eltérés: 240,00 Ft");
    catchPreview();
    form->btnNyomtat->click();
    ASSERT_TRUE(printed);
    const QStringList t = allTexts();
    // Headings wrap within their columns: one text a line.
    const QString all = t.join(u' ');
    for (const char* s : {"Fők sz", "Azon.", "Anyag megnevezése", "Mért.e.", "Nyilvánt. ár", "Készlet érték", "Valós készlet",
                          "Eltérés Eltérés érték"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(s))) << s;
    for (const char* s : {"Anyagleltár külömbözet", "Liszt", "Tej", "2,500", "250,00", "Összesítés:", "Sorok száma:",
                          "Készlet érték: 1 310,00 Ft", "Eltérés: 240,00 Ft"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    EXPECT_EQ(printed->findSource(0, "qrlDatum")->text, hu::DateToStr(QDate::currentDate()));
    EXPECT_FALSE(t.contains("Cukor"));
    EXPECT_EQ(printed->findSource(0, "QRExpr1")->text, "2");
    gabrolix::testing::ExpectLegible(*printed);
    // The differing rows on silver.
    int silver = 0;
    for (const report::PageItem& item : printed->pages[0].items)
        silver += item.fill == QColor(0xC0, 0xC0, 0xC0) ? 1 : 0;
    EXPECT_GE(silver, 2);

    // GABROLIX_KEEP_PDF=dir keeps the print and the screen for a look.
    const QByteArray keep = qgetenv("GABROLIX_KEEP_PDF");
    if (!keep.isEmpty()) {
        report::WritePdf(*printed, QString::fromLocal8Bit(keep) + "/leltarkul.pdf");
        form->resize(1024, 600);
        form->grab().save(QString::fromLocal8Bit(keep) + "/lekleltarhason.png");
    }

    // The export of the rows shown.
    const Exported csv = exportBy(form->btnExport);
    EXPECT_EQ(csv.proposed, "LeltarHason.csv");
    EXPECT_TRUE(csv.text.contains("\"Liszt\""));
    EXPECT_FALSE(csv.text.contains("\"Cukor\""));

    form->btnSugo->click();
    EXPECT_EQ(helpTopics, QStringList{"LekLeltarHason.htm"});

    // "Bezár" over a refused count in the open cell closes the screen without a word, though
    // the window giving up the focus on its way out makes the cell post its text.
    QApplication::setActiveWindow(form.get());
    count("0001", "abc");
    ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "the cell open again";
    messages.clear();
    QTest::mouseClick(form->btnKilep, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.empty()) << texts().join(" | ").toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(cell("0001", kValos), "10,000");
}

// A count the cell refuses, typed and left by a button's Alt shortcut ("&Nyomtat",
// "&Export"): the refusal is told once, the button does not act (no print, no export), and
// the cell is open again over the whole text with the focus, the count posted before kept.
TEST_F(LekLeltarHasonTest, ACountTheCellRefusesKeepsAButtonsShortcutFromActing)
{
    fill();
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), gabrolix::testing::kStateCapMs));
    form->BitBtn1->click();
    count("0001", "10");
    ASSERT_TRUE(form->btnNyomtat->isEnabled());
    ASSERT_TRUE(form->btnExport->isEnabled());
    int files = 0;
    widgets::SetFileHook([&](const widgets::FileRequest&) {
        ++files;
        return QString();
    });
    for (const char key : {'N', 'E'}) {
        for (const char* bad : {"1.500", "abc"}) {
            SCOPED_TRACE(std::string(1, key) + ": " + bad);
            const QModelIndex idx = model()->index(rowOf("0001"), kValos);
            form->DBGrid1->setCurrentIndex(idx);
            form->DBGrid1->edit(idx);
            auto* editor = qobject_cast<QLineEdit*>(form->DBGrid1->indexWidget(idx));
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            QTest::keyClicks(editor, QString::fromUtf8(bad));
            messages.clear();
            const int shown = dialogsShown;
            files = 0;
            QTest::keyClick(editor, Qt::Key(key), Qt::AltModifier);
            ASSERT_TRUE(gabrolix::testing::ShortcutClicksDone(form.get()));
            EXPECT_EQ(texts().size(), 1) << texts().join(" | ").toStdString();
            EXPECT_EQ(dialogsShown, shown) << "nothing printed";
            EXPECT_EQ(files, 0) << "nothing exported";
            auto* again = qobject_cast<QLineEdit*>(form->DBGrid1->indexWidget(model()->index(rowOf("0001"), kValos)));
            ASSERT_NE(again, nullptr) << "the cell is open again";
            EXPECT_EQ(again->text(), QString::fromUtf8(bad));
            EXPECT_TRUE(again->hasFocus());
            EXPECT_EQ(cell("0001", kValos), "10,000");
            QTest::keyClick(again, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
    }
    widgets::SetFileHook({});
}

// A count is any number the user types that is not negative: taken and stored as typed,
// however large and however fine; opened again, the cell shows it in digits it takes, so
// left as it stands it keeps the count.
TEST_F(LekLeltarHasonTest, ACountIsTakenAsLargeAndAsFineAsTyped)
{
    fill();
    open();
    form->BitBtn1->click();
    const auto stored = [this] {
        return scalar("SELECT ValosKeszlet FROM \"Raktar_1\\TmpLeltarHason.db\" WHERE NyilvSzam = '0001'");
    };
    const std::pair<const char*, double> counts[] = {
        {"12 000 000", 12000000}, {"1,1234567", 1.1234567}, {"123456789012", 123456789012.0},
        {"0,000001", 0.000001},   {"1 000 000 000 000 000", 1e15}, {"0", 0}};
    for (const auto& [typed, want] : counts) {
        SCOPED_TRACE(typed);
        const QModelIndex cell = model()->index(rowOf("0001"), kValos);
        messages.clear();
        count("0001", QString::fromUtf8(typed));
        EXPECT_TRUE(messages.empty()) << texts().join(" | ").toStdString();
        EXPECT_EQ(form->DBGrid1->indexWidget(cell), nullptr) << "the cell closed";
        EXPECT_EQ(stored().toDouble(), want);

        form->DBGrid1->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(form->DBGrid1->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        const QString shown = editor->text();
        QTest::keyClick(editor, Qt::Key_Return);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(messages.empty()) << shown.toStdString() << ": " << texts().join(" | ").toStdString();
        EXPECT_EQ(form->DBGrid1->indexWidget(cell), nullptr) << "opened again and left";
        EXPECT_EQ(stored().toDouble(), want);
    }
    EXPECT_EQ(cell("0001", 7), "12,500") << "the difference from the count";
}

TEST_F(LekLeltarHasonTest, CountsStayUntilTheNextNew)
{
    fill();
    open();
    form->BitBtn1->click();
    count("0001", "10");
    form.reset();
    open();
    EXPECT_EQ(cell("0001", kValos), "10,000") << "kept across a reopen";
    EXPECT_EQ(status(), "Összérték: 1 310,00 Ft Összes eltérés: 310,00 Ft");
    form->BitBtn1->click();
    EXPECT_EQ(cell("0001", kValos), "") << "discarded by \"Új\"";

    // A closing date before the work year is refused on the field.
    messages.clear();
    form->dtpDatum->setDate(QDate(today.year() - 1, 12, 31));
    form->BitBtn1->click();
    EXPECT_EQ(texts().last(), "A leltár zárási dátuma nem lehet korábbi a munkaév első napjánál!");
    EXPECT_EQ(QApplication::focusWidget(), form->dtpDatum);
    EXPECT_EQ(model()->rowCount(), 3) << "the worksheet is left as it was";
}

// The worksheet keeps the date its book stock was taken at: reopened on another day,
// the print is dated by the worksheet, not by the box's today.
TEST_F(LekLeltarHasonTest, ThePrintIsDatedByTheWorksheet)
{
    fill();
    open();
    form->dtpDatum->setDate(day);
    form->BitBtn1->click();
    form.reset();
    open();
    EXPECT_EQ(form->dtpDatum->date(), today);
    EXPECT_EQ(printedDate(), hu::DateToStr(day));
}

// The date box is no parameter of the worksheet's print: touched after "Új" it leaves
// the print offered, dated by the worksheet, counts included; so does an "Új" that
// fails, since it leaves the stored worksheet as it was.
TEST_F(LekLeltarHasonTest, TheDateBoxAndAFailedNewLeaveTheWorksheetPrintable)
{
    fill();
    open();
    form->dtpDatum->setDate(day);
    form->BitBtn1->click();
    count("0001", "10");
    form->dtpDatum->setDate(day.addDays(3));
    EXPECT_TRUE(form->btnNyomtat->isEnabled());
    EXPECT_EQ(printedDate(), hu::DateToStr(day));

    const qsizetype shown = texts().size();
    {
        const gabrolix::testing::FailingReads failing(database());
        form->BitBtn1->click();
    }
    EXPECT_GT(texts().size(), shown);
    EXPECT_TRUE(form->BitBtn1->isEnabled());
    EXPECT_EQ(cell("0001", kValos), "10,000");
    EXPECT_TRUE(form->btnNyomtat->isEnabled());
    EXPECT_TRUE(form->btnExport->isEnabled());
    EXPECT_EQ(printedDate(), hu::DateToStr(day));
}

// A worksheet file without the date column gets it, empty, and keeps its rows.
TEST_F(LekLeltarHasonTest, AWorksheetOfAnEarlierVersionGetsItsDateColumn)
{
    fill();
    open();
    form->BitBtn1->click();
    form.reset();
    exec("ALTER TABLE \"Raktar_1\\TmpLeltarHason.db\" DROP COLUMN Datum");
    open();
    EXPECT_EQ(model()->rowCount(), 3);
    EXPECT_EQ(stock::LeltarHasonDatum(database(), 1), std::nullopt);
    form->BitBtn1->click();
    EXPECT_EQ(stock::LeltarHasonDatum(database(), 1), today);
}

TEST_F(LekLeltarHasonTest, CheckModeFromTheRepair)
{
    fill();
    open();
    form->BitBtn1->click();
    count("0001", "10");
    form.reset();

    stockforms::RegisterScreens();
    ASSERT_TRUE(shell::TFormMain::KeszletCheck);
    bool ran = false;
    const auto check = [&](TfrmLekLeltarHason* f) {
        ran = true;
        QAbstractItemModel* m = f->DBGrid1->model();
        EXPECT_TRUE(f->checkMode());
        EXPECT_EQ(f->windowTitle(), "Tárolt és valós készlet összehasonlítása");
        EXPECT_EQ(f->BitBtn1->text(), "Indít");
        EXPECT_EQ(m->rowCount(), 0) << "the worksheet is emptied";
        EXPECT_EQ(m->headerData(kValos, Qt::Horizontal).toString(), "Készlet");
        EXPECT_EQ(m->headerData(TfrmLekLeltarHason::kColProgramKeszlet, Qt::Horizontal).toString(), "Egyenleg");
        EXPECT_EQ(m->headerData(kValos, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));

        f->BitBtn1->click();
        ASSERT_EQ(m->rowCount(), 3);
        EXPECT_FALSE(m->flags(m->index(0, kValos)) & Qt::ItemIsEditable) << "read-only in the check mode";
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(m->index(r, 7).data().toString(), "0,000") << "stored and summed stock agree";
        EXPECT_EQ(m->index(0, kValos).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));

        // A ledger row changed behind the engine's back.
        exec("UPDATE \"Raktar_1\\Raktar.DB\" SET TetelMenny = 2 WHERE NyilvSzam = '0012'");
        f->BitBtn1->click();
        int row = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 1).data().toString() == "0012")
                row = r;
        ASSERT_GE(row, 0);
        EXPECT_EQ(m->index(row, 5).data().toString(), "2,000");
        EXPECT_EQ(m->index(row, kValos).data().toString(), "3,000");
        EXPECT_EQ(m->index(row, 7).data().toString(), "-1,000");
    };
    dialogs.push_back([&](QDialog* d) {
        auto* f = dynamic_cast<TfrmLekLeltarHason*>(d);
        EXPECT_NE(f, nullptr);
        if (f)
            check(f);
        return int(QDialog::Rejected);
    });
    shell::TFormMain::KeszletCheck(nullptr, ctx());
    EXPECT_TRUE(ran);

    // The check ran beside the worksheet: the count typed before it is still there.
    open();
    ASSERT_EQ(model()->rowCount(), 3);
    EXPECT_EQ(cell("0001", kValos), "10,000");
    EXPECT_EQ(cell("0002", kValos), "") << "not the stored stock";
    EXPECT_EQ(status(), "Összérték: 1 310,00 Ft Összes eltérés: 310,00 Ft");
}
