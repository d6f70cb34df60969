// The material card: the year-and-range frame, choosing the material, the card
// in the walk's order with the stored running columns, its totals and average
// prices, the print as a page model, the export and the help topic.
#include "MasterFixture.h"

#include "db/DataSet.h"
#include "db/Database.h"
#include "widgets/ReportPreview.h"
#include "report/Render.h"
#include "stock/StockLedger.h"
#include "stock/forms/EvRange.h"
#include "stock/forms/LekAnyag.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"
#include "widgets/RunState.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

using namespace gabrolix;
using namespace gabrolix::shell;
using namespace gabrolix::stockforms;

namespace {

const QDate kToday = QDate::currentDate();
const QString kNbsp = QString(QChar(0x00A0));

class LekAnyagTest : public MasterTest {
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
        exec("INSERT INTO \"Raktar_1\\Mertegys.DB\" (MertKod, Megnevezes) VALUES ('KG', 'kilogramm')");
        exec("INSERT INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev, Irszam, Telepules, Utca) "
             "VALUES ('00002', 'Malom Kft.', '6720', 'Szeged', 'Malom u. 2.')");
        for (auto [fok, nyilv, name] : {std::tuple{"101", "0001", "Liszt"}, std::tuple{"101", "0002", "Cukor"},
                                        std::tuple{"201", "0005", "Szappan"}})
            exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, MenySzorzo, "
                 "AfaCsoport, Kerekites, KeszletMin, KeszletMax) VALUES (:f, :n, :m, 'KG', 10, '01', 2, 5, 500)",
                 {{":f", fok}, {":n", nyilv}, {":m", name}});
        widgets::SetHelpHandler([this](QWidget*, const QString& topic) { helpTopics << topic; });
    }
    void TearDown() override
    {
        form.reset();
        widgets::SetHelpHandler({});
        MasterTest::TearDown();
    }

    qint64 post(bool receipt, QDate d, double menny, double beAr, const char* biz, const char* nyilv = "0001")
    {
        stock::Context c;
        c.loginUser = QStringLiteral("admin");
        c.munkaEv = 2024;
        c.storeRoom = 1;
        stock::StockLedger ledger(ctx().Db(), c);
        stock::TetelInput in;
        in.bizSzam = QString::fromLatin1(biz);
        in.datum = d;
        in.mozgnem = receipt ? "01" : "03";
        in.partAzon = receipt ? "00002" : "00001";
        in.fokSzla = "101";
        in.nyilvSzam = QString::fromLatin1(nyilv);
        in.tetelMenny = menny;
        in.beAr = beAr;
        in.tetelErtek = menny * beAr;
        in.afaErtek = in.tetelErtek * 0.27;
        in.brutto = in.tetelErtek + in.afaErtek;
        in.afaKod = "01";
        const stock::PostResult r = ledger.PostRaktarTetel(in);
        EXPECT_TRUE(r.posted);
        return r.raktAzon;
    }
    // 1 unit at 100 and 99 at 200, an issue of 50 on the day of the second
    // receipt, entered before it.
    void ledger()
    {
        post(true, QDate(2024, 2, 1), 1, 100, "00000001");
        post(true, QDate(2024, 2, 10), 60, 200, "00000002");
        post(false, QDate(2024, 3, 1), 50, 0, "00000003");
        post(true, QDate(2024, 3, 1), 39, 200, "00000004");
    }
    void open() { form = std::make_unique<TfrmLekAnyag>(ctx()); }
    // The card shown, active, on the ledger number 101.
    void showOn101()
    {
        open();
        form->show();
        QApplication::setActiveWindow(form.get());
        messagesTakeTheFocus();
        form->dbcFokszam->setCurrentIndex(form->dbcFokszam->findData("101"));
        form->dbcFokszamClick();
    }
    // The number typed into its box, over what was there.
    void type(const char* text)
    {
        form->edtAnyagKod->setFocus(Qt::TabFocusReason);
        form->edtAnyagKod->selectAll();
        QTest::keyClicks(form->edtAnyagKod, QString::fromLatin1(text));
    }
    void choose(const QString& nyilv)
    {
        form->edtAnyagKod->setText(nyilv);
        QTest::keyClick(form->edtAnyagKod, Qt::Key_Return);
    }
    void run(QDate from = QDate(2024, 1, 1), QDate to = QDate(2024, 12, 31))
    {
        form->dtpDatumtol->setDate(from);
        form->dtpDatumig->setDate(to);
        form->BitBtn1->click();
    }
    QString cell(int row, const char* field)
    {
        db::Query& q = *form->qryKarton;
        return q.ValueAt(row, q.FieldIndex(QLatin1String(field))).toString();
    }

    std::unique_ptr<TfrmLekAnyag> form;
    QStringList helpTopics;
};

}  // namespace

