/*
 * Builds the shared data of the ration tests and plays the user's part in their dialogs. SetUp
 * runs MasterTest's setup first, then sets the work year to 2024 and turns feedback boxes and line
 * warnings off. seed, which tests call next, writes the master data, receipts through the stock
 * ledger, the menu and headcounts of kNap in one transaction. The answer methods and
 * capturePreview queue handlers on `dialogs` that fill in a dialog when the form shows it and
 * return its result. The query helpers read the line table TmpKiszabat.db, the totals table
 * TmpKiszabat_2.db and Anyag.DB.
 */
#include "RationFormsFixture.h"

#include "base/Rounding.h"
#include "db/Database.h"
#include "ration/forms/AutoKivetelForm.h"
#include "ration/forms/TallozasKiszabat.h"
#include "ration/forms/UjKiszabat.h"
#include "ration/forms/UjKiszabatMod.h"
#include "widgets/DataSetModel.h"
#include "widgets/FlEdit.h"
#include "widgets/ReportPreview.h"
#include "stock/StockLedger.h"
#include "widgets/EntryDateBox.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>

using namespace gabrolix;
using gabrolix::shell::frmSetup;

namespace {

// The ledger as the admin posts in store room 1, work year 2024.
stock::Context LedgerContext()
{
    // Both receipt and laterIssue post through a ledger with this context, so every movement they
    // make is the admin's in store room 1 of work year 2024.
    stock::Context c;
    c.loginUser = QStringLiteral("admin");
    c.munkaEv = 2024;
    c.storeRoom = 1;
    return c;
}

}  // namespace

void RationFormTest::SetUp()
{
    MasterTest::SetUp();
    // The form context's work year, matching the 2024 the ledger context posts under.
    ctx().MunkaEv = QStringLiteral("2024");
    // No feedback boxes unless a test asks for them.
    setDisplay(false, false);
    // Line warnings stay off by default; the test of issue notes turns this setting back on to see
    // them.
    ctx().IniFile->WriteBool(QStringLiteral("DialogSettings"), QStringLiteral("DisplayTetelWarning"), false);
}

void RationFormTest::TearDown()
{
    MasterTest::TearDown();
}

void RationFormTest::seed()
{
    // One commit for the whole day's data; the store room is attached before it.
    database().resolve(QStringLiteral("Raktar_1\\Anyag.DB"));
    // Committed only at the end, after every insert and receipt below.
    db::Transaction tx(database());
    exec("INSERT INTO \"Raktar_1\\Fokszam.DB\" (FokonyviSzam, Megnevezes) VALUES ('201', 'Élelmiszer')");
    exec("INSERT INTO \"Raktar_1\\Mertegys.DB\" (MertKod, Megnevezes) VALUES ('kg', 'kilogramm')");
    // Each material is inserted with zero stock, value and NyilvAr; its receipt then brings in
    // `stock` at `price`, e.g. K1 60 kg at 3, dated 2024-03-01, before kNap.
    for (const RationMat& m : kMats) {
        exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, AfaCsoport, "
             "Kerekites, NyilvAr, KeszletMennyiseg, KeszletErtek) VALUES (:f, :n, :m, 'kg', '01', :k, 0, 0, 0)",
             {{":f", kFok}, {":n", m.nyilv}, {":m", QString::fromUtf8(m.name)}, {":k", m.kerekites}});
        receipt(m, m.stock, m.price);
    }
    // Norms per person: 100 for Reggeli, 300 for Ebéd, giving 100 x 30 = 3000 and 300 x 101 =
    // 30300 with the headcounts below.
    meal("01", "Reggeli", 100);
    meal("02", QString::fromUtf8("Ebéd"), 300);
    // Recipe quantities are for 100 portions: at 101 persons Leves x1 takes K0 5 x 101 / 100 =
    // 5.05.
    dish("0001", "Leves", {{&kMats[0], 5}, {&kMats[1], 20}});
    dish("0002", "Palacsinta", {{&kMats[0], 10}, {&kMats[1], 30}, {&kMats[2], 2.5}, {&kMats[3], 0.1}});
    // kNap's menu under FokSzam '1000': Reggeli serves Palacsinta once, Ebéd Leves once and
    // Palacsinta at half a portion.
    menu("01", "1000", "0002", 1);
    menu("02", "1000", "0001", 1);
    menu("02", "1000", "0002", 0.5);
    // Neither headcount is issued yet, so both meals are open on kNap.
    letszam("01", 30);
    letszam("02", 101);
    tx.commit();
}

