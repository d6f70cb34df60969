// The document lists: the period and its year, the filters, the documents and
// their sums, the single and the full print, the export.
#include "DocumentFixture.h"
#include "ScreenChecks.h"

#include "base/CodePage.h"
#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "db/PagedQuery.h"
#include "stock/forms/DocumentForm.h"
#include "stock/forms/LekBiz.h"
#include "widgets/Lookup.h"
#include "widgets/RunState.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QAbstractItemModel>

using namespace gabrolix;
using namespace gabrolix::stockforms;
using gabrolix::shell::frmSetup;

namespace {

class LekBizTest : public DocumentTest {
protected:
    const int year = today.year();

    void TearDown() override
    {
        widgets::SetFileHook({});
        DocumentTest::TearDown();
    }

    // Receipts: 00000012 on January 2 (two items) and on January 3 (one), 00000120
    // from another supplier, 00000005 in ledger 102; an issue; an item whose partner is gone.
    void ledgerOfDocuments()
    {
        post("00000012", QDate(year, 1, 2), "01", "101", "0001", 10, 100);
        post("00000012", QDate(year, 1, 2), "01", "101", "0002", 5, 50);
        post("00000012", QDate(year, 1, 3), "01", "101", "0001", 1, 20);
        post("00000120", QDate(year, 1, 3), "02", "101", "0012", 2, 8, "00003");
        post("00000005", QDate(year, 1, 4), "01", "102", "0001", 3, 30);
        post("00000007", QDate(year, 1, 5), "03", "101", "0001", 2, 0, "00001");
        exec("INSERT INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev) VALUES ('00099', 'Megszűnt')");
        post("00000099", QDate(year, 1, 5), "01", "101", "0002", 1, 1, "00099");
        exec("DELETE FROM \"Raktar_1\\Partner.DB\" WHERE PartAzon = '00099'");
    }
    static QStringList column(db::DataSet& ds, const QString& field)
    {
        QStringList out;
        for (int i = 0; i < ds.RecordCount(); ++i)
            out << ds.ValueAt(i, ds.FieldIndex(field)).toString();
        return out;
    }
    void run(LekBiz& f)
    {
        f.dtpDatumig->setDate(QDate(year, 12, 31));
        f.BitBtn1Click();
    }
};

TEST_F(LekBizTest, OpensWithTheWorkYearAndTheDefaults)
{
    ctx().IniFile->WriteString("DefaultValues", "DefaultPartner", "00003");
    ctx().IniFile->WriteString("DefaultValues", "DefaultFokszam", "102");
    TfrmLekBevbiz f(ctx());
    EXPECT_EQ(f.windowTitle(), "Bevételi bizonylatok listája");
    EXPECT_EQ(f.dtpDatumtol->date(), QDate(year, 1, 1));
    EXPECT_EQ(f.dtpDatumig->date(), today);
    EXPECT_EQ(widgets::LookupKey(f.dblcMozgnemtol), "00");
    EXPECT_EQ(widgets::LookupKey(f.dblcMozgnemig), "02");
    EXPECT_EQ(widgets::LookupKey(f.dbcPartner), "00003");
    EXPECT_EQ(widgets::LookupKey(f.dbcFokSzam), "102");
    EXPECT_EQ(f.comRendez->currentText(), "Dátum+bizonylat");
    EXPECT_FALSE(f.btnNyomtat->isEnabled());
    TfrmLekKibiz k(ctx());
    EXPECT_EQ(k.windowTitle(), "Kiadási bizonylatok listája");
    EXPECT_EQ(k.chkSzallito, nullptr);
    EXPECT_EQ(widgets::LookupKey(k.dblcMozgnemtol), "03");
    EXPECT_EQ(widgets::LookupKey(k.dblcMozgnemig), "08");
}

TEST_F(LekBizTest, TheRangeStaysWithinOneYear)
{
    TfrmLekBevbiz f(ctx());
    const struct {
        QDate from, to, want;
    } cases[] = {
        {QDate(2024, 3, 1), QDate(2025, 5, 6), QDate(2024, 5, 6)},    // "to" chosen in another year
        {QDate(2023, 3, 1), QDate(2024, 5, 6), QDate(2023, 5, 6)},    // "from" moved to another year
        {QDate(2023, 1, 1), QDate(2024, 2, 29), QDate(2023, 2, 28)},  // no February 29 there
        {QDate(2024, 1, 1), QDate(2024, 7, 1), QDate(2024, 7, 1)},
    };
    for (const auto& c : cases) {
        f.dtpDatumtol->setDate(c.from);
        f.dtpDatumig->setDate(c.to);
        EXPECT_EQ(f.dtpDatumig->date(), c.want) << c.to.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(f.dtpDatumtol->date(), c.from);
    }
}

TEST_F(LekBizTest, FiltersAndTotals)
{
    ledgerOfDocuments();
    TfrmLekBevbiz f(ctx());
    run(f);
    // Every receipt item with its master rows; not the issue, not the partnerless item.
    EXPECT_EQ(column(*f.qryLista, "BizSzam"),
              QStringList({"00000012", "00000012", "00000012", "00000120", "00000005"}));
    EXPECT_EQ(Spaces(f.pnlStatus->text()), "Összesítés: Nettó: 208,00 Ft  Áfa: 56,16 Ft  Bruttó: 264,16 Ft");
    EXPECT_TRUE(f.btnNyomtat->isEnabled());
    EXPECT_EQ(f.DBGrid1->model()->columnCount(), 24);
    EXPECT_EQ(f.DBGrid1->model()->headerData(17, Qt::Horizontal).toString(), "Lejarat");
    EXPECT_EQ(column(*f.qryLista, "Megnevezes_1").first(), "Beszerzés");
    EXPECT_EQ(column(*f.qryLista, "Megnevezes_2").first(), "KG");
    EXPECT_EQ(column(*f.qryLista, "AFA").first(), "27");
    EXPECT_EQ(column(*f.qryLista, "utca").first(), "Kossuth u. 1.");

    const struct {
        const char* what;
        std::function<void()> set;
        QStringList want;
    } cases[] = {
        {"number containing 12", [&] { f.edtSzures->setText("12"); }, {"00000012", "00000012", "00000012", "00000120"}},
        {"a wildcard is only a character", [&] { f.edtSzures->setText("_"); }, {}},
        {"supplier",
         [&] {
             f.chkSzallito->setChecked(true);
             choose(f.dbcPartner, "00003");
         },
         {"00000120"}},
        {"ledger number",
         [&] {
             f.chkFokSzam->setChecked(true);
             choose(f.dbcFokSzam, "102");
         },
         {"00000005"}},
        {"movement types", [&] { choose(f.dblcMozgnemtol, "02"); }, {"00000120"}},
        {"number first",
         [&] { f.comRendez->setCurrentIndex(1); },
         {"00000005", "00000012", "00000012", "00000012", "00000120"}},
        {"a period",
         [&] {
             f.dtpDatumtol->setDate(QDate(year, 1, 3));
             f.dtpDatumig->setDate(QDate(year, 1, 3));
         },
         {"00000012", "00000120"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.edtSzures->clear();
        f.chkSzallito->setChecked(false);
        f.chkFokSzam->setChecked(false);
        f.comRendez->setCurrentIndex(0);
        widgets::SelectLookupKey(f.dblcMozgnemtol, "00");
        f.dtpDatumtol->setDate(QDate(year, 1, 1));
        f.dtpDatumig->setDate(QDate(year, 12, 31));
        c.set();
        f.BitBtn1Click();
        EXPECT_EQ(column(*f.qryLista, "BizSzam"), c.want);
        EXPECT_EQ(f.btnNyomtat->isEnabled(), !c.want.isEmpty());
    }
    // The issue list: issue items only.
    TfrmLekKibiz k(ctx());
    run(k);
    EXPECT_EQ(column(*k.qryLista, "BizSzam"), QStringList({"00000007"}));
    EXPECT_EQ(k.DBGrid1->model()->columnCount(), 23);
}

// Two documents of one number on two days are two documents of the print.
// An item whose VAT code is empty or not in Afa.DB is listed and summed all the same.
TEST_F(LekBizTest, ItemsWithoutAVatRowAreListedAndSummed)
{
    ledgerOfDocuments();
    exec("UPDATE \"Raktar_1\\Raktar.DB\" SET AfaKod = NULL WHERE BizSzam = '00000005'");
    exec("UPDATE \"Raktar_1\\Raktar.DB\" SET AfaKod = '77' WHERE BizSzam = '00000120'");
    TfrmLekBevbiz f(ctx());
    run(f);
    EXPECT_EQ(column(*f.qryLista, "BizSzam"),
              QStringList({"00000012", "00000012", "00000012", "00000120", "00000005"}));
    EXPECT_EQ(column(*f.qryLista, "AFA").mid(3), QStringList({"", ""}));
    EXPECT_EQ(Spaces(f.pnlStatus->text()), "Összesítés: Nettó: 208,00 Ft  Áfa: 56,16 Ft  Bruttó: 264,16 Ft");
}

TEST_F(LekBizTest, PrintsTheCurrentDocumentOrAllOfThem)
{
    ledgerOfDocuments();
    TfrmLekBevbiz f(ctx());
    run(f);
    answers.clear();
    // The current row: the second day's 00000012.
    f.qryLista->MoveTo(2);
    catchPreview();
    f.btnNyomtatClick();
    ASSERT_TRUE(printed.has_value());
    QStringList p = allTexts();
    EXPECT_EQ(p.count("1."), 1);
    EXPECT_FALSE(p.contains("2."));
    EXPECT_TRUE(p.contains(hu::DateToStr(QDate(year, 1, 3))));
    EXPECT_FALSE(p.contains(hu::DateToStr(QDate(year, 1, 2))));
    EXPECT_TRUE(p.contains("Nettó összes: 20,00 Ft"));
    EXPECT_TRUE(
        p.contains("Dátumtartomány: " + hu::DateToStr(QDate(year, 1, 1)) + "-" + hu::DateToStr(QDate(year, 12, 31))));
    EXPECT_EQ(f.qryLista->RecordCount(), 5);  // the list itself is whole again

    // Every listed document, each with its number, header and totals, then the grand total.
    f.chkBizlista->setChecked(true);
    printed.reset();
    catchPreview();
    f.btnNyomtatClick();
    ASSERT_TRUE(printed.has_value());
    p = allTexts();
    for (const char* n : {"1.", "2.", "3.", "4."})
        EXPECT_EQ(p.count(QLatin1String(n)), 1) << n;
    EXPECT_FALSE(p.contains("5."));
    for (const char* s : {"2 tétel", "Nettó: 150,00 Ft", "Nettó: 20,00 Ft", "Nettó: 8,00 Ft", "Nettó: 30,00 Ft",
                          "Nettó összes: 208,00 Ft", "Bruttó összes: 264,16 Ft"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(s))) << s;
    EXPECT_EQ(p.count("Biz. szám:"), 4);
}

// The longest names the tables hold and figures of millions: every value stays in its
// column (the check of every print sees no text over another), names are cut, figures whole.
TEST_F(LekBizTest, WideValuesKeepToTheirColumnsInTheDocumentPrint)
{
    const QString name = QString::fromUtf8("Szárazáru Finomliszt BL55 Kiváló Minőségű Csomagol");  // 50
    const QString partner = QString::fromUtf8("Dél-alföldi Sütőipari és Kereskedelmi Kft. Szegedi");
    material("101", "0099", name, "KG", "01", 3);
    exec("INSERT INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev) VALUES ('00077', :n)", {{":n", partner}});
    post("00000077", QDate(year, 1, 2), "01", "101", "0099", 99999.999, 99999999.99, "00077");
    TfrmLekBevbiz f(ctx());
    run(f);
    answers.clear();
    f.chkBizlista->setChecked(true);
    catchPreview();
    f.btnNyomtatClick();
    ASSERT_TRUE(printed.has_value());
    const QStringList p = allTexts();
    EXPECT_TRUE(p.contains("99 999 999,99")) << p.join(" | ").toStdString();
    EXPECT_TRUE(p.contains("27 000 000,00"));
    EXPECT_TRUE(p.contains("27 %"));
    const report::PageItem* item = printed->findSource(0, "QRDBText2");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(name.startsWith(item->text.chopped(1)) && item->text.endsWith(u'…')) << item->text.toStdString();
}

// The print narrows the list as it was queried: filters changed since, without
// "Indít", neither lose the current document nor change what is printed. The list
// shown overtaken is greyed, but its rows can still be chosen, with the mouse and with
// the keys, for the print of one document.
TEST_F(LekBizTest, PrintFollowsTheShownListNotTheChangedFilters)
{
    ledgerOfDocuments();
    TfrmLekBevbiz f(ctx());
    f.show();
    run(f);
    const auto* notice = f.findChild<QLabel*>("lblNemAktualis");
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isVisibleTo(&f));
    EXPECT_FALSE(widgets::RunState::Greyed(f.DBGrid1));
    f.dtpDatumtol->setDate(QDate(year, 1, 4));
    f.edtSzures->setText("5");
    // Shown as overtaken, and still printable: the print is of the run's own selection.
    EXPECT_TRUE(notice->isVisibleTo(&f));
    EXPECT_TRUE(widgets::RunState::Greyed(f.DBGrid1));
    EXPECT_EQ(f.DBGrid1->palette().color(QPalette::Active, QPalette::Text),
              f.DBGrid1->palette().color(QPalette::Disabled, QPalette::Text));
    EXPECT_TRUE(f.btnNyomtat->isEnabled());
    EXPECT_TRUE(f.btnExport->isEnabled());
    // 00000120 of January 3 chosen with the mouse, then one row up with the keys:
    // 00000012 of January 3.
    const QRect row3 = f.DBGrid1->visualRect(f.DBGrid1->model()->index(3, 2));
    QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, row3.center());
    EXPECT_EQ(f.qryLista->FieldByName("BizSzam").AsString(), "00000120");
    QTest::keyClick(f.DBGrid1, Qt::Key_Up);
    EXPECT_EQ(f.qryLista->FieldByName("BizSzam").AsString(), "00000012");
    EXPECT_EQ(f.qryLista->FieldByName("Datum").AsDate(), QDate(year, 1, 3));
    EXPECT_TRUE(notice->isVisibleTo(&f));
    answers.clear();
    catchPreview();
    f.btnNyomtatClick();
    ASSERT_TRUE(printed.has_value());
    QStringList p = allTexts();
    EXPECT_EQ(p.count("1."), 1);
    EXPECT_TRUE(p.contains("00000012"));
    EXPECT_TRUE(p.contains(hu::DateToStr(QDate(year, 1, 3))));
    EXPECT_TRUE(p.contains("Nettó összes: 20,00 Ft"));
    EXPECT_TRUE(
        p.contains("Dátumtartomány: " + hu::DateToStr(QDate(year, 1, 1)) + "-" + hu::DateToStr(QDate(year, 12, 31))));

    f.chkBizlista->setChecked(true);
    printed.reset();
    catchPreview();
    f.btnNyomtatClick();
    ASSERT_TRUE(printed.has_value());
    p = allTexts();
    EXPECT_EQ(p.count("Biz. szám:"), 4);
    EXPECT_TRUE(p.contains("Nettó összes: 208,00 Ft"));

    // The next run answers the filters, and is current again.
    f.BitBtn1Click();
    EXPECT_FALSE(notice->isVisibleTo(&f));
    EXPECT_FALSE(widgets::RunState::Greyed(f.DBGrid1));
    EXPECT_NE(f.DBGrid1->palette().color(QPalette::Active, QPalette::Text),
              f.DBGrid1->palette().color(QPalette::Disabled, QPalette::Text));
}

TEST_F(LekBizTest, EmptyResultAndExport)
{
    TfrmLekKibiz f(ctx());
    run(f);
    EXPECT_FALSE(f.btnNyomtat->isEnabled());

    ledgerOfDocuments();
    run(f);
    widgets::FileRequest asked;
    const QString target = tmp.filePath("kiadas.csv");
    widgets::SetFileHook([&](const widgets::FileRequest& r) {
        asked = r;
        return target;
    });
    f.btnExportClick();
    EXPECT_TRUE(asked.fileName.endsWith("KiadasiBiz.csv")) << asked.fileName.toStdString();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = FromCp1250(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("\"BizSzam\";\"Datum\"")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("\"00000007\"")) << lines[1].toStdString();

    TfrmLekBevbiz b(ctx());
    run(b);
    b.btnExportClick();
    EXPECT_TRUE(asked.fileName.endsWith("BevBiz.csv")) << asked.fileName.toStdString();
}

}  // namespace

