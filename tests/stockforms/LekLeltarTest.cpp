// The inventory list: its start, the run through the book-stock engine, filters
// and totals, the order, the ShowAFA columns, the print (normal and empty sheet)
// as a page model, the export, the help topics and the menu items.
#include "MasterFixture.h"

#include "db/DataSet.h"
#include "db/Database.h"
#include "widgets/ReportPreview.h"
#include "report/Render.h"
#include "stock/Leltar.h"
#include "stock/forms/EvRange.h"
#include "stock/forms/LekLeltar.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <memory>

using namespace gabrolix;
using namespace gabrolix::shell;
using namespace gabrolix::stockforms;

namespace {

const int kClock = QDate::currentDate().year();

class LekLeltarTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        ctx().Db().setDefaultStoreRoom(1);
        ctx().MunkaEv = QStringLiteral("2024");
        for (auto [year, active] : {std::pair{"2023", false}, std::pair{"2024", true}})
            exec("INSERT INTO \"Raktar_1\\Munkaev.DB\" (MunkaEv, AktivEv) VALUES (:y, :a)", {{":y", year}, {":a", active}});
        for (auto [fok, name] : {std::pair{"101", "Élelmiszer"}, std::pair{"201", "Tisztítószer"}})
            exec("INSERT INTO \"Raktar_1\\Fokszam.DB\" (FokonyviSzam, Megnevezes) VALUES (:f, :n)", {{":f", fok}, {":n", name}});
        widgets::SetHelpHandler([this](QWidget*, const QString& topic) { helpTopics << topic; });
    }
    void TearDown() override
    {
        form.reset();
        widgets::SetHelpHandler({});
        MasterTest::TearDown();
    }

    void material(const char* fok, const char* nyilv, const char* name)
    {
        exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, MenySzorzo) "
             "VALUES (:f, :n, :m, 'KG', 1)",
             {{":f", fok}, {":n", nyilv}, {":m", name}});
    }
    void row(const char* fok, const char* nyilv, QDate d, const char* bk, double q, double v, double a = 0)
    {
        exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, "
             "TetelMenny, TetelErtek, AfaErtek, Brutto) VALUES ('00000001', :d, :bk, :m, :f, :n, '00001', :q, :v, :a, :b)",
             {{":d", d}, {":bk", bk}, {":m", QString(bk) == "BE" ? "01" : "03"}, {":f", fok}, {":n", nyilv},
              {":q", q}, {":v", v}, {":a", a}, {":b", v + a}});
    }
    // Three materials: Liszt 6 worth 60 (VAT 16.2), Cukor used up, Szappan 2 worth 10 (VAT 2.7).
    void ledger()
    {
        material("101", "0001", "Liszt");
        material("101", "0002", "Cukor");
        material("201", "0001", "Szappan");
        material("201", "0002", "Nincs mozgása");
        row("101", "0001", QDate(2024, 2, 1), "BE", 10, 100, 27);
        row("101", "0001", QDate(2024, 3, 1), "KI", 4, 40, 10.8);
        row("101", "0002", QDate(2024, 2, 1), "BE", 3, 30, 8.1);
        row("101", "0002", QDate(2024, 2, 2), "KI", 3, 30, 8.1);
        row("201", "0001", QDate(2024, 2, 1), "BE", 2, 10, 2.7);
    }
    void open()
    {
        form.reset();  // one screen at a time, as the modal screen is: they share a private table name
        form = std::make_unique<TfrmLekLeltar>(ctx());
    }
    void run(QDate d = QDate(2024, 12, 31))
    {
        form->dtpDatum->setDate(d);
        form->BitBtn1->click();
    }
    QStringList gridKeys()
    {
        QStringList keys;
        for (int r = 0; r < form->dsoLeltar->rowCount(); ++r)
            keys << form->dsoLeltar->displayText(r, 0) + form->dsoLeltar->displayText(r, 1);
        return keys;
    }
    void setShowAfa(bool on) { ctx().IniFile->WriteBool("Mukodes", "ShowAFA", on); }
    // Presses "&Nyomtat" and returns the pages the preview got.
    std::unique_ptr<report::PageModel> print()
    {
        std::unique_ptr<report::PageModel> pages;
        dialogs.push_back([&](QDialog* d) {
            if (auto* preview = dynamic_cast<widgets::PreviewWindow*>(d))
                pages = std::make_unique<report::PageModel>(preview->model());
            return int(QDialog::Accepted);
        });
        form->btnNyomtat->click();
        dialogs.clear();
        return pages;
    }

    std::unique_ptr<TfrmLekLeltar> form;
    QStringList helpTopics;
};

}  // namespace

