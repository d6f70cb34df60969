// The weekly menu print, the list menu print and the variety index screens,
// driven by their controls: the week list, the meal choice, the build, the grid
// as edited, the prints as page models, the refusals.
#include "EtlapHetiFixture.h"
#include "WaitFor.h"
#include "FailingReads.h"
#include "ScreenChecks.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "menu/forms/EtlapHetiReports.h"
#include "menu/EtlapHeti.h"
#include "menu/forms/EtlapHeti.h"
#include "menu/forms/LekEtlapLista.h"
#include "menu/forms/LekValtozatossagi.h"
#include "widgets/DataSetModel.h"
#include "widgets/EntryDateBox.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"
#include "widgets/ReportPreview.h"
#include "widgets/RunState.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <functional>

using namespace gabrolix;
using namespace gabrolix::menu;

namespace {

class EtlapHetiScreensTest : public EtlapHetiTest {
protected:
    void SetUp() override
    {
        EtlapHetiTest::SetUp();
        exec("INSERT INTO " + R("Munkaev.DB") + " VALUES ('2025', 1)");
        seedWeek();
    }
    // The messages shown so far, progress boxes aside.
    QStringList shown() const
    {
        QStringList out;
        for (const auto& m : messages)
            if (!m.nonModal)
                out << m.text;
        return out;
    }
    // Answers the next preview, keeping its pages.
    void capturePreview(report::PageModel* pages)
    {
        dialogs.push_back([pages](QDialog* d) {
            if (auto* p = dynamic_cast<widgets::PreviewWindow*>(d))
                *pages = p->model();
            return 0;
        });
    }
    // A click on an item, as the user selects it.
    static void click(QListWidget* list, int row)
    {
        QListWidgetItem* item = list->item(row);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    static void choose(QListWidget* list, const QStringList& codes)
    {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(codes.contains(list->item(i)->text().left(2)));
    }
    static QStringList texts(const report::PageModel& m, const QString& source)
    {
        QStringList out;
        for (const auto& [page, item] : m.itemsOf(source))
            out << item->text;
        return out;
    }
};

}  // namespace

TEST_F(EtlapHetiScreensTest, WeekListFollowsTheYearAndTheDays)
{
    TfrmEtlapHeti s(ctx());
    EXPECT_EQ(s.windowTitle(), QString::fromUtf8("Heti étlapnyomtatás"));
    EXPECT_LE(s.width(), 1024);
    EXPECT_LE(s.height(), 768);
    EXPECT_EQ(s.cmbEv->currentText(), "2025");
    EXPECT_EQ(s.cmbEv->count(), 2);  // the work year and the one after it
    ASSERT_EQ(s.cmbHonap->count(), 53);
    EXPECT_EQ(s.cmbHonap->itemText(0), QString::fromUtf8("1. hét 2024. 12. 30. - 2025. 01. 03."));
    EXPECT_EQ(s.cmbHonap->currentIndex(), AlapHetIndex(2025, QDate::currentDate()));
    EXPECT_EQ(s.lbxEtkezesek->count(), 3);
    EXPECT_EQ(s.lbxEtkezesek->item(1)->text(), QString::fromUtf8("02 - Ebéd"));
    EXPECT_TRUE(s.Memo[0][5]->isHidden());

    // A year with 53 weeks; the current year starts on the month's number.
    s.cmbEv->setEditText("2026");
    EXPECT_EQ(s.cmbHonap->itemText(52), QString::fromUtf8("53. hét 2026. 12. 28. - 2027. 01. 01."));
    const int thisYear = QDate::currentDate().year();
    s.cmbEv->setEditText(QString::number(thisYear));
    EXPECT_EQ(s.cmbHonap->currentIndex(), QDate::currentDate().month() - 1);

    // Monday to Sunday: Sunday ends the week, the weekend shows, the selection goes back.
    s.cmbEv->setEditText("2025");
    s.cmbHonap->setCurrentIndex(20);
    s.rbtnHV->click();
    EXPECT_EQ(s.cmbHonap->itemText(0), QString::fromUtf8("1. hét 2024. 12. 30. - 2025. 01. 05."));
    EXPECT_EQ(s.cmbHonap->currentIndex(), AlapHetIndex(2025, QDate::currentDate()));
    EXPECT_FALSE(s.Memo[4][6]->isHidden());
    s.rbtnHP->click();
    EXPECT_TRUE(s.Memo[4][6]->isHidden());

    // Text that is no year empties the list, and nothing is built: refused on the year box.
    s.cmbEv->setEditText("20a5");
    EXPECT_EQ(s.cmbHonap->count(), 0);
    choose(s.lbxEtkezesek, {"02"});
    s.BitBtn1->click();
    const QString noYear = QString::fromUtf8("Hibás a bevitt adat!\rAz év 1900 és 2099 közötti egész szám lehet.");
    EXPECT_EQ(shown(), QStringList({noYear}));
    EXPECT_TRUE(s.focusWidget() == s.cmbEv || s.focusWidget() == s.cmbEv->lineEdit());
    EXPECT_TRUE(s.Edit[0]->text().isEmpty());
    EXPECT_TRUE(s.BitBtn1->isEnabled());
    // A fifth digit typed stays: refused, not cut to the year of the first four.
    messages.clear();
    s.cmbEv->lineEdit()->selectAll();
    QTest::keyClicks(s.cmbEv->lineEdit(), "20255");
    EXPECT_EQ(s.cmbEv->currentText(), "20255");
    s.BitBtn1->click();
    EXPECT_EQ(shown(), QStringList({noYear}));
    EXPECT_TRUE(s.Edit[0]->text().isEmpty());
    // Nor from a week typed over the list's text.
    s.cmbEv->setEditText("2025");
    s.cmbHonap->setEditText("12. hét");
    s.BitBtn1->click();
    EXPECT_EQ(shown().size(), 2);
    EXPECT_TRUE(s.Edit[0]->text().isEmpty());
}

TEST_F(EtlapHetiScreensTest, AtMostFiveMealsByClicking)
{
    exec("INSERT INTO " + R("Etkezesek.DB")
         + " VALUES ('04', 'Uzsonna', 80, '2', 'U'), ('05', 'Tízórai', 80, '1', 'T'), ('06', 'Diétás ebéd', 420, '2', 'E'), "
           "('07', 'Éjszakai', 100, '1', 'Z')");
    for (const char* code : {"03", "04", "05", "06", "07"})
        addLine(Hetfo(), code, "1000", "0001", 1);
    TfrmEtlapHeti s(ctx());
    s.show();
    for (int i = 0; i < 6; ++i)
        click(s.lbxEtkezesek, i);
    EXPECT_EQ(shown(), QStringList({"Maximum 5 étkezést jelölhet meg egyszerre!"}));
    EXPECT_EQ(s.lbxEtkezesek->selectedItems().size(), 5);
    EXPECT_FALSE(s.lbxEtkezesek->item(5)->isSelected());

    // "Összes kijelölése": all seven, no warning; the first five by type and norm get rows.
    QTest::mouseClick(s.lblSelect, Qt::LeftButton);
    EXPECT_EQ(s.lbxEtkezesek->selectedItems().size(), 7);
    EXPECT_EQ(shown().size(), 1);
    s.cmbHonap->setCurrentIndex(11);
    s.BitBtn1->click();
    EXPECT_EQ(s.EtkKodok(), QStringList({"01", "02", "03", "04", "05", "06", "07"}));
    EXPECT_EQ(s.Edit[0]->text(), QString::fromUtf8("02 Ebéd"));
    EXPECT_EQ(s.Edit[1]->text(), QString::fromUtf8("06 Diétás ebéd"));
    EXPECT_EQ(s.Edit[4]->text(), "04 Uzsonna");
    QTest::mouseClick(s.lbldselect, Qt::LeftButton);
    EXPECT_TRUE(s.lbxEtkezesek->selectedItems().isEmpty());
}

TEST_F(EtlapHetiScreensTest, BuildEditAndPrintTheWeek)
{
    nineAllergens();
    addLine(Hetfo(), "02", "004", "0001", 0.1);
    TfrmEtlapHeti s(ctx());

    // Printed before any build: empty rows, no zero figures.
    report::PageModel before;
    capturePreview(&before);
    s.btnNyomtat->click();
    ASSERT_EQ(before.pageCount(), 1);
    EXPECT_FALSE(before.findSource(0, "QRLab10en"));
    EXPECT_FALSE(before.findText(0, "0KCal/0KJ"));

    choose(s.lbxEtkezesek, {"01", "02"});
    s.cmbHonap->setCurrentIndex(11);
    s.chkDietas->setChecked(true);
    s.BitBtn1->click();
    EXPECT_TRUE(s.BitBtn1->isEnabled());
    EXPECT_EQ(s.Edit[0]->text(), QString::fromUtf8("02 Ebéd"));
    EXPECT_EQ(s.Edit[1]->text(), "01 Reggeli");
    EXPECT_TRUE(s.Edit[2]->text().isEmpty());
    EXPECT_EQ(s.Memo[0][0]->toPlainText(), QString::fromUtf8("Gulyásleves\nRántott hús\nMogyorókrém"));
    EXPECT_EQ(s.Racs().Cellak[0][0].AllergenDb, 9);
    EXPECT_EQ(rows("TmpEtlapHeti.DB"), 21);  // Monday to Friday: not the Saturday line

    // A hand edit prints as typed; the font size reaches the cells.
    s.Memo[0][1]->setPlainText(QString::fromUtf8("Halászlé\nTúrós csusza"));
    s.SpinEdit1->setValue(9);
    report::PageModel five;
    capturePreview(&five);
    s.btnNyomtat->click();
    ASSERT_EQ(five.pageCount(), 1);
    EXPECT_EQ(Overlaps(five, 0), QStringList());
    EXPECT_EQ(five.findSource(0, "qrlCim")->text, QString::fromUtf8("Heti étlap - DIÉTÁS"));
    EXPECT_EQ(five.findSource(0, "QRLabel1")->text, s.cmbHonap->itemText(11) + " H - P");
    EXPECT_EQ(texts(five, "QRMem11"), QStringList({" Halászlé", " Túrós csusza"}));
    EXPECT_EQ(five.findSource(0, "QRMem11")->font.size, 9);
    EXPECT_EQ(five.findSource(0, "QRLab10en")->text, "1087KCal/4546KJ");
    EXPECT_FALSE(five.findSource(0, "QRMem15"));
    int pictures = 0;
    for (const auto& item : five.pages[0].items)
        pictures += item.kind == report::PageItem::Kind::Image && item.source.startsWith("QRIm10");
    EXPECT_EQ(pictures, 8);

    // Another week and day range chosen: the grid built for the old week does not print
    // under the new caption; the build for the new one does, seven days.
    s.rbtnHV->click();
    s.cmbHonap->setCurrentIndex(13);
    EXPECT_FALSE(s.btnNyomtat->isEnabled());
    s.btnNyomtatClick();
    s.BitBtn1->click();
    report::PageModel seven;
    capturePreview(&seven);
    s.btnNyomtat->click();
    ASSERT_EQ(seven.pageCount(), 1);
    EXPECT_EQ(seven.findSource(0, "QRLabel1")->text, s.cmbHonap->itemText(13) + " H - V");
    EXPECT_TRUE(texts(seven, "QRMem11").isEmpty());
    ASSERT_TRUE(seven.findSource(0, "QRLabel17"));  // the seven-day layout
    EXPECT_EQ(seven.findSource(0, "QRLabel17")->text, QString::fromUtf8("Vasárnap"));
    EXPECT_EQ(Overlaps(seven, 0), QStringList());

    // No meal: the work table and the whole grid empty.
    choose(s.lbxEtkezesek, {});
    s.BitBtn1->click();
    EXPECT_EQ(rows("TmpEtlapHeti.DB"), 0);
    EXPECT_TRUE(s.Edit[0]->text().isEmpty());
    EXPECT_TRUE(s.Memo[0][1]->toPlainText().isEmpty());
    EXPECT_EQ(s.Racs().Cellak[0][0].AllergenDb, 0);
}

// A build that fails (every read of the store room refused) leaves nothing to print,
// not the last build under its caption, until a build ends well: the weekly print and
// the list alike. Nor is anything of the last build left in sight; a changed parameter
// greys the last build under the line that "Indít" computes the new one, until it does.
TEST_F(EtlapHetiScreensTest, AFailedBuildRefusesThePrintUntilABuildEndsWell)
{
    TfrmEtlapHeti week(ctx());
    choose(week.lbxEtkezesek, {"01", "02"});
    week.cmbHonap->setCurrentIndex(11);
    TfrmLekEtlapLista list(ctx());
    list.dtpDatumtol->setDate(Hetfo());
    list.dtpDatumig->setDate(Hetfo().addDays(6));
    choose(list.lbxEtkezesek, {"02"});
    QStringList errors;
    widgets::SetErrorHandler([&](QWidget*, const QString& m) { errors << m; });
    const auto check = [&](QPushButton* run, QPushButton* print, const std::function<void()>& printClick,
                           const std::function<int()>& shownItems) {
        run->click();
        ASSERT_TRUE(print->isEnabled());
        const int items = shownItems();
        ASSERT_GT(items, 0);
        errors.clear();
        {
            const gabrolix::testing::FailingReads failing(database());
            run->click();
        }
        EXPECT_EQ(errors.size(), 1);
        EXPECT_TRUE(run->isEnabled());
        EXPECT_FALSE(print->isEnabled());
        EXPECT_EQ(shownItems(), 0);
        const auto* notice = run->window()->findChild<QLabel*>("lblNemAktualis");
        ASSERT_TRUE(notice);
        EXPECT_FALSE(notice->isVisibleTo(run->window()));
        const int previews = dialogsShown;
        printClick();
        EXPECT_EQ(dialogsShown, previews);
        run->click();
        EXPECT_TRUE(print->isEnabled());
        EXPECT_EQ(shownItems(), items);
    };
    {
        SCOPED_TRACE("week");
        // The cells with a text, and the row captions.
        const auto cells = [&] {
            int n = 0;
            for (int r = 0; r < kSorok; ++r) {
                n += week.Edit[size_t(r)]->text().isEmpty() ? 0 : 1;
                for (QPlainTextEdit* m : week.Memo[size_t(r)])
                    n += m->toPlainText().isEmpty() ? 0 : 1;
            }
            return n;
        };
        check(week.BitBtn1, week.btnNyomtat, [&] { week.btnNyomtatClick(); }, cells);
        // Another week: the build greyed, under the line, until the next build.
        auto* notice = week.findChild<QLabel*>("lblNemAktualis");
        ASSERT_TRUE(notice);
        week.cmbHonap->setCurrentIndex(10);
        EXPECT_TRUE(notice->isVisibleTo(&week));
        EXPECT_EQ(notice->text(), QString::fromUtf8("A paraméterek megváltoztak: az új eredményt az „Indít” számolja ki."));
        // Greyed, a cell still scrolls its lines, but takes no typing until the next build.
        EXPECT_TRUE(widgets::RunState::Greyed(week.Memo[0][0]));
        EXPECT_TRUE(widgets::RunState::Greyed(week.Edit[0]));
        EXPECT_TRUE(week.Memo[0][0]->isEnabled());
        const QString cell = week.Memo[0][0]->toPlainText(), caption = week.Edit[0]->text();
        week.show();
        QTest::keyClicks(week.Memo[0][0], "x");
        QTest::keyClicks(week.Edit[0], "x");
        EXPECT_EQ(week.Memo[0][0]->toPlainText(), cell);
        EXPECT_EQ(week.Edit[0]->text(), caption);
        gabrolix::testing::ExpectTextsWhole(&week);
        week.BitBtn1->click();
        EXPECT_FALSE(notice->isVisibleTo(&week));
        EXPECT_FALSE(widgets::RunState::Greyed(week.Memo[0][0]));
        EXPECT_FALSE(widgets::RunState::Greyed(week.Edit[0]));
        const QString built = week.Memo[0][0]->toPlainText();
        week.Memo[0][0]->moveCursor(QTextCursor::End);
        QTest::keyClicks(week.Memo[0][0], "x");
        EXPECT_EQ(week.Memo[0][0]->toPlainText(), built + "x");
        week.hide();
    }
    {
        SCOPED_TRACE("list");
        check(list.BitBtn1, list.btnNyomtat, [&] { list.btnNyomtatClick(); },
              [&] { return list.DBGrid1->model()->rowCount(); });
    }
    widgets::SetErrorHandler({});
}

// The variety index the same way: its figures and repeated dishes greyed under the
// line once a parameter changes, and none of them left by a run that fails.
TEST_F(EtlapHetiScreensTest, TheVarietyIndexShowsNoFigureOfAnotherRun)
{
    empty("Etelfeleseg.DB");
    exec("INSERT INTO " + R("Etelfeleseg.DB") + " VALUES ('101', 'Leves'), ('201', 'Hús')");
    exec("UPDATE " + R("ReceptFej.DB") + " SET ValtAzon = '101' WHERE EtelKod = '0001'");
    exec("UPDATE " + R("ReceptFej.DB") + " SET ValtAzon = '201' WHERE EtelKod = '0002'");
    TfrmLekValtozatossagi s(ctx());
    s.dtpDatumtol->setDate(Hetfo());
    s.dtpDatumig->setDate(Hetfo().addDays(6));
    s.lbxEtkezesek->item(1)->setSelected(true);
    s.BitBtn1->click();
    ASSERT_EQ(s.lblElofordulas->text(), "11");
    ASSERT_TRUE(s.StringGrid1->item(0, 1));
    auto* notice = s.findChild<QLabel*>("lblNemAktualis");
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isVisibleTo(&s));

