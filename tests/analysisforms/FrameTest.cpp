// The frame every analysis screen is made of, through a screen of the test's own:
// the year list and the date rule, the default headcount and days, the red marker
// rows, a run that fails, the limit of ten meals; and the screen sizes.

#include "LekFixture.h"

#include "analysis/forms/LekAnyagHo.h"
#include "analysis/forms/LekBeallas.h"
#include "analysis/forms/LekLetszam.h"
#include "db/DataSet.h"
#include "db/PrivateTable.h"
#include "report/Report.h"
#include "shell/Dialog.h"
#include "widgets/FlEdit.h"
#include "widgets/Lookup.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>

using namespace gabrolix;
using namespace gabrolix::analysisforms;

namespace {

// A nutrient-like screen: period, movement types, meals and the default headcount;
// its run writes the rows it is given into a private work table, or fails.
class TestLek : public TfrmLek {
public:
    explicit TestLek(shell::WorkContext& ctx)
        : TfrmLek(ctx,
                  {.objectName = "frmTestLek",
                   .caption = "Teszt",
                   .helpTopic = "Teszt.htm",
                   .csvFile = "Teszt.csv",
                   .mozgnem = MozgnemKind::Shown,
                   .meals = true,
                   .headcountMax = 99999},
                  nullptr),
          tmp(addWorkTable("TmpTapReszl.db"))
    {
        addGrid("DBGrid1");
        finishFrame();
    }
    QStringList rows;  // FokSzam;NyilvSzam of the rows to write
    bool fail = false;
    int runs = 0;

protected:
    void Run() override
    {
        ++runs;
        tmp.Empty();
        for (const QString& r : rows)
            tmp.database().exec("INSERT INTO " + tmp.sql() + " (FokSzam, NyilvSzam) VALUES (:f, :n)",
                                {{":f", r.section(';', 0, 0)}, {":n", r.section(';', 1, 1)}});
        if (fail)
            throw db::DbError("A lekérdezés nem futott le.");
        tmp.dataset().Refresh();
    }
    db::DataSet* GridData(int) override { return &tmp.dataset(); }
    QString GridMarker(int) override { return "-"; }
    std::unique_ptr<report::Report> CreateReport() override { return nullptr; }

private:
    db::PrivateTable& tmp;
};

class FrameTest : public LekTest {
protected:
    QStringList errorTexts() const
    {
        QStringList out;
        for (const auto& m : messages)
            if (m.caption == u"HIBA!")
                out << m.text;
        return out;
    }
};

TEST_F(FrameTest, YearListAndDateRule)
{
    TestLek form(ctx());
    EXPECT_EQ(form.cmbEv->count(), 3);
    EXPECT_EQ(form.cmbEv->itemText(2), "2025");  // the year after the last work year
    EXPECT_EQ(form.cmbEv->currentText(), "2024");
    const QDate today = QDate::currentDate();
    const auto last = [&](int year) { return year == today.year() ? today : QDate(year, 12, 31); };
    EXPECT_EQ(form.dtpDatumtol->date(), QDate(2024, 1, 1));
    EXPECT_EQ(form.dtpDatumig->date(), last(2024));
    // A date within 2024 shown, then another year: its dates, within its limits.
    form.dtpDatumtol->setDate(QDate(2024, 6, 30));
    for (int year : {2025, 2023, today.year()}) {
        form.cmbEv->setEditText(QString::number(year));
        EXPECT_EQ(form.dtpDatumtol->date(), QDate(year, 1, 1)) << year;
        EXPECT_EQ(form.dtpDatumig->date(), last(year)) << year;
        EXPECT_EQ(form.dtpDatumig->maximumDate(), QDate(year, 12, 31)) << year;
        EXPECT_EQ(form.dtpDatumtol->minimumDate(), QDate(year, 1, 1)) << year;
    }
    // Text that is no year leaves the dates alone.
    form.cmbEv->setEditText("20x4");
    EXPECT_EQ(form.dtpDatumtol->date(), QDate(today.year(), 1, 1));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FrameTest, DefaultHeadcountAndDays)
{
    data->letszam(QDate(2024, 3, 4), "01", 100);
    data->letszam(QDate(2024, 3, 4), "02", 101);
    data->letszam(QDate(2024, 3, 5), "01", 101);
    data->letszam(QDate(2024, 3, 6), "01", 700, true, "01");  // another movement type
    TestLek form(ctx());
    form.cmbEv->setEditText("2024");
    const auto shown = [&] { return std::pair{form.fleLetszam->text(), form.fleNapszam->text()}; };
    // Nothing chosen: no day, both show their minimum.
    EXPECT_EQ(shown(), (std::pair<QString, QString>{"1", "1"}));
    // Selecting every meal is no click on the list: nothing is recomputed.
    form.lblSelect->setFocus();
    form.lblSelectClick();
    EXPECT_EQ(shown(), (std::pair<QString, QString>{"1", "1"}));
    form.lbldselectClick();
    widgets::SelectLookupKey(form.dblcMozgnemtol, "07");
    clickMeal(form.lbxEtkezesek, 0);
    clickMeal(form.lbxEtkezesek, 1);
    EXPECT_EQ(selectedMeals(form.lbxEtkezesek), (QStringList{"01", "02"}));
    // Daily averages 100.5 and 101.
    EXPECT_EQ(shown(), (std::pair<QString, QString>{"101", "2"}));
    EXPECT_EQ(form.EtkKodok, (QStringList{"01", "02"}));
    // A change of a date recomputes, with the movement-type range as it stands.
    form.dtpDatumtol->setDate(QDate(2024, 3, 5));
    EXPECT_EQ(shown(), (std::pair<QString, QString>{"101", "1"}));
    form.dtpDatumtol->setDate(QDate(2024, 3, 6));
    EXPECT_EQ(shown(), (std::pair<QString, QString>{"1", "1"}));
    widgets::SelectLookupKey(form.dblcMozgnemtol, "00");
    form.dtpDatumtolChange();
    EXPECT_EQ(shown(), (std::pair<QString, QString>{"700", "1"}));
    // A year change is no change of the dates: the figures stay.
    clickMeal(form.lbxEtkezesek, 1);
    const auto before = shown();
    form.cmbEv->setEditText("2023");
    EXPECT_EQ(shown(), before);
}

TEST_F(FrameTest, RunFillsTheGridAndPaintsMarkedRows)
{
    TestLek form(ctx());
    // Before the first run: an empty grid, nothing to print, an empty export.
    EXPECT_EQ(form.gridModel()->rowCount(), 0);
    EXPECT_FALSE(form.btnNyomtat->isEnabled());
    QString proposed;
    EXPECT_EQ(exportCsv(form.btnExport, &proposed).size(), 1);  // the field names only
    EXPECT_EQ(proposed, "Teszt.csv");

    form.rows = {"-;-", "-;--", "--;-", "1001;0001"};
    form.BitBtn1->click();
    EXPECT_EQ(form.runs, 1);
    EXPECT_TRUE(form.btnNyomtat->isEnabled());
    EXPECT_TRUE(form.BitBtn1->isEnabled());
    EXPECT_FALSE(shell::frmDialog->isVisible());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().caption, "Folyamat");
    EXPECT_EQ(messages.front().text, shell::kQueryProgress);
    widgets::DataSetModel* m = form.gridModel();
    ASSERT_EQ(m->rowCount(), 4);
    // The summary keys sort before the materials: "-" rows red with white text, "--" not.
    const bool red[] = {true, true, false, false};
    for (int r = 0; r < 4; ++r) {
        const QVariant bg = m->data(m->index(r, 2), Qt::BackgroundRole);
        EXPECT_EQ(bg.isValid() && bg.value<QColor>() == QColor(Qt::red), red[r]) << r;
        const QVariant fg = m->data(m->index(r, 0), Qt::ForegroundRole);
        EXPECT_EQ(fg.isValid() && fg.value<QColor>() == QColor(Qt::white), red[r]) << r;
    }
    EXPECT_EQ(exportCsv(form.btnExport).size(), 5);