// A run that fails (here the ledger is gone) leaves the screen usable: the grid
// attached, "Indít" enabled; the next good run fills the grid.
TEST_F(LekLeltarTest, FailedRunLeavesTheGridAttached)
{
    ledger();
    open();
    exec("ALTER TABLE \"Raktar_1\\Raktar.DB\" RENAME TO RaktarFelre");
    run();  // the error goes to the error handler
    EXPECT_EQ(form->dsoLeltar->rowCount(), 0);
    EXPECT_TRUE(form->dsoLeltar->isEnabled());
    EXPECT_TRUE(form->BitBtn1->isEnabled());
    EXPECT_FALSE(form->btnNyomtat->isEnabled());
    exec("ALTER TABLE r1.RaktarFelre RENAME TO Raktar");
    run();
    EXPECT_EQ(gridKeys(), (QStringList{"1010001", "2010001"}));
}

TEST_F(LekLeltarTest, StartOfTheScreen)
{
    ctx().IniFile->WriteString("DefaultValues", "DefaultFokszam", "201");
    ledger();
    exec("INSERT INTO \"Raktar_1\\Leltar.db\" (FokSzam, NyilvSzam) VALUES ('999', '9999')");
    open();
    EXPECT_EQ(form->windowTitle(), "Anyagleltár lista");
    QStringList years;
    for (int i = 0; i < form->cmbEv->count(); ++i)
        years << form->cmbEv->itemText(i);
    EXPECT_EQ(years, (QStringList{"2023", "2024", "2025"}));
    EXPECT_EQ(form->cmbEv->currentText(), "2024");
    const QDate expected = kClock == 2024 ? QDate::currentDate() : QDate(2024, 1, 1);
    EXPECT_EQ(form->dtpDatum->date(), expected);
    EXPECT_EQ(form->dtpDatum->minimumDate(), QDate(2024, 1, 1));
    EXPECT_EQ(form->dbcFokSzam->currentData().toString(), "201");
    // The grid stays empty until "Indít", whatever Leltar.db holds.
    EXPECT_EQ(form->dsoLeltar->rowCount(), 0);
    EXPECT_FALSE(form->btnNyomtat->isEnabled());
    EXPECT_EQ(form->comOrder->currentIndex(), 0);
    QStringList titles;
    for (int c = 0; c < form->dsoLeltar->columnCount(); ++c)
        titles << form->dsoLeltar->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Fk. sz.", "Azon.", "Anyagnév", "Készlet", "Me.", "Nyilv. ár", "Készlet érték", "ÁFA",
                                   "Bruttó", "Szorzó"}));

    // Another year: its January 1 (or today in the clock's year), limited to its start.
    form->cmbEv->setCurrentText("2023");
    EXPECT_EQ(form->dtpDatum->date(), kClock == 2023 ? QDate::currentDate() : QDate(2023, 1, 1));
    EXPECT_EQ(form->dtpDatum->minimumDate(), QDate(2023, 1, 1));
    form->cmbEv->setCurrentText("nem év");  // ignored
    EXPECT_EQ(form->dtpDatum->minimumDate(), QDate(2023, 1, 1));

    // A default ledger number that does not exist: the first one.
    ctx().IniFile->WriteString("DefaultValues", "DefaultFokszam", "555");
    open();
    EXPECT_EQ(form->dbcFokSzam->currentData().toString(), "101");
}