    s.dtpDatumig->setDate(Hetfo().addDays(5));
    EXPECT_TRUE(notice->isVisibleTo(&s));
    EXPECT_TRUE(widgets::RunState::Greyed(s.lblElofordulas));
    EXPECT_TRUE(widgets::RunState::Greyed(s.StringGrid1));
    EXPECT_TRUE(s.StringGrid1->isEnabled());  // its repeated dishes can still be scrolled
    gabrolix::testing::ExpectTextsWhole(&s);

    QStringList errors;
    widgets::SetErrorHandler([&](QWidget*, const QString& m) { errors << m; });
    {
        const gabrolix::testing::FailingReads failing(database());
        s.BitBtn1->click();
    }
    widgets::SetErrorHandler({});
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(notice->isVisibleTo(&s));
    for (const QLabel* figure : {s.lblNapokszama, s.lblMutato, s.lblElofordulas, s.lblLevese, s.lblVmLeves})
        EXPECT_TRUE(figure->text().isEmpty()) << figure->objectName().toStdString();
    EXPECT_EQ(s.StringGrid1->item(0, 1), nullptr);

    s.BitBtn1->click();
    EXPECT_EQ(s.lblElofordulas->text(), "11");
    EXPECT_FALSE(widgets::RunState::Greyed(s.lblElofordulas));
    EXPECT_FALSE(notice->isVisibleTo(&s));
}