TEST_F(LekAnyagTest, YearAndRangeFrame)
{
    open();
    QStringList years;
    for (int i = 0; i < form->cmbEv->count(); ++i)
        years << form->cmbEv->itemText(i);
    EXPECT_EQ(years, (QStringList{"2023", "2024", "2025"}));
    EXPECT_EQ(form->cmbEv->currentText(), "2024");

    // Each year: January 1 .. December 31, or .. today in the clock's year; limited to the year.
    for (int year : {2024, 2025, 2023, kToday.year()}) {
        SCOPED_TRACE(year);
        form->cmbEv->setCurrentText(QString::number(year));
        EXPECT_EQ(form->dtpDatumtol->date(), QDate(year, 1, 1));
        EXPECT_EQ(form->dtpDatumig->date(), year == kToday.year() ? kToday : QDate(year, 12, 31));
        for (QDateEdit* d : {form->dtpDatumtol, form->dtpDatumig}) {
            EXPECT_EQ(d->minimumDate(), QDate(year, 1, 1));
            EXPECT_EQ(d->maximumDate(), QDate(year, 12, 31));
        }
    }
    // Text that is not a year leaves the range alone.
    form->cmbEv->setCurrentText("2023");
    form->cmbEv->setCurrentText("abc");
    EXPECT_EQ(form->dtpDatumtol->date(), QDate(2023, 1, 1));

    // The plain helpers: no active year selects the latest; an empty table gives an empty box.
    exec("UPDATE \"Raktar_1\\Munkaev.DB\" SET AktivEv = 0");
    QComboBox box;
    box.setEditable(true);
    EXPECT_EQ(FillEvCombo(ctx(), &box), std::optional<int>(2024));
    exec("DELETE FROM \"Raktar_1\\Munkaev.DB\"");
    EXPECT_EQ(FillEvCombo(ctx(), &box), std::nullopt);
    EXPECT_EQ(box.count(), 0);
}

TEST_F(LekAnyagTest, ChoosingTheMaterial)
{
    ctx().IniFile->WriteString("DefaultValues", "DefaultFokszam", "201");
    open();
    EXPECT_EQ(form->fokSzam(), "201");
    EXPECT_EQ(form->dbcAnyag->currentText(), "Szappan");
    EXPECT_EQ(form->edtAnyagKod->text(), "0005");

    // Another ledger number: its materials by name, the first preselected.
    form->dbcFokszam->setCurrentIndex(form->dbcFokszam->findData("101"));
    form->dbcFokszamClick();
    EXPECT_EQ(form->dbcAnyag->count(), 2);
    EXPECT_EQ(form->dbcAnyag->currentText(), "Cukor");
    EXPECT_EQ(form->edtAnyagKod->text(), "0002");

    choose("0001");
    EXPECT_EQ(form->dbcAnyag->currentText(), "Liszt");
    EXPECT_TRUE(messages.empty());

    // A number of another ledger number is not found; the box keeps its material.
    choose("0005");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Figyelmeztetés");
    EXPECT_EQ(messages[0].kind, 1);
    EXPECT_EQ(messages[0].text, "A keresett elem nem található!");
    EXPECT_EQ(form->edtAnyagKod->text(), "0001");
    EXPECT_EQ(form->dbcAnyag->currentText(), "Liszt");

    // Picking from the list copies its number.
    form->dbcAnyag->setCurrentIndex(0);
    form->dbcAnyagClick();
    EXPECT_EQ(form->edtAnyagKod->text(), "0002");
}