    // A run without rows leaves nothing to print.
    form.rows.clear();
    form.BitBtn1->click();
    EXPECT_FALSE(form.btnNyomtat->isEnabled());
    form.btnSugo->click();
    EXPECT_EQ(helpTopics, QStringList{"Teszt.htm"});
}

TEST_F(FrameTest, FailedRunLeavesTheScreenUsable)
{
    TestLek form(ctx());
    form.rows = {"1001;0001"};
    form.fail = true;
    form.BitBtn1->click();
    EXPECT_EQ(errors, QStringList{"A lekérdezés nem futott le."});
    EXPECT_TRUE(form.BitBtn1->isEnabled());
    EXPECT_FALSE(shell::frmDialog->isVisible());
    EXPECT_TRUE(form.gridModel()->isEnabled());
    EXPECT_EQ(form.DBGrid1->model(), form.gridModel());
    form.fail = false;
    form.rows = {"1001;0001", "1001;0002"};
    form.BitBtn1->click();
    EXPECT_EQ(form.gridModel()->rowCount(), 2);
}

TEST_F(FrameTest, TypedFiguresTheBoxesCannotTakeStayAndIndítRefusesThemNamingTheLimit)
{
    TestLek form(ctx());
    form.rows = {"1001;0001"};
    form.show();
    const QString letszam = QString::fromUtf8("Hibás a bevitt adat!\rAz átlaglétszám 1 és 99999 közötti egész szám lehet.");
    const QString napok = QString::fromUtf8("Hibás a bevitt adat!\rA napok száma 1 és 9999 közötti egész szám lehet.");
    const struct {
        widgets::FlEdit* edit;
        const char* typed;
        QString refusal;    // empty: the run goes
    } cases[] = {
        {form.fleLetszam, "0", letszam},
        {form.fleLetszam, "123456", letszam},
        {form.fleLetszam, "", letszam},
        {form.fleLetszam, "abc", QString::fromUtf8("Hibás a bevitt adat!\r„abc” nem szám. Számjegyekkel írja; az "
                                                   "ezreseket szóköz választhatja el (például 1\u00A0234).")},
        {form.fleLetszam, "12,5", QString::fromUtf8("Hibás a bevitt adat!\r„12,5”: a mező 1 és 99\u00A0999 közötti egész "
                                                   "számot vár (például 1\u00A0000), vessző és pont nélkül; az ezreseket "
                                                   "szóköz választhatja el.")},
        {form.fleLetszam, "1 200", {}},
        {form.fleNapszam, "10000", napok},
        {form.fleNapszam, "0", napok},
        {form.fleNapszam, "7", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edit->objectName().toStdString()) + " " + c.typed);
        form.fleLetszam->SetValue(1);
        form.fleNapszam->SetValue(1);
        messages.clear();
        c.edit->setFocus();
        c.edit->selectAll();
        QTest::keyClick(c.edit, Qt::Key_Delete);
        QTest::keyClicks(c.edit, QString::fromUtf8(c.typed));
        const int runs = form.runs;
        // Enter runs the default button without leaving the box.
        QTest::keyClick(c.edit, Qt::Key_Return);
        EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.typed)) << "every key stays";
        EXPECT_EQ(errorTexts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        EXPECT_EQ(form.runs, runs + (c.refusal.isEmpty() ? 1 : 0));
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(form.focusWidget(), c.edit);
        }
    }
    // The box of another screen, refused on leaving it.
    TfrmLekBeallasKisz lista(ctx());
    lista.show();
    const struct {
        const char* typed;
        const char* shown;
        const char* refusal;  // how the message goes on; nullptr: taken
    } own[] = {{"-3", "-3", "A szám 0 és "}, {"x1", "x1", "„x1” nem szám"}, {"12000", "12000", nullptr}};
    for (const auto& c : own) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        lista.fleLetszam->selectAll();
        QTest::keyClicks(lista.fleLetszam, QString::fromUtf8(c.typed));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(lista.fleLetszam, &out);
        ASSERT_EQ(texts().size(), c.refusal ? 1 : 0);
        if (c.refusal) {
            EXPECT_TRUE(texts()[0].startsWith("Hibás a bevitt adat!\r" + QString::fromUtf8(c.refusal)))
                << texts()[0].toStdString();
        }
        EXPECT_EQ(lista.fleLetszam->text(), QString::fromUtf8(c.shown));
    }
}

TEST_F(FrameTest, EveryScreenFitsTheSmallestScreenAndHasItsHelpTopic)
{
    std::vector<std::unique_ptr<TfrmLek>> forms;
    forms.push_back(std::make_unique<TfrmLekLetszam>(ctx()));
    forms.push_back(std::make_unique<TfrmLekLetszHo>(ctx()));
    forms.push_back(std::make_unique<TfrmLekAnyagHo>(ctx()));
    forms.push_back(std::make_unique<TfrmLekNapiErt>(ctx()));
    forms.push_back(std::make_unique<TfrmLekBeallas>(ctx()));
    forms.push_back(std::make_unique<TfrmLekBeallasKisz>(ctx()));
    forms.push_back(std::make_unique<TfrmLekBeallasKiszTab>(ctx()));
    expectFitAndHelp(forms);
}

}  // namespace