// "Indít" clicked with the mouse while a date box holds a text that is no date: the
// list and the variety index refuse it as the box does, the text kept and the focus on
// it; nothing is built.
TEST_F(EtlapHetiScreensTest, AClickOnIndítRefusesADateTextLeftInTheBox)
{
    TfrmLekEtlapLista list(ctx());
    TfrmLekValtozatossagi variety(ctx());
    const struct {
        const char* name;
        QDialog* form;
        QDateEdit* box;
        QPushButton* run;
    } screens[] = {{"list", &list, list.dtpDatumig, list.BitBtn1}, {"variety", &variety, variety.dtpDatumig, variety.BitBtn1}};
    for (const auto& c : screens) {
        SCOPED_TRACE(c.name);
        c.form->show();
        QApplication::setActiveWindow(c.form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.form, gabrolix::testing::kStateCapMs));
        c.box->setFocus(Qt::TabFocusReason);
        c.box->selectAll();
        QTest::keyClicks(c.box, "abc");
        const size_t from = messages.size();
        QTest::mouseClick(c.run, Qt::LeftButton);
        QStringList said;
        bool built = false;
        for (size_t i = from; i < messages.size(); ++i) {
            built = built || messages[i].nonModal;  // the progress box of a build
            if (!messages[i].nonModal)
                said << messages[i].text;
        }
        EXPECT_FALSE(built);
        ASSERT_FALSE(said.isEmpty());
        for (const QString& m : said)
            EXPECT_EQ(m, widgets::DateEdit::BadDateText);
        EXPECT_EQ(c.box->text(), "abc");
        EXPECT_TRUE(c.box->hasFocus());
        c.form->hide();
    }
}