TEST_F(LekLeltarTest, RunFiltersAndTotals)
{
    ledger();
    open();
    run();
    // Progress box first, then closed again.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().caption, "Folyamat");
    EXPECT_EQ(messages.front().kind, 9);
    EXPECT_EQ(messages.front().text, "Kérem várjon, lekérdezés folyamatban...\rEz több percet is igénybevehet!");
    EXPECT_TRUE(messages.front().nonModal);
    EXPECT_FALSE(frmDialog->progressShowing());
    EXPECT_TRUE(form->BitBtn1->isEnabled());

    struct Case {
        bool nullas, fokszam;
        const char* fok;
        QStringList keys;
        double ertek;
    };
    const Case cases[] = {
        {false, false, "101", {"1010001", "2010001"}, 70},
        {true, false, "101", {"1010001", "1010002", "2010001"}, 70},
        {false, true, "101", {"1010001"}, 60},
        {true, true, "101", {"1010001", "1010002"}, 60},
        {false, true, "201", {"2010001"}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.join(',').toStdString());
        form->chkNullas->setChecked(c.nullas);
        form->chkFokSzam->setChecked(c.fokszam);
        form->dbcFokSzam->setCurrentIndex(form->dbcFokSzam->findData(c.fok));
        form->chkNullasClick();
        EXPECT_EQ(gridKeys(), c.keys);
        EXPECT_DOUBLE_EQ(form->keszletErtek(), c.ertek);
        EXPECT_TRUE(form->btnNyomtat->isEnabled());
    }
    // Hidden rows stay in Leltar.db.
    EXPECT_EQ(rows("Leltar.db"), 3);

    // The status line: the value only, or with VAT and gross under ShowAFA.
    form->chkFokSzam->setChecked(false);
    form->chkNullasClick();
    EXPECT_EQ(form->pnlStatus->text(), QString("Napi készletérték: 70,00 Ft"));
    setShowAfa(true);
    form->chkNullasClick();
    EXPECT_EQ(form->pnlStatus->text(), QString("Napi készletérték: 70,00 Ft ÁFA:18,90 Ft Brutto:88,90 Ft"));

    // Order by name.
    form->chkNullas->setChecked(true);
    form->chkNullasClick();
    form->comOrder->setCurrentIndex(1);
    EXPECT_EQ(gridKeys(), (QStringList{"1010002", "1010001", "2010001"}));  // Cukor, Liszt, Szappan

    // A run at an earlier date lists that day's stock.
    form->comOrder->setCurrentIndex(0);
    run(QDate(2024, 2, 1));
    EXPECT_EQ(gridKeys(), (QStringList{"1010001", "1010002", "2010001"}));
    EXPECT_DOUBLE_EQ(form->keszletErtek(), 140);
}

TEST_F(LekLeltarTest, EarlierYearBoxShowsAndPrintsThatYearsEnd)
{
    material("101", "0001", "Liszt");
    row("101", "0001", QDate(2023, 3, 1), "BE", 10, 100);
    // The 2024 opening row carries 2023's stock; a later receipt must not count either.
    exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, TetelMenny, "
         "TetelErtek) VALUES ('00000000', '2024-01-01', 'BE', '00', '101', '0001', '00001', 10, 100)");
    row("101", "0001", QDate(2024, 2, 1), "BE", 5, 60);
    open();
    form->cmbEv->setCurrentText("2023");
    run(QDate(2024, 6, 30));
    EXPECT_EQ(form->dtpDatum->date(), QDate(2023, 12, 31));
    EXPECT_DOUBLE_EQ(form->keszletErtek(), 100);
    const auto pages = print();
    ASSERT_TRUE(pages);
    EXPECT_TRUE(pages->texts(0).contains("2023. 12. 31."));

    // The work year itself keeps the date typed.
    form->cmbEv->setCurrentText("2024");
    run(QDate(2024, 6, 30));
    EXPECT_EQ(form->dtpDatum->date(), QDate(2024, 6, 30));
    EXPECT_DOUBLE_EQ(form->keszletErtek(), 160);
}

TEST_F(LekLeltarTest, EmptyLedgerCannotBePrinted)
{
    material("101", "0001", "Liszt");
    open();
    form->btnExport->click();  // nothing shown yet: nothing to export
    run();
    EXPECT_EQ(form->dsoLeltar->rowCount(), 0);
    EXPECT_EQ(rows("Leltar.db"), 0);
    EXPECT_FALSE(form->btnNyomtat->isEnabled());
    EXPECT_EQ(form->pnlStatus->text(), QString("Napi készletérték: 0,00 Ft"));
    form->btnNyomtatClick();
    EXPECT_EQ(dialogsShown, 0);

    // Only zero rows, hidden: nothing visible, nothing to print.
    row("101", "0001", QDate(2024, 2, 1), "BE", 1, 1);
    row("101", "0001", QDate(2024, 2, 2), "KI", 1, 1);
    run();
    EXPECT_EQ(form->dsoLeltar->rowCount(), 0);
    EXPECT_FALSE(form->btnNyomtat->isEnabled());
    form->chkNullas->click();
    EXPECT_EQ(form->dsoLeltar->rowCount(), 1);
    EXPECT_TRUE(form->btnNyomtat->isEnabled());
}