// A year of receipts: the list holds the rows' ids, the grid reads only the
// pages it paints, and the totals come from the ledger, not from the rows.
TEST_F(LekBizTest, AHundredThousandRowsReadOnlyTheShownPages)
{
    const int n = 100000;
    exec("WITH RECURSIVE i(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM i WHERE x < :n) "
         "INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, AfaKod, "
         "TetelMenny, TetelErtek, AfaErtek, Brutto, KiAr, KeszletMenny, KeszletErtek, Stat, Sorszam) "
         "SELECT printf('%08d', x / 20 + 1), date(:y || '-01-01', '+' || (x * 360 / :n) || ' days'), 'BE', '01', "
         "'101', CASE x % 3 WHEN 0 THEN '0001' WHEN 1 THEN '0002' ELSE '0012' END, '00002', '01', 1, x % 100, "
         "0.27 * (x % 100), 1.27 * (x % 100), 10, x, x, 0, :y || '/' || printf('%05d', x / 20 + 1) FROM i",
         {{":n", n}, {":y", QString::number(year)}});
    TfrmLekBevbiz f(ctx());
    f.resize(980, 620);
    f.show();
    run(f);
    f.DBGrid1->grab();  // paints what fits
    ASSERT_EQ(f.qryLista->RecordCount(), n);
    EXPECT_EQ(f.DBGrid1->model()->rowCount(), n);
    EXPECT_GT(f.qryLista->RowsRead(), 0);
    EXPECT_LE(f.qryLista->RowsRead(), 256);  // the first page or two

    db::Statement sums(database(), "SELECT TOTAL(TetelErtek), TOTAL(AfaErtek), TOTAL(Brutto) FROM \"Raktar_1\\Raktar.DB\"");
    ASSERT_TRUE(sums.step());
    EXPECT_EQ(f.pnlStatus->text(), "Összesítés: Nettó: " + hu::FormatMoney(sums.real(0)) + "  Áfa: "
                                       + hu::FormatMoney(sums.real(1)) + "  Bruttó: " + hu::FormatMoney(sums.real(2)));

    // To the end: the last page, not the ones between.
    const qint64 before = f.qryLista->RowsRead();
    f.DBGrid1->scrollToBottom();
    f.DBGrid1->grab();
    EXPECT_LE(f.qryLista->RowsRead() - before, 256);
    const QAbstractItemModel* m = f.DBGrid1->model();
    EXPECT_EQ(m->data(m->index(n - 1, 2)).toString(), QString::number(n / 20 + 1).rightJustified(8, u'0'));
}