// The meals are the build's as the week is: chosen by the two labels under the list
// as by a click, they refuse the print of the grid built for the others until "Indít".
TEST_F(EtlapHetiScreensTest, MealsChangedByTheLabelsRefuseThePrintUntilTheNextBuild)
{
    TfrmEtlapHeti s(ctx());
    s.show();
    s.cmbHonap->setCurrentIndex(11);
    for (QLabel* label : {s.lblSelect, s.lbldselect}) {
        SCOPED_TRACE(label->text().toStdString());
        choose(s.lbxEtkezesek, {"02"});
        s.BitBtn1->click();
        ASSERT_TRUE(s.btnNyomtat->isEnabled());
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_FALSE(s.btnNyomtat->isEnabled());
        const int previews = dialogsShown;
        s.btnNyomtatClick();
        EXPECT_EQ(dialogsShown, previews);
        s.BitBtn1->click();
        EXPECT_TRUE(s.btnNyomtat->isEnabled());
    }
}

// ---------------------------------------------------------------- the list

TEST_F(EtlapHetiScreensTest, ListScreenPrintsItsOwnBuildOnly)
{
    TfrmLekEtlapLista s(ctx());
    EXPECT_EQ(s.windowTitle(), QString::fromUtf8("Lista étlapnyomtatás"));
    EXPECT_FALSE(s.btnNyomtat->isEnabled());  // nothing of its own to print yet
    s.dtpDatumtol->setDate(Hetfo());
    s.dtpDatumig->setDate(Hetfo().addDays(6));
    choose(s.lbxEtkezesek, {"02"});
    s.BitBtn1->click();
    EXPECT_TRUE(s.btnNyomtat->isEnabled());
    ASSERT_NE(s.DBGrid1->model(), nullptr);
    EXPECT_EQ(s.DBGrid1->model()->rowCount(), 11);
    EXPECT_EQ(s.DBGrid1->model()->columnCount(), 23);

    // Another print refills the store room's table: this screen still shows and prints its build.
    FillTmpEtlapHeti(database(), kRoom, Hetfo(), Hetfo(), {"01"});
    // The year changes the range, not the grid: that is shown overtaken, and still printable.
    const auto* notice = s.findChild<QLabel*>("lblNemAktualis");
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isVisibleTo(&s));
    s.cmbEv->setEditText("2026");
    EXPECT_EQ(s.dtpDatumtol->date(), QDate(2026, 1, 1));
    EXPECT_EQ(s.DBGrid1->model()->rowCount(), 11);
    EXPECT_TRUE(notice->isVisibleTo(&s));
    EXPECT_TRUE(widgets::RunState::Greyed(s.DBGrid1));
    EXPECT_TRUE(s.DBGrid1->isEnabled());  // still scrolled through
    EXPECT_TRUE(s.btnNyomtat->isEnabled());

    s.chkDietas->setChecked(true);
    ctx().IniFile->WriteString("PrintSettings", "FooterWeekly", "Jó étvágyat!");
    ctx().CegNev = QString::fromUtf8("Napsugár Óvoda és Bölcsőde");
    ctx().CegIrsz = "6720";
    ctx().CegVaros = "Szeged";
    ctx().CegCim = QString::fromUtf8("Kossuth Lajos sugárút 12.");
    report::PageModel pages;
    capturePreview(&pages);
    s.btnNyomtat->click();
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(Overlaps(pages, 0), QStringList());
    // The owner's line is whole beside the print time.
    EXPECT_EQ(pages.findSource(0, "qrlTulajdonos")->text,
              QString::fromUtf8("Tulajdonos: [ Napsugár Óvoda és Bölcsőde ] - 6720 Szeged, Kossuth Lajos sugárút 12."));
    EXPECT_EQ(pages.findSource(0, "qrlCim")->text, QString::fromUtf8("Étlap - DIÉTÁS"));
    EXPECT_EQ(texts(pages, "QRExpr10"), QStringList({"11"}));
    EXPECT_TRUE(pages.findText(0, QString::fromUtf8("Jó étvágyat!")));
    EXPECT_EQ(texts(pages, "QRDBText20").size(), 6);
    EXPECT_FALSE(texts(pages, "QRDBText1").contains("Palacsinta"));  // breakfast was the other build

    // A second build shows in the grid at once.
    s.dtpDatumtol->setDate(QDate(2026, 1, 1));
    s.BitBtn1->click();
    EXPECT_EQ(s.DBGrid1->model()->rowCount(), 0);
    s.cmbEv->setEditText("2025");
    s.dtpDatumtol->setDate(Hetfo());
    s.dtpDatumig->setDate(Hetfo());
    choose(s.lbxEtkezesek, {"01", "02"});
    s.BitBtn1->click();
    EXPECT_EQ(s.DBGrid1->model()->rowCount(), 4);
}