// The number typed is looked up as the box is left, as Enter does: one that names no
// material is refused there, the text kept, the focus back in the box and the list beside
// it naming no material; "Indít" runs the card of the material the box names.
TEST_F(LekAnyagTest, LeavingTheNumberLooksItUp)
{
    ledger();
    showOn101();
    ASSERT_EQ(form->dbcAnyag->currentText(), "Cukor");
    type("0099");
    QTest::keyClick(form->edtAnyagKod, Qt::Key_Tab);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "A keresett elem nem található!");
    EXPECT_EQ(form->edtAnyagKod->text(), "0099");
    EXPECT_EQ(QApplication::focusWidget(), form->edtAnyagKod);
    EXPECT_EQ(form->dbcAnyag->currentText(), "");

    messages.clear();
    type("0001");
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    for (const auto& m : messages)
        EXPECT_TRUE(m.nonModal) << m.text.toStdString();  // the run's progress only
    EXPECT_EQ(form->dbcAnyag->currentText(), "Liszt");
    EXPECT_EQ(form->qryKarton->RecordCount(), 4);
}

// "Anyag tulajdonságai" shows the material chosen, before any "Indít".
TEST_F(LekAnyagTest, PropertiesFollowTheMaterialChoice)
{
    exec("UPDATE \"Raktar_1\\Anyag.DB\" SET KeszletMennyiseg = 12.5, Kerekites = 1 WHERE NyilvSzam = '0001'");
    open();
    form->dbcFokszam->setCurrentIndex(form->dbcFokszam->findData("101"));
    form->dbcFokszamClick();
    EXPECT_EQ(form->dbtNyilvSzam->text(), "0002");  // Cukor, the first by name
    choose("0001");
    EXPECT_EQ(form->dbtNyilvSzam->text(), "0001");
    EXPECT_EQ(form->dbtKerekites->text(), "1 tizedes");
    EXPECT_EQ(form->lblKeszlet->text(), "12,50 KG");
    form->dbcAnyag->setCurrentIndex(form->dbcAnyag->findData("0002"));
    EXPECT_EQ(form->dbtNyilvSzam->text(), "0002");
    EXPECT_EQ(form->lblKeszlet->text(), "0,00 KG");
    EXPECT_FALSE(form->qryKarton->Active());  // nothing queried meanwhile
}

// "Anyag tulajdonságai" and "Nyilv. átl. ár" show the material the number box names and no
// other: a number that names none, refused as the box is left, leaves them blank as the
// card's grid is greyed; the box naming a material again shows its properties.
TEST_F(LekAnyagTest, ARefusedNumberShowsNoOtherMaterialsProperties)
{
    ledger();
    showOn101();
    choose("0001");
    run();
    ASSERT_EQ(form->qryKarton->RecordCount(), 4);
    const std::vector<QLabel*> properties = {form->dbtNyilvSzam, form->dbtKerekites, form->dbtMenySzorzo,
                                             form->lblKeszlet,   form->dbtKeszletMin, form->dbtKeszletMax,
                                             form->lblAtlag};
    EXPECT_EQ(form->dbtNyilvSzam->text(), "0001");
    const QString price = form->lblAtlag->text();
    EXPECT_TRUE(price.startsWith("Nyilv. átl. ár: ") && price.endsWith(" Ft")) << price.toStdString();

    messages.clear();
    type("0099");
    QTest::keyClick(form->edtAnyagKod, Qt::Key_Tab);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "A keresett elem nem található!");
    EXPECT_EQ(form->edtAnyagKod->text(), "0099");
    for (QLabel* l : properties)
        EXPECT_EQ(l->text(), "") << l->objectName().toStdString();
    // "Indít" refuses it too, and the card is greyed as overtaken.
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "A keresett elem nem található!");
    EXPECT_TRUE(widgets::RunState::Greyed(form->DBGrid1));
    for (QLabel* l : properties)
        EXPECT_EQ(l->text(), "") << l->objectName().toStdString();

    // The number of the chosen material typed back: its properties again.
    type("0001");
    EXPECT_EQ(form->dbtNyilvSzam->text(), "0001");
    EXPECT_EQ(form->lblAtlag->text(), price);
    // Another material's number, looked up as the box is left: that one's.
    type("0002");
    EXPECT_EQ(form->dbtNyilvSzam->text(), "");
    QTest::keyClick(form->edtAnyagKod, Qt::Key_Tab);
    EXPECT_EQ(form->dbcAnyag->currentText(), "Cukor");
    EXPECT_EQ(form->dbtNyilvSzam->text(), "0002");
    EXPECT_EQ(form->lblAtlag->text(), "Nyilv. átl. ár: 0,00 Ft");
}