// By number the list shows its first rows at once, the smallest numbers of the
// period, whether the year before numbers lower or its numbers begin anew; the
// rest come below them when the event loop comes back, in the same order and
// with the grid's row kept.
TEST_F(LekBizTest, ByNumberTheFirstRowsShowAtOnceAndTheRestFollowInTheSameOrder)
{
    const struct {
        const char* what;
        const char* number;    // of x and its day d
        const char* material;  // of x
    } cases[] = {
        {"numbers led by the year", "substr(d, 3, 2) || '/' || printf('%05d', (:n - x) / 4)",
         "CASE x % 3 WHEN 0 THEN '0001' WHEN 1 THEN '0002' ELSE '0012' END"},
        {"numbers begun anew each year", "printf('%08d', x % 150)",
         "CASE x % 3 WHEN 0 THEN '0001' WHEN 1 THEN '0002' ELSE '0012' END"},
        // Items equal but for their values: in the order of the ledger's list index.
        {"one number a day of one material", "printf('%08d', x % 365)", "'0001'"},
    };
    const int n = 1200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM \"Raktar_1\\Raktar.DB\"");
        exec(QStringLiteral(
                 "WITH RECURSIVE i(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM i WHERE x < :n), "
                 "v(x, d) AS (SELECT x, date((:y - 1) || '-07-01', '+' || (x % 365) || ' days') FROM i) "
                 "INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, "
                 "AfaKod, TetelMenny, TetelErtek, AfaErtek, Brutto, KiAr, KeszletMenny, KeszletErtek, Stat) "
                 "SELECT %1, d, CASE x % 4 WHEN 0 THEN 'KI' ELSE 'BE' END, '01', '101', %2, '00002', '01', 1, "
                 ":n - x, 0.27 * (:n - x), 1.27 * (:n - x), 10, x, x, 0 FROM v")
                 .arg(QLatin1String(c.number), QLatin1String(c.material)),
             {{":n", n}, {":y", year}});
        QStringList expected;
        {
            db::Statement st(database(), "SELECT TetelErtek FROM \"Raktar_1\\Raktar.DB\" WHERE BK = 'BE' AND "
                                         "Datum >= :from ORDER BY BizSzam, Datum, FokSzla, NyilvSzam, TetelErtek");
            st.bind(":from", QDate(year, 1, 1));
            while (st.step())
                expected << st.value(0).toString();
        }
        ASSERT_GT(expected.size(), db::PagedQuery::kFirstIds);
        TfrmLekBevbiz f(ctx());
        f.comRendez->setCurrentIndex(1);
        run(f);
        EXPECT_TRUE(f.qryLista->RowsPending());
        const QAbstractItemModel* m = f.DBGrid1->model();
        ASSERT_EQ(m->rowCount(), db::PagedQuery::kFirstIds);
        const int ertek = f.qryLista->FieldIndex("TetelErtek");
        QStringList first;
        for (int i = 0; i < db::PagedQuery::kFirstIds; ++i)
            first << f.qryLista->ValueAt(i, ertek).toString();
        EXPECT_EQ(first, expected.mid(0, db::PagedQuery::kFirstIds));
        EXPECT_TRUE(f.pnlStatus->text().isEmpty()) << "the totals come with the rest";
        f.DBGrid1->selectionModel()->setCurrentIndex(m->index(7, 0), QItemSelectionModel::ClearAndSelect);

        QCoreApplication::processEvents();
        EXPECT_EQ(m->rowCount(), expected.size());
        EXPECT_EQ(f.DBGrid1->currentIndex().row(), 7);
        EXPECT_EQ(f.qryLista->FieldByName("TetelErtek").AsString(), expected[7]);
        EXPECT_EQ(column(*f.qryLista, "TetelErtek"), expected);
        db::Statement sums(database(), "SELECT TOTAL(TetelErtek), TOTAL(AfaErtek), TOTAL(Brutto) FROM "
                                       "\"Raktar_1\\Raktar.DB\" WHERE BK = 'BE' AND Datum >= :from");
        sums.bind(":from", QDate(year, 1, 1));
        ASSERT_TRUE(sums.step());
        EXPECT_EQ(f.pnlStatus->text(), "Összesítés: Nettó: " + hu::FormatMoney(sums.real(0)) + "  Áfa: "
                                           + hu::FormatMoney(sums.real(1)) + "  Bruttó: " + hu::FormatMoney(sums.real(2)));

        // The walk along the numbers reads the number index alone, in its order; the
        // rest, the list index's range in its order, by id where it holds rows as equal.
        const db::ListSql& sql = f.qryLista->SQL();
        const auto plan = [&](const QString& select) {
            QStringList out;
            db::Statement st(database(), "EXPLAIN QUERY PLAN " + select);
            while (st.step())
                out << st.value(3).toString();
            return out;
        };
        EXPECT_EQ(plan(sql.keyWalk + " LIMIT 10"), QStringList({"SCAN r USING COVERING INDEX Raktar_OrderBizSzam"}));
        EXPECT_EQ(plan("SELECT " + sql.rowId + " FROM " + sql.driving + " WHERE " + sql.where + " ORDER BY "
                       + sql.orderBy + ", " + sql.rowId),
                  QStringList({"SEARCH r USING COVERING INDEX Raktar_OrderLista (BK=? AND Datum>? AND Datum<?)"}));
    }
}