// ---------------------------------------------------------------- the variety index

TEST_F(EtlapHetiScreensTest, VarietyIndexScreen)
{
    empty("Etelfeleseg.DB");
    exec("INSERT INTO " + R("Etelfeleseg.DB") + " VALUES ('101', 'Leves'), ('102', 'Krémleves'), ('201', 'Hús'), "
                                                 "('301', 'Főzelék'), ('401', 'Köret')");
    exec("UPDATE " + R("ReceptFej.DB") + " SET ValtAzon = '101' WHERE EtelKod = '0001'");
    exec("UPDATE " + R("ReceptFej.DB") + " SET ValtAzon = '201' WHERE EtelKod = '0002'");

    TfrmLekValtozatossagi s(ctx());
    EXPECT_EQ(s.windowTitle(), QString::fromUtf8("Változatossági mutató"));
    EXPECT_LE(s.height(), 768);
    EXPECT_EQ(s.StringGrid1->rowCount(), 1);
    EXPECT_FALSE(s.btnNyomtat->isEnabled());
    s.dtpDatumtol->setDate(Hetfo());
    s.dtpDatumig->setDate(Hetfo().addDays(6));

    // No meal: every figure 0, days and index in red.
    s.BitBtn1->click();
    EXPECT_EQ(s.lblNapokszama->text(), "0 < 20!");
    EXPECT_TRUE(s.lblNapokszama->styleSheet().contains("red"));
    EXPECT_EQ(s.lblMutato->text(), "0");
    EXPECT_TRUE(s.lblMutato->styleSheet().contains("red"));
    EXPECT_EQ(s.lblElofordulas->text(), "0");
    EXPECT_EQ(s.StringGrid1->rowCount(), 1);
    EXPECT_EQ(s.StringGrid1->item(0, 1), nullptr);

    // Lunch: six days with soup and meat (Saturday meat only).
    s.lbxEtkezesek->item(1)->setSelected(true);
    QTest::mouseClick(s.lblSelect, Qt::LeftButton);  // one meal at a time: no more selected
    EXPECT_EQ(s.lbxEtkezesek->selectedItems().size(), 1);
    s.BitBtn1->click();
    EXPECT_EQ(s.lblNapokszama->text(), "6 < 20!");
    EXPECT_EQ(s.lblElofordulas->text(), "11");
    EXPECT_EQ(s.lblLevese->text(), "5");
    EXPECT_EQ(s.lblHuse->text(), "6");
    EXPECT_EQ(s.lblFozeleke->text(), "0");
    EXPECT_EQ(s.lblMutato->text(), "45");  // 5 / 11 x 100
    EXPECT_TRUE(s.lblMutato->styleSheet().contains("red"));
    EXPECT_EQ(s.lblVmLeves->text(), "40");
    EXPECT_EQ(s.lblVmFozelek->text(), "0");
    ASSERT_EQ(s.StringGrid1->rowCount(), 2);
    EXPECT_EQ(s.StringGrid1->item(0, 0)->text(), "5");
    EXPECT_EQ(s.StringGrid1->item(0, 1)->text(), QString::fromUtf8("Gulyásleves"));
    EXPECT_EQ(s.StringGrid1->item(1, 0)->text(), "6");

    // A catalogue richer than the menu: the index from 60 on in blue.
    for (int i = 3; i <= 9; ++i)
        exec("INSERT INTO " + R("Etelfeleseg.DB") + " VALUES (:k, 'x')", {{":k", QString("10%1").arg(i)}});
    s.BitBtn1->click();
    EXPECT_EQ(s.lblMutato->text(), "109");  // 12 / 11 x 100
    EXPECT_TRUE(s.lblMutato->styleSheet().contains("blue"));
    QTest::mouseClick(s.lbldselect, Qt::LeftButton);
    EXPECT_TRUE(s.lbxEtkezesek->selectedItems().isEmpty());
}