TEST_F(LekLeltarTest, ShowAfaColumnsOfGridAndPrint)
{
    ledger();
    for (bool showAfa : {false, true}) {
        SCOPED_TRACE(showAfa);
        setShowAfa(showAfa);
        open();
        EXPECT_EQ(form->DBGrid1->isColumnHidden(TfrmLekLeltar::kColAfa), !showAfa);
        EXPECT_EQ(form->DBGrid1->isColumnHidden(TfrmLekLeltar::kColBrutto), !showAfa);
        EXPECT_EQ(form->dsoLeltar->headerData(TfrmLekLeltar::kColAfa, Qt::Horizontal).toString(), "ÁFA");
        run();
        const auto pages = print();
        ASSERT_TRUE(pages);
        const QStringList texts = pages->texts(0);
        EXPECT_EQ(texts.contains("ÁFA"), showAfa);
        EXPECT_EQ(texts.contains("Bruttó"), showAfa);
        EXPECT_EQ(texts.contains("ÁFA: 18,90 Ft"), showAfa);
        EXPECT_EQ(texts.contains("Bruttó: 88,90 Ft"), showAfa);
        EXPECT_EQ(pages->itemsOf("qrdKeszletAFA").empty(), !showAfa);
        EXPECT_TRUE(texts.contains("Készlet érték: 70,00 Ft"));
    }
}