// Items deleted (by another workstation) after the list was shown: the print reads the
// ledger as it is now, so a gone item is no blank document; a gone current row prints nothing.
TEST_F(LekBizTest, ItemsDeletedSinceTheListWasShownAreNotPrinted)
{
    ledgerOfDocuments();
    TfrmLekBevbiz f(ctx());
    run(f);
    answers.clear();
    f.qryLista->MoveTo(4);  // 00000005, deleted below
    exec("DELETE FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam = '00000005'");
    catchPreview();
    f.btnNyomtatClick();
    EXPECT_FALSE(printed.has_value());

    f.chkBizlista->setChecked(true);
    catchPreview();
    f.btnNyomtatClick();
    ASSERT_TRUE(printed.has_value());
    const QStringList p = allTexts();
    EXPECT_EQ(p.count("Biz. szám:"), 3);
    EXPECT_FALSE(p.contains("4."));
    EXPECT_FALSE(p.contains(QString::fromUtf8("Nettó: 0,00 Ft")));
    EXPECT_TRUE(p.contains(QString::fromUtf8("Nettó összes: 178,00 Ft")));
}

// The totals line under the list is written by the run, after the window opened: its
// accents (the Ö of "Összesítés") clear the frame drawn around it.
TEST_F(LekBizTest, TheTotalsLineShowsItsTextWhole)
{
    ledgerOfDocuments();
    TfrmLekBevbiz f(ctx());
    f.show();
    run(f);
    ASSERT_TRUE(f.pnlStatus->text().startsWith(QString::fromUtf8("Összesítés:")));
    gabrolix::testing::ExpectTextsWhole(&f);
}