// Beside a refused number the list names no material and the properties group, blank,
// keeps its width: nothing on the card moves. Enter turns the number back to the material
// chosen before, and a list left without a choice writes nothing over the number typed.
TEST_F(LekAnyagTest, ARefusedNumberLeavesTheListBlankAndTheCardStill)
{
    showOn101();
    form->resize(1000, 620);
    choose("0001");
    const auto place = [&] {
        form->layout()->activate();
        return std::pair{form->grpAnyag->geometry(), form->edtAnyagKod->mapTo(form.get(), QPoint(0, 0))};
    };
    const auto shown = place();
    ASSERT_EQ(form->dbtNyilvSzam->text(), "0001");
    if (qEnvironmentVariableIsSet("GABROLIX_KEEP_SHOTS"))  // for looking at it by eye
        form->grab().save(qEnvironmentVariable("GABROLIX_KEEP_SHOTS") + "/anyagkarton-1.png");

    type("0099");
    QTest::keyClick(form->edtAnyagKod, Qt::Key_Tab);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(form->edtAnyagKod->text(), "0099");
    EXPECT_EQ(form->dbcAnyag->currentIndex(), -1);
    EXPECT_EQ(form->dbcAnyag->currentText(), "");
    EXPECT_EQ(form->dbtNyilvSzam->text(), "");
    EXPECT_EQ(place(), shown);
    if (qEnvironmentVariableIsSet("GABROLIX_KEEP_SHOTS"))
        form->grab().save(qEnvironmentVariable("GABROLIX_KEEP_SHOTS") + "/anyagkarton-2.png");

    // Into the list and out of it with no choice: the number stays.
    form->dbcAnyag->setFocus(Qt::MouseFocusReason);
    form->DBGrid1->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(form->edtAnyagKod->text(), "0099");
    // Enter: the material chosen before, in the list and the box.
    type("0099");
    QTest::keyClick(form->edtAnyagKod, Qt::Key_Return);
    EXPECT_EQ(form->dbcAnyag->currentText(), "Liszt");
    EXPECT_EQ(form->edtAnyagKod->text(), "0001");
    EXPECT_EQ(form->dbtNyilvSzam->text(), "0001");
    EXPECT_EQ(place(), shown);
}

// The chosen ledger number goes into the material filter as a bound value: a quote
// or a star in a code neither breaks the filter nor makes it a prefix.
TEST_F(LekAnyagTest, LedgerNumberIsBoundIntoTheMaterialFilter)
{
    for (auto [fok, nyilv, name] : {std::tuple{"1'*", "0009", "Furcsa"}, std::tuple{"1'0", "0008", "Masik"}}) {
        exec("INSERT INTO \"Raktar_1\\Fokszam.DB\" (FokonyviSzam, Megnevezes) VALUES (:f, :n)", {{":f", fok}, {":n", name}});
        exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, AfaCsoport) "
             "VALUES (:f, :n, :m, 'KG', '01')",
             {{":f", fok}, {":n", nyilv}, {":m", name}});
    }
    open();
    form->dbcFokszam->setCurrentIndex(form->dbcFokszam->findData("1'*"));
    form->dbcFokszamClick();
    ASSERT_EQ(form->dbcAnyag->count(), 1);
    EXPECT_EQ(form->dbcAnyag->currentText(), "Furcsa");
}