// On a 1024 x 768 screen the five days share the view's width, Friday's column whole;
// seven days keep their least width and scroll to Sunday.
// The cells keep their own widths, 181 for five days and 133 for seven, whatever the
// window: five days narrow only where the view has no room for five of 181 (not below
// 133), seven scroll where they do not fit.
TEST_F(EtlapHetiScreensTest, FiveDaysShareTheViewSevenScroll)
{
    TfrmEtlapHeti s(ctx());
    QWidget* view = s.ScrollBox->viewport();
    QScrollBar* across = s.ScrollBox->horizontalScrollBar();
    // The columns the view shows across, whole.
    const auto shown = [&] {
        int n = 0;
        for (int d = 0; d < kNapok; ++d) {
            const int left = s.Memo[0][size_t(d)]->mapTo(view, QPoint()).x();
            n += s.Memo[0][size_t(d)]->isVisible() && left >= 0 && left + s.Memo[0][size_t(d)]->width() <= view->width();
        }
        return n;
    };
    // Every cell of the shown days at `width`.
    const auto cellsAt = [&](int width) {
        for (int r = 0; r < kSorok; ++r)
            for (int d = 0; d < kNapok; ++d)
                if (s.Memo[size_t(r)][size_t(d)]->isVisible() && s.Memo[size_t(r)][size_t(d)]->width() != width)
                    return false;
        return true;
    };
    const struct {
        int screenWidth;
        int fiveDays;  // the five-day cells' width; 0: narrowed to the view, 133 at least
    } sizes[] = {{1024, 0}, {1280, 181}, {1920, 181}};
    s.show();
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.screenWidth);
        s.rbtnHP->click();
        across->setValue(0);
        s.resize(widgets::ClientRoom(QSize(size.screenWidth, 768 - 40)));
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(), 5);
        EXPECT_EQ(across->maximum(), 0);
        const int five = s.Memo[0][0]->width();
        if (size.fiveDays > 0) {
            EXPECT_TRUE(cellsAt(size.fiveDays)) << five;
        } else {
            EXPECT_TRUE(cellsAt(five));
            EXPECT_GE(five, 133);
            EXPECT_LT(five, 181);
            // No wider than the view has room for: Friday's right edge near the view's.
            const QWidget* friday = s.Memo[0][4];
            EXPECT_GT(friday->mapTo(view, QPoint()).x() + friday->width() + 5 * 5, view->width());
        }
        if (size.screenWidth == 1024)
            gabrolix::testing::ExpectTextsWhole(&s);

        s.rbtnHV->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(cellsAt(133)) << s.Memo[0][0]->width();
        const bool fits = shown() == 7;
        EXPECT_EQ(across->maximum() > 0, !fits);
        EXPECT_EQ(fits, size.screenWidth > 1024);
        across->setValue(across->maximum());
        const QLabel* sunday = s.napCimek[6];
        EXPECT_LE(sunday->mapTo(view, QPoint()).x() + sunday->width(), view->width());
    }
    // The least window narrows the five days to 133 and scrolls them.
    s.rbtnHP->click();
    s.resize(s.minimumSize());
    QCoreApplication::processEvents();
    EXPECT_TRUE(cellsAt(133)) << s.Memo[0][0]->width();
    EXPECT_GT(across->maximum(), 0);
}