bool RationFormTest::laterIssue(const RationMat& m, double menny)
{
    // Dated after kNap with a fixed document number and partner '00001'; the posted flag is
    // returned rather than asserted, so the caller decides.
    stock::StockLedger ledger(database(), LedgerContext());
    stock::TetelInput out;
    out.bizSzam = QStringLiteral("00000090");
    out.datum = QDate(2024, 3, 10);
    out.mozgnem = QStringLiteral("03");
    out.partAzon = QStringLiteral("00001");
    out.fokSzla = QString::fromLatin1(kFok);
    out.nyilvSzam = QString::fromLatin1(m.nyilv);
    out.tetelMenny = menny;
    out.afaKod = QStringLiteral("01");
    return ledger.PostRaktarTetel(out).posted;
}

bool RationFormTest::otherWorkstationCanWrite()
{
    // A second connection of its own on the same file; a lock wait limit of 0 makes a held lock
    // fail at once instead of waiting.
    db::Database other(dbPath);
    other.setLockWaitLimit(0);
    try {
        other.resolve(QStringLiteral("Raktar_1\\Anyag.DB"));
        db::Transaction tx(other, {1});
        // An update that changes no value but still needs write access; any DbError thrown on the
        // way gives false.
        other.exec(QStringLiteral("UPDATE \"Raktar_1\\Anyag.DB\" SET KeszletMin = KeszletMin WHERE NyilvSzam = '0003'"));
        tx.commit();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

void RationFormTest::receipt(const RationMat& m, double menny, double ar, const QDate& d)
{
    stock::StockLedger ledger(database(), LedgerContext());
    stock::TetelInput in;
    // The document number is the ledger's own proposal, so each receipt takes the next one.
    in.bizSzam = ledger.ProposeBizSzam();
    in.datum = d;
    in.mozgnem = QStringLiteral("01");
    in.partAzon = QStringLiteral("00000");
    in.fokSzla = QString::fromLatin1(kFok);
    in.nyilvSzam = QString::fromLatin1(m.nyilv);
    in.tetelMenny = menny;
    in.beAr = ar;
    // Net value and 27% VAT are each rounded half to even to 2 places: K1 60 at 3 gives 180.00,
    // VAT 48.60, gross 228.60; K2 2.01 at 1 gives 2.01, VAT 0.5427 → 0.54.
    in.tetelErtek = RoundHalfEven(menny * ar, 2);
    in.afaErtek = RoundHalfEven(in.tetelErtek * 0.27, 2);
    in.brutto = in.tetelErtek + in.afaErtek;
    in.afaKod = QStringLiteral("01");
    const stock::PostResult r = ledger.PostRaktarTetel(in);
    // A refused receipt fails the test with the ledger's last message, or an empty text if it gave
    // none; the assertion returns only from this method.
    ASSERT_TRUE(r.posted) << (r.messages.empty() ? std::string() : r.messages.back().text.toStdString());
}

void RationFormTest::meal(const QString& kod, const QString& nev, double norma)
{
    exec("INSERT INTO \"Raktar_1\\Etkezesek.DB\" (EtkTip, Megnevezes, Norma) VALUES (:k, :n, :no)",
         {{":k", kod}, {":n", nev}, {":no", norma}});
}

void RationFormTest::dish(const QString& kod, const QString& nev,
                          const std::vector<std::pair<const RationMat*, double>>& lines)
{
    // One ReceptFej header, then one Recept line per material and quantity pair, all under ledger
    // account kFok.
    exec("INSERT INTO \"Raktar_1\\ReceptFej.DB\" (EtelKod, Megnevezes) VALUES (:k, :n)", {{":k", kod}, {":n", nev}});
    for (const auto& [m, q] : lines)
        exec("INSERT INTO \"Raktar_1\\Recept.DB\" (EtelKod, FokSzla, NyilvSzam, Mennyiseg) VALUES (:k, :f, :n, :q)",
             {{":k", kod}, {":f", kFok}, {":n", m->nyilv}, {":q", q}});
}

void RationFormTest::menu(const QString& etk, const QString& fok, const QString& kod, double q, const QDate& d)
{
    exec("INSERT INTO \"Raktar_1\\Etlap.DB\" (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) VALUES (:d, :e, :f, :k, :q)",
         {{":d", d}, {":e", etk}, {":f", fok}, {":k", kod}, {":q", q}});
}

void RationFormTest::letszam(const QString& etk, int n, bool kiadva, const QDate& d)
{
    exec("INSERT INTO \"Raktar_1\\Letszam.DB\" (Datum, Etkezesek, Letszam, Kiadva) VALUES (:d, :e, :n, :k)",
         {{":d", d}, {":e", etk}, {":n", n}, {":k", kiadva}});
}

void RationFormTest::answerParams(const QDate& d, const QStringList& meals, bool accept)
{
    // Captured by value: the handler runs when the form opens the dialog, after this call has
    // returned.
    dialogs.push_back([d, meals, accept](QDialog* dlg) {
        auto* params = dynamic_cast<rationforms::TfrmUjKiszabat*>(dlg);
        EXPECT_NE(params, nullptr) << dlg->objectName().toStdString();
        if (!params)
            return int(QDialog::Rejected);
        // The date change handler is called explicitly after setDate, before the meal list is
        // read.
        params->dtpKezdet->setDate(d);
        params->dtpKezdetChange();
        QListWidget* list = params->lstEtkezesek;
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(meals.contains(list->item(i)->text().left(2)));
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    });
}

void RationFormTest::answerChooser(const QStringList& meals)
{
    // Checks the dialog in its chooser role: its title, a disabled date box and nothing
    // preselected; it is always accepted.
    dialogs.push_back([meals](QDialog* dlg) {
        auto* params = dynamic_cast<rationforms::TfrmUjKiszabat*>(dlg);
        EXPECT_NE(params, nullptr) << dlg->objectName().toStdString();
        if (!params)
            return int(QDialog::Rejected);
        EXPECT_EQ(params->windowTitle(), QString::fromUtf8("Étkezések kiválasztása"));
        EXPECT_FALSE(params->dtpKezdet->isEnabled());
        QListWidget* list = params->lstEtkezesek;
        EXPECT_TRUE(list->selectedItems().isEmpty());
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(meals.contains(list->item(i)->text().left(2)));
        return int(QDialog::Accepted);
    });
}

void RationFormTest::answerHeader(bool confirm, const QString& bizSzam)
{
    // Declining returns Rejected without touching the header; otherwise the save button decides
    // and the dialog's own result is returned, so a refused header stays unaccepted.
    dialogs.push_back([confirm, bizSzam](QDialog* dlg) {
        EXPECT_EQ(dlg->objectName(), QStringLiteral("frmRaktarAutoKivetel"));
        if (!confirm)
            return int(QDialog::Rejected);
        if (!bizSzam.isEmpty())
            Child<QLineEdit>(dlg, "edtBizSorsz")->setText(bizSzam);
        Child<QPushButton>(dlg, "btnRogzit")->click();
        return dlg->result();
    });
}

void RationFormTest::answerTotal(double menny, const QString& nyilv, const QString& fok)
{
    dialogs.push_back([menny, nyilv, fok](QDialog* d) {
        auto* dlg = dynamic_cast<rationforms::UjKiszabatDialog*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        // Ledger number first, then material: the number's click handler runs before the material
        // is looked up in the material box.
        if (!fok.isEmpty()) {
            dlg->dbcFokszam->setCurrentIndex(dlg->dbcFokszam->findData(fok));
            dlg->dbcFokszamClick();
        }
        if (!nyilv.isEmpty()) {
            dlg->dbcAnyag->setCurrentIndex(dlg->dbcAnyag->findData(nyilv));
            dlg->dbcAnyagClick();
        }
        // With empty `nyilv` and `fok` the dialog keeps the material it opened with, and only the
        // quantity changes.
        dlg->edtMennyiseg->SetValue(menny);
        dlg->btnRogzit->click();
        return dlg->result();
    });
}

QStringList RationFormTest::GridHeaders(const widgets::DataSetModel* model)
{
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->headerData(c, Qt::Horizontal).toString();
    return out;
}

int RationFormTest::GridRow(const widgets::DataSetModel* model, int column, const QString& text)
{
    // First row whose display text in `column` equals `text`, or -1 when none does.
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->displayText(r, column) == text)
            return r;
    return -1;
}

void RationFormTest::SelectRow(QTableView* grid, const widgets::DataSetModel* model, int row)
{
    // A -1 from GridRow fails here instead of selecting nothing; setting column 0 current moves
    // the grid to the row.
    ASSERT_GE(row, 0);
    grid->setCurrentIndex(model->index(row, 0));
}

void RationFormTest::capturePreview()
{
    // Keeps the preview's page model in `printed`, counts it and closes the preview rejected; each
    // print needs its own call.
    dialogs.push_back([this](QDialog* dlg) {
        auto* preview = dynamic_cast<widgets::PreviewWindow*>(dlg);
        EXPECT_NE(preview, nullptr) << dlg->objectName().toStdString();
        if (preview) {
            printed = preview->model();
            ++printedCount;
        }
        return int(QDialog::Rejected);
    });
}

std::unique_ptr<rationforms::TfrmTallozasKiszabat> RationFormTest::openNew(const QStringList& meals)
{
    // Always kNap; a failed FormShow is recorded as a failure but the form is still returned.
    answerParams(kNap, meals);
    auto form = std::make_unique<rationforms::TfrmTallozasKiszabat>(ctx());
    EXPECT_TRUE(form->FormShow());
    return form;
}

std::unique_ptr<rationforms::TfrmTallozasKiszabat> RationFormTest::openRation(const QStringList& meals)
{
    auto form = openNew(meals);
    // The form's btnTorol switches the new ration into ration mode, view 4.
    form->btnTorol->click();
    return form;
}

std::map<QString, std::pair<double, double>> RationFormTest::totals()
{
    std::map<QString, std::pair<double, double>> out;
    db::Statement st(database(), "SELECT NyilvSzam, Mennyiseg, KeszletMennyiseg FROM \"Raktar_1\\TmpKiszabat_2.db\"");
    while (st.step())
        out[st.value(0).toString()] = {st.real(1), st.real(2)};
    return out;
}

double RationFormTest::lineSum(const QString& nyilv)
{
    return scalar("SELECT SUM(Mennyiseg) FROM \"Raktar_1\\TmpKiszabat.db\" WHERE NyilvSzam = :n", {{":n", nyilv}})
        .toDouble();
}

int RationFormTest::lineCount(const QString& nyilv)
{
    // An empty number counts every line of the table.
    if (nyilv.isEmpty())
        return rows("TmpKiszabat.db");
    return scalar("SELECT COUNT(*) FROM \"Raktar_1\\TmpKiszabat.db\" WHERE NyilvSzam = :n", {{":n", nyilv}}).toInt();
}

double RationFormTest::anyagKeszlet(const RationMat& m)
{
    return scalar("SELECT KeszletMennyiseg FROM \"Raktar_1\\Anyag.DB\" WHERE FokonyviSzam = :f AND NyilvSzam = :n",
                  {{":f", kFok}, {":n", m.nyilv}})
        .toDouble();
}

QStringList RationFormTest::newTexts()
{
    QStringList out;
    // The cursor moves past each text returned, so each is returned once.
    for (; m_seen < messages.size(); ++m_seen)
        out << messages[m_seen].text;
    return out;
}