TEST_F(LekAnyagTest, CardInTheWalksOrderWithTotals)
{
    ledger();
    open();
    choose("0001");
    run();
    ASSERT_EQ(form->qryKarton->RecordCount(), 4);
    EXPECT_EQ(form->dsoKarton->rowCount(), 4);
    QStringList titles;
    for (int c = 0; c < form->dsoKarton->columnCount(); ++c)
        titles << form->dsoKarton->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Dátum", "Biz. szám", "BE/KI", "Mozgásnem", "Nyilv. ár", "Be-ki ár", "Tételmenny.",
                                   "Tételérték", "Készletmenny.", "Készletérték", "Lejárat", "Beszállító", "Irsz.",
                                   "Település", "Cím", "Felhasználó"}));
    EXPECT_EQ(form->dsoKarton->displayText(3, 8), "50,000");
    // The receipt of March 1 was entered after the issue, yet comes first.
    const char* biz[] = {"00000001", "00000002", "00000004", "00000003"};
    const double running[] = {1, 61, 100, 50};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(cell(r, "BizSzam"), biz[r]) << r;
        EXPECT_DOUBLE_EQ(cell(r, "KeszletMenny").toDouble(), running[r]) << r;
    }
    EXPECT_DOUBLE_EQ(cell(3, "KeszletErtek").toDouble(), 9950);  // 50 at 199
    // Names met again carry a suffix: the material's, the unit's, the movement type's.
    EXPECT_EQ(cell(0, "Megnevezes"), "Liszt");
    EXPECT_EQ(cell(0, "Megnevezes_1"), "kilogramm");
    EXPECT_EQ(cell(0, "Megnevezes_2"), "Beszerzés");
    EXPECT_EQ(cell(3, "Megnevezes_2"), "Vételezés");
    EXPECT_EQ(cell(0, "Nev"), "Malom Kft.");
    EXPECT_EQ(cell(0, "MertKod"), "KG");
    EXPECT_GE(form->qryKarton->FieldIndex("KeszletErtek_1"), 0);

    const KartonTotals& t = form->totals();
    EXPECT_DOUBLE_EQ(t.beMenny, 100);
    EXPECT_DOUBLE_EQ(t.kiMenny, 50);
    EXPECT_EQ(t.beSorok, 3);
    EXPECT_DOUBLE_EQ(t.atlagAr(), (100 + 200 + 200) / 3.0);
    EXPECT_EQ(form->lblBeC->text(), "BE: 19" + kNbsp + "900,00 Ft");
    EXPECT_EQ(form->lblKiC->text(), "KI: 9" + kNbsp + "950,00 Ft");
    EXPECT_EQ(form->lblOC->text(), "Egyenleg: 9" + kNbsp + "950,00 Ft");
    EXPECT_EQ(form->lblBe->text(), "BE: 100,00 KG");
    EXPECT_EQ(form->lblKi->text(), "KI: 50,00 KG");
    EXPECT_EQ(form->lblO->text(), "Egyenleg: 50,00 KG");
    EXPECT_EQ(form->lblAtlag->text(), "Nyilv. átl. ár: 199,00 Ft");
    EXPECT_EQ(form->lblAtlag2->text(), "Átlagár: 166,67 Ft");
    EXPECT_EQ(form->lblKeszlet->text(), "50,00 KG");
    EXPECT_EQ(form->dbtKerekites->text(), "2 tizedes");
    EXPECT_TRUE(form->btnNyomtat->isEnabled());
    EXPECT_FALSE(frmDialog->progressShowing());
    EXPECT_EQ(messages.front().caption, "Folyamat");
}