// Every screen fits a 1024 x 768 screen; grabbed as PNG when GABROLIX_PNG_DIR names a folder.
TEST_F(EtlapHetiScreensTest, ScreensFitTheScreen)
{
    TfrmEtlapHeti heti(ctx());
    heti.show();
    choose(heti.lbxEtkezesek, {"01", "02"});
    heti.cmbHonap->setCurrentIndex(11);
    heti.BitBtn1->click();
    TfrmLekEtlapLista lista(ctx());
    lista.dtpDatumtol->setDate(Hetfo());
    choose(lista.lbxEtkezesek, {"01", "02"});
    lista.BitBtn1->click();
    TfrmLekValtozatossagi valt(ctx());
    valt.lbxEtkezesek->item(1)->setSelected(true);
    valt.BitBtn1->click();
    const QString dir = qEnvironmentVariable("GABROLIX_PNG_DIR");
    const std::pair<QDialog*, const char*> screens[] = {{&heti, "heti"}, {&lista, "lista"}, {&valt, "valt"}};
    for (const auto& [w, name] : screens) {
        SCOPED_TRACE(name);
        w->show();
        EXPECT_LE(w->minimumSizeHint().width(), 1024);
        EXPECT_LE(w->minimumSizeHint().height(), 740);
        EXPECT_LE(w->frameGeometry().width(), 1024);
        EXPECT_LE(w->frameGeometry().height(), 768);
        if (!dir.isEmpty())
            w->grab().save(dir + "/screen_" + name + ".png");
    }
}