TEST_F(LekLeltarTest, PrintOfTheVisibleRows)
{
    setShowAfa(true);
    ledger();
    open();
    run(QDate(2024, 6, 30));
    const auto pages = print();
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->pageCount(), 1);
    const QStringList texts = pages->texts(0);
    for (const char* t : {"Anyagleltár", "Tulajdonos: [ Napsugár Óvoda és Bölcsőde Központi Konyhája ] - 6720 Szeged, Kossuth Lajos sugárút 112.",
                          "Felhasználó: admin, Rendszergazda", "Raktár 1", "2024. 06. 30.", "Oldal:", "Fők sz",
                          "Azonosító", "Anyag megnevezése", "Mért.e.", "Nyilvánt. ár", "Készlet", "Készlet érték",
                          "Összesítés:", "Sorok száma:", "Liszt", "Szappan", "6,000", "10,00", "60,00",
                          "Készlet érték: 70,00 Ft", "ÁFA: 18,90 Ft", "Bruttó: 88,90 Ft"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(texts.contains("Cukor"));  // a zero row, hidden
    EXPECT_EQ(pages->findSource(0, "QRExpr1")->text, "2");
    EXPECT_FALSE(texts.contains("Üres ív"));

    // GABROLIX_KEEP_PDF=dir keeps the print and the screen for a look.
    const QByteArray keep = qgetenv("GABROLIX_KEEP_PDF");
    if (!keep.isEmpty()) {
        report::WritePdf(*pages, QString::fromLocal8Bit(keep) + "/leltar.pdf");
        form->resize(1000, 600);
        form->grab().save(QString::fromLocal8Bit(keep) + "/lekleltar.png");
    }
}

TEST_F(LekLeltarTest, EmptySheetHidesValuesAndListsZeroRows)
{
    ledger();
    setShowAfa(true);
    open();
    std::unique_ptr<report::PageModel> pages;
    QString caption;
    bool nullas = false;
    dialogs.push_back([&](QDialog* d) {
        caption = d->windowTitle();
        nullas = form->chkNullas->isChecked();
        form->dtpDatum->setDate(QDate(2024, 12, 31));
        form->CalcLeltar();
        form->btnSugoClick();
        pages = print();
        return int(QDialog::Rejected);
    });
    form->ShowEmptyLeltarIv();
    EXPECT_EQ(caption, "Üres leltárív nyomtatása");
    EXPECT_TRUE(nullas);
    EXPECT_EQ(helpTopics, QStringList{"leltariv.htm"});
    ASSERT_TRUE(pages);
    const QStringList texts = pages->texts(0);
    EXPECT_TRUE(texts.contains("Üres ív"));
    EXPECT_TRUE(texts.contains("Cukor"));  // zero rows too
    EXPECT_EQ(pages->findSource(0, "QRExpr1")->text, "3");
    for (const char* title : {"Nyilvánt. ár", "Készlet", "Készlet érték", "ÁFA", "Bruttó"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(title))) << title;
    for (const char* value : {"qrdNyilvAr", "qrdKeszletMenny", "qrdKeszletErtek", "qrdKeszletAFA", "qrdKeszletBrutto",
                              "QRExpr2", "QRExpr3", "QRExpr4"})
        EXPECT_TRUE(pages->itemsOf(value).empty()) << value;
    EXPECT_FALSE(texts.contains("6,000"));

    // The normal screen's topic.
    open();
    form->btnSugo->click();
    EXPECT_EQ(helpTopics.back(), "lekleltar.htm");
}

TEST_F(LekLeltarTest, ExportOfTheVisibleRows)
{
    ledger();
    open();
    run();
    const QString file = tmp.filePath("Leltar.csv");
    QString proposed;
    // The grid stays on its cell: a cancelled export leaves it there, an export back
    // on the first row (where the list is left), in the same column.
    form->DBGrid1->setCurrentIndex(form->dsoLeltar->index(1, 3));
    const auto cell = [&] { return std::pair(form->DBGrid1->currentIndex().row(), form->DBGrid1->currentIndex().column()); };
    QString answer;
    widgets::SetFileHook([&](const widgets::FileRequest& r) {
        proposed = r.fileName;
        return answer;
    });
    form->btnExport->click();
    EXPECT_EQ(cell(), std::pair(1, 3));
    answer = file;
    form->btnExport->click();
    EXPECT_EQ(proposed, "Leltar.csv");
    EXPECT_EQ(cell(), std::pair(0, 3));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(text.contains("\"Liszt\""));
    EXPECT_TRUE(text.contains("\"Szappan\""));
    EXPECT_FALSE(text.contains("\"Cukor\""));
    // Other programs read the file by its columns: the inventory table's own fields, in
    // their order, and nothing after them on any line.
    const QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "\"FokSzam\";\"NyilvSzam\";\"Megnevezes\";\"Mertekegyseg\";\"Szorzo\";\"KeszletMenny\";"
                        "\"KeszletErtek\";\"KeszletAFA\";\"KeszletBrutto\";\"NyilvAr\"");
    for (const QString& line : lines.mid(1))
        EXPECT_EQ(line.count("\";\""), lines[0].count("\";\"")) << line.toStdString();
}


// Another workstation's book-stock run (here at February 1) rewrites Leltar.db
// after this screen's run at December 31: the list, its totals and its print keep
// this screen's result, also after a filter change.
TEST_F(LekLeltarTest, AnotherRunOfTheStoreRoomLeavesTheShownListAlone)
{
    ledger();
    open();
    run(QDate(2024, 12, 31));
    stock::LeltarParams other;
    other.datum = QDate(2024, 2, 1);
    other.munkaEv = 2024;
    stock::CalcLeltar(ctx().Db(), other);
    ASSERT_EQ(scalar("SELECT KeszletMenny FROM \"Raktar_1\\Leltar.db\" WHERE NyilvSzam = '0002'").toDouble(), 3);

    form->chkNullas->setChecked(false);
    form->chkNullasClick();
    EXPECT_EQ(gridKeys(), QStringList({"1010001", "2010001"}));
    EXPECT_DOUBLE_EQ(form->keszletErtek(), 70);
    const auto pages = print();
    ASSERT_TRUE(pages);
    const QStringList texts = pages->texts(0);
    EXPECT_TRUE(texts.contains("2024. 12. 31."));
    EXPECT_TRUE(texts.contains("6,000"));
    EXPECT_FALSE(texts.contains("Cukor"));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Készlet érték: 70,00 Ft")));
}