TEST_F(LekAnyagTest, AveragePriceAndEmptyRanges)
{
    // The plain mean of the receipt prices: 1 at 100 and 99 at 200 give 150.
    post(true, QDate(2024, 2, 1), 1, 100, "00000001");
    post(true, QDate(2024, 2, 2), 99, 200, "00000002");
    post(false, QDate(2024, 5, 2), 10, 0, "00000003");
    open();
    choose("0001");
    struct Case {
        QDate from, to;
        int rows;
        const char* atlag;
        const char* egyenleg;
        bool print;
    };
    const Case cases[] = {
        {QDate(2024, 1, 1), QDate(2024, 12, 31), 3, "Átlagár: 150,00 Ft", "Egyenleg: 90,00 KG", true},
        {QDate(2024, 5, 1), QDate(2024, 12, 31), 1, "Átlagár: 0,00 Ft", "Egyenleg: -10,00 KG", true},
        {QDate(2024, 6, 1), QDate(2024, 12, 31), 0, "Átlagár: 0,00 Ft", "Egyenleg: 0,00 KG", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        run(c.from, c.to);
        EXPECT_EQ(form->dsoKarton->rowCount(), c.rows);
        EXPECT_EQ(form->lblAtlag2->text(), QString::fromUtf8(c.atlag));
        EXPECT_EQ(form->lblO->text(), QString::fromUtf8(c.egyenleg));
        EXPECT_EQ(form->btnNyomtat->isEnabled(), c.print);
    }
    EXPECT_EQ(form->lblBeC->text(), "BE: 0,00 Ft");
    EXPECT_EQ(form->lblOC->text(), "Egyenleg: 0,00 Ft");
}

TEST_F(LekAnyagTest, PrintExportAndHelp)
{
    ledger();
    open();
    choose("0001");
    run();
    std::unique_ptr<report::PageModel> pages;
    dialogs.push_back([&](QDialog* d) {
        if (auto* preview = dynamic_cast<widgets::PreviewWindow*>(d))
            pages = std::make_unique<report::PageModel>(preview->model());
        return int(QDialog::Accepted);
    });
    form->btnNyomtat->click();
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->pageCount(), 1);
    const QStringList texts = pages->texts(0);
    for (const QString& t : {QString("Anyagkarton"), QString("Liszt"), QString("Azonosító: 0001"),
                             QString("Készlet: 50 KG"), QString("Érték: 9950,00 Ft"),
                             QString("Dátumtartomány: 2024.01.01 - 2024.12.31"), QString("[KG]"),
                             QString("Nyilvántatási ár"), QString("Malom Kft."), QString("Vételezés"),
                             QString("Átlagár: 166,67 Ft"), QString("Egyenleg: 50,00 KG"),
                             QString("Felhasználó: admin, Rendszergazda")})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();
    EXPECT_FALSE(texts.contains("Raktár 1"));  // no store-room line on this report
    // GABROLIX_KEEP_PDF=dir keeps the print and the screen for a look.
    const QByteArray keep = qgetenv("GABROLIX_KEEP_PDF");
    if (!keep.isEmpty()) {
        report::WritePdf(*pages, QString::fromLocal8Bit(keep) + "/anyagkarton.pdf");
        form->resize(1000, 600);
        form->grab().save(QString::fromLocal8Bit(keep) + "/lekanyag.png");
    }

    const QString file = tmp.filePath("karton.csv");
    QString proposed;
    widgets::SetFileHook([&](const widgets::FileRequest& r) {
        proposed = r.fileName;
        return file;
    });
    form->DBGrid1->setCurrentIndex(form->dsoKarton->index(2, 4));
    form->btnExport->click();
    EXPECT_EQ(proposed, "Anyagkarton.csv");
    // Back on the first row (where the card is left), in the same column.
    EXPECT_EQ(std::pair(form->DBGrid1->currentIndex().row(), form->DBGrid1->currentIndex().column()), std::pair(0, 4));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("\"00000003\""), 1);

    form->btnSugo->click();
    EXPECT_EQ(helpTopics, QStringList{"lekanyag.htm"});
}

TEST_F(LekAnyagTest, CardQueryReadsThroughTheIndex)
{
    db::Statement st(ctx().Db(), "EXPLAIN QUERY PLAN " + AnyagKartonSql(1));
    QStringList plan;
    while (st.step())
        plan << st.value(3).toString();
    const QString text = plan.join('\n');
    EXPECT_TRUE(text.contains("USING INDEX Raktar_OrderCal (FokSzla=? AND NyilvSzam=? AND Datum>? AND Datum<?)"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("TEMP B-TREE")) << text.toStdString();
}