// The à la carte weekly print is this screen over its dish groups: its own list,
// source, row order and cell texts, the same build, grid and reports.
TEST_F(EtlapHetiScreensTest, DerivedScreenOverTheALaCarteMenu)
{
    class CartScreen : public TfrmEtlapHeti {
    public:
        explicit CartScreen(shell::WorkContext& ctx)
            : TfrmEtlapHeti(ctx, {.caption = "A la Carte", .objectName = "frmCart", .helpTopic = "CartEtlapHeti.htm",
                                  .forras = CartForras(), .rend = SorRend::Kod}, nullptr)
        {
            FormCreate();
        }
        QStringList ListItems() override { return {"02 - Főételek", "01 - Levesek"}; }
        void FillCells(EtlapHetiReport& rep) override
        {
            const TEtlapCella& c = Racs().Cellak[0][0];
            rep.SetLabelCaption("QRLab10en", hu::FormatFloat(u"0KCal", c.Kaloria));
            rep.SetLabelCaption("QRLab10all", "Allergén:" + c.Allergenek.join(u','));
            rep.SetLabelCaption("QRLab10tar", "Tartalmazhat:" + c.Tartalmazhat.join(u','));
        }
    };
    exec("INSERT INTO " + R("CartCsop.db") + " VALUES ('01', 'Levesek'), ('02', 'Főételek')");
    exec("INSERT INTO " + R("CartEtlap.DB") + " (Datum, Csoport, FokSzam, Etelkod, Mennyiseg) VALUES "
         "('2025-03-17', '02', '1000', '0002', 1), ('2025-03-17', '01', '1000', '0001', 1)");
    CartScreen s(ctx());
    EXPECT_EQ(s.objectName(), "frmCart");
    choose(s.lbxEtkezesek, {"01", "02"});
    s.cmbHonap->setCurrentIndex(11);
    s.BitBtn1->click();
    EXPECT_EQ(s.Edit[0]->text(), "01 Levesek");  // by code
    EXPECT_EQ(s.Edit[1]->text(), QString::fromUtf8("02 Főételek"));
    report::PageModel pages;
    capturePreview(&pages);
    s.btnNyomtat->click();
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.findSource(0, "QRLab10en")->text, "250KCal");
    EXPECT_EQ(texts(pages, "QRLab10all"), QStringList({"Allergén:gluten.bmp,tej.bmp"}));
    EXPECT_EQ(texts(pages, "QRLab10tar"), QStringList({"Tartalmazhat:zeller.bmp"}));
    EXPECT_EQ(texts(pages, "QRMem10"), QStringList({" Gulyásleves"}));
    EXPECT_EQ(Overlaps(pages, 0), QStringList());
}
