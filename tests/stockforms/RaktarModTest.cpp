// The item correction browser through its widgets: the four modes, the search
// and the sort, the colours of ration rows, a ration row refused for deletion and
// modified after the question, the entry forms it hands a row to, and the
// closed month read again at every operation.
#include "DocumentFixture.h"

#include "db/PagedQuery.h"
#include "stock/forms/RaktarBevitel.h"
#include "stock/forms/RaktarKivetel.h"
#include "stock/forms/RaktarMod.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace gabrolix;
using namespace gabrolix::stockforms;

namespace {

constexpr int kIgen = 6;
constexpr int kNem = 7;

class RaktarModTest : public DocumentTest {
protected:
    const int year = today.year();
    QDate day(int d) const { return QDate(year, 1, d); }

    qint64 ration(const QString& biz, QDate d, const QString& mozgnem, const QString& nyilv, double menny)
    {
        stock::TetelInput in;
        in.origin = stock::Origin::Automatic;
        in.bizSzam = biz;
        in.datum = d;
        in.mozgnem = mozgnem;
        in.partAzon = QStringLiteral("00001");
        in.fokSzla = QStringLiteral("101");
        in.nyilvSzam = nyilv;
        in.tetelMenny = menny;
        in.afaKod = QStringLiteral("01");
        const stock::PostResult r = ledger().PostRaktarTetel(in);
        EXPECT_TRUE(r.posted);
        return r.raktAzon;
    }
    // Receipts of Liszt and Cukor, a hand issue, a ration issue, an à la carte issue, a late hand issue.
    void fill()
    {
        post("00000012", day(2), "01", "101", "0001", 10, 1000);
        post("00012345", day(3), "01", "101", "0002", 10, 500);
        post("00000013", day(4), "03", "101", "0001", 2, 0, "00001");
        ration("00000014", day(5), "07", "0001", 1);
        ration("00000015", day(6), "08", "0002", 1);
        post("00000009", day(7), "03", "101", "0002", 1, 0, "00001");
    }

    // Shows the browser in a mode and runs `check` on it as the user would.
    void browse(void (TfrmRaktarMod::*show)(), std::function<void(TfrmRaktarMod&)> check)
    {
        bool ran = false;
        dialogs.push_back([&](QDialog* d) {
            auto* f = dynamic_cast<TfrmRaktarMod*>(d);
            EXPECT_NE(f, nullptr);
            if (f) {
                check(*f);
                ran = true;
            }
            return int(QDialog::Rejected);
        });
        TfrmRaktarMod form(ctx());
        (form.*show)();
        EXPECT_TRUE(ran);
    }
    static QStringList numbers(TfrmRaktarMod& f)
    {
        QStringList out;
        QAbstractItemModel* m = f.DBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 1).data().toString();
        return out;
    }
    static QColor color(TfrmRaktarMod& f, int row)
    {
        return f.DBGrid1->model()->index(row, 4).data(Qt::ForegroundRole).value<QColor>();
    }
    static void select(TfrmRaktarMod& f, const QString& biz)
    {
        const int row = numbers(f).indexOf(biz);
        ASSERT_GE(row, 0) << biz.toStdString();
        f.DBGrid1->selectRow(row);
        ASSERT_EQ(f.Query1->RecNo(), row);
    }
    bool tapValt() { return ctx().GetTapValt(); }
    void resetTapValt() { ctx().SetTapValt(false); }
    int ledgerRows() { return rows("Raktar.DB"); }
};

}  // namespace

TEST_F(RaktarModTest, ModesSearchSortAndColours)
{
    fill();
    browse(&TfrmRaktarMod::ShowKiDelete, [](TfrmRaktarMod& f) {
        EXPECT_EQ(f.windowTitle(), "Kiadási bizonylat törlése");
        EXPECT_FALSE(f.btnTorol->isHidden());
        EXPECT_TRUE(f.btnModosit->isHidden());
        EXPECT_FALSE(f.lblZold->isHidden());
        EXPECT_EQ(numbers(f), QStringList({"00000013", "00000014", "00000015", "00000009"}));
        EXPECT_FALSE(color(f, 0).isValid());
        EXPECT_EQ(color(f, 1), QColor(Qt::blue)) << "a menu ration issue";
        EXPECT_EQ(color(f, 2), QColor(0, 128, 0)) << "an à la carte ration issue";
        EXPECT_FALSE(color(f, 3).isValid());
        EXPECT_EQ(f.DBGrid1->model()->headerData(7, Qt::Horizontal).toString(), "Tétel");

        f.comRendez->setCurrentIndex(1);  // "Bizonylat+dátum"
        EXPECT_EQ(numbers(f), QStringList({"00000009", "00000013", "00000014", "00000015"}));
        QTest::keyClicks(f.edtBizszam, "1");
        EXPECT_EQ(numbers(f), QStringList({"00000013", "00000014", "00000015"}));
        QTest::keyClicks(f.edtBizszam, "4");
        EXPECT_EQ(numbers(f), QStringList({"00000014"}));
        EXPECT_EQ(color(f, 0), QColor(Qt::blue));
        f.edtBizszam->clear();
        EXPECT_EQ(numbers(f).size(), 4);
        EXPECT_LE(f.width(), 1024);
        EXPECT_LE(f.height(), 768);
        if (const QByteArray keep = qgetenv("GABROLIX_KEEP_PDF"); !keep.isEmpty())
            f.grab().save(QString::fromLocal8Bit(keep) + "/raktarmod.png");
    });
    browse(&TfrmRaktarMod::ShowBeModify, [](TfrmRaktarMod& f) {
        EXPECT_EQ(f.windowTitle(), "Bevételi bizonylat módosítása");
        EXPECT_TRUE(f.btnTorol->isHidden());
        EXPECT_FALSE(f.btnModosit->isHidden());
        EXPECT_TRUE(f.lblZold->isHidden());
        QTest::keyClicks(f.edtBizszam, "12");
        EXPECT_EQ(numbers(f), QStringList({"00000012", "00012345"})) << "12 anywhere in the number";
        EXPECT_EQ(f.DBGrid1->model()->index(0, 10).data().toString(), "Alfa Kft.");
    });
    browse(&TfrmRaktarMod::ShowBeDelete, [](TfrmRaktarMod& f) { EXPECT_EQ(f.windowTitle(), "Bevételi bizonylat törlése"); });
    browse(&TfrmRaktarMod::ShowKiModify, [](TfrmRaktarMod& f) { EXPECT_EQ(f.windowTitle(), "Kiadási bizonylat módosítása"); });
    // After a closing only the later items are listed.
    exec("INSERT INTO \"Raktar_1\\Napizaras.DB\" (Datum) VALUES (:d)", {{":d", day(5)}});
    browse(&TfrmRaktarMod::ShowKiDelete,
           [](TfrmRaktarMod& f) { EXPECT_EQ(numbers(f), QStringList({"00000015", "00000009"})); });
}

TEST_F(RaktarModTest, DeletionAsksRefusesRationRowsAndReadsTheClosingAgain)
{
    fill();
    // An à la carte row dated before the work year, written before postings were held to it.
    exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, Stat, FokSzla, NyilvSzam, TetelMenny, "
         "TetelErtek, KeszletMenny, KeszletErtek) VALUES ('00000078', :d, 'KI', '08', 1, '101', '0002', 0, 0, 0, 0)",
         {{":d", QDate(year - 1, 12, 20)}});
    const int all = ledgerRows();
    browse(&TfrmRaktarMod::ShowKiDelete, [&](TfrmRaktarMod& f) {
        const struct {
            const char* what;
            const char* biz;
            int answer;
            QString message;  // after the question
            int deleted;
        } cases[] = {
            {"answered Nem", "00000013", kNem, {}, 0},
            {"a ration row", "00000014", kIgen, "Kiszabatos tétel! Törölni a kiszabat törlésénél lehet!", 0},
            // The day's ration deletion leaves it: sent to the modify instead.
            {"an à la carte row", "00000015", kIgen,
             "A la Carte kiszabatos tétel! Nem törölhető, javítani a\rKiadási bizonylat tétel módosítás menüpontban lehet!", 0},
            // The modify refuses it by its date: no path is named.
            {"an à la carte row before the work year", "00000078", kIgen,
             QString("A la Carte kiszabatos tétel! Nem törölhető, és javítani sem lehet:\r"
                     "dátuma a munkaév első napja (%1. 01. 01.) előtti.")
                 .arg(year),
             0},
            {"a hand issue", "00000013", kIgen, {}, 1},
        };
        int deleted = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            resetTapValt();
            messages.clear();
            select(f, c.biz);
            answers = {c.answer};
            f.btnTorol->click();
            ASSERT_GE(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, "Valóban törölni akarja a rekordot?");
            if (!c.message.isEmpty()) {
                ASSERT_EQ(messages.size(), 2u);
                EXPECT_EQ(messages[1].text, c.message);
                EXPECT_EQ(messages[1].caption, "Hiba!");
            } else {
                EXPECT_EQ(messages.size(), 1u);
            }
            deleted += c.deleted;
            EXPECT_EQ(ledgerRows(), all - deleted);
            EXPECT_TRUE(tapValt()) << "set in every case";
        }
        EXPECT_EQ(numbers(f), QStringList({"00000078", "00000014", "00000015", "00000009"})) << "the list is read again";
        EXPECT_DOUBLE_EQ(anyag("101", "0001", "KeszletMennyiseg").toDouble(), 9);

        // A month closed on another workstation while the browser was open.
        exec("INSERT INTO \"Raktar_1\\Napizaras.DB\" (Datum) VALUES (:d)", {{":d", day(31)}});
        messages.clear();
        select(f, "00000009");
        answers = {kIgen};
        f.btnTorol->click();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1].text, "Már lezárta ezt a hónapot!\rErre a hónapra anyagmozgást nem vihet fel!");
        EXPECT_EQ(ledgerRows(), all - 1);
    });
}

TEST_F(RaktarModTest, ModifyHandsTheRowToTheEntryForm)
{
    fill();
    exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, TetelMenny, "
         "TetelErtek, KeszletMenny, KeszletErtek) VALUES ('00000077', :d, 'KI', '03', '101', '0002', 0, 0, 0, 0)",
         {{":d", QDate(year - 1, 12, 20)}});
    // An à la carte row dated before the work year, written before postings were held to it.
    exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, Stat, FokSzla, NyilvSzam, TetelMenny, "
         "TetelErtek, KeszletMenny, KeszletErtek) VALUES ('00000078', :d, 'KI', '08', 1, '101', '0002', 0, 0, 0, 0)",
         {{":d", QDate(year - 1, 12, 20)}});
    browse(&TfrmRaktarMod::ShowKiModify, [&](TfrmRaktarMod& f) {
        // A ration row: the question first; "Nem" opens nothing.
        select(f, "00000014");
        resetTapValt();
        answers = {kNem};
        const int shown = dialogsShown;
        f.btnModosit->click();
        EXPECT_EQ(texts(), QStringList({"Kiszabatot javítani csak kiszabat törléssel, és újbóli felvitellel ajánlott!\r"
                                        "Valóban módosít?"}));
        EXPECT_EQ(dialogsShown, shown);
        EXPECT_TRUE(tapValt());
        // An à la carte row: no deletion removes it, so its question does not advise one.
        select(f, "00000015");
        messages.clear();
        answers = {kNem};
        f.btnModosit->click();
        EXPECT_EQ(texts(), QStringList({"A la Carte kiszabatos tétel! Törölni nem lehet, csak itt módosítani;\r"
                                        "a módosítás az A la Carte kiszabat archivált sorait nem változtatja meg.\r"
                                        "Valóban módosít?"}));
        EXPECT_EQ(dialogsShown, shown);

        // "Igen": the issue form on that row; the running stock column shows the new walk.
        select(f, "00000014");
        messages.clear();
        answers = {kIgen};
        dialogs.push_back([&](QDialog* d) {
            auto* form = dynamic_cast<TfrmRaktarKivetel*>(d);
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            EXPECT_EQ(form->windowTitle(), "Kiadási bizonylat módosítása");
            EXPECT_EQ(form->edtBizSorsz->text(), "00000014");
            type(form->edtMennyiseg, "3");
            form->btnRogzitClick();
            return form->result();
        });
        f.btnModosit->click();
        EXPECT_EQ(f.Query1->FieldByName("BizSzam").AsString(), "00000014") << "the cursor stays on the row";
        EXPECT_DOUBLE_EQ(f.Query1->FieldByName("TetelMenny").AsFloat(), 3);
        EXPECT_DOUBLE_EQ(f.Query1->FieldByName("KeszletMenny").AsFloat(), 5);
        EXPECT_DOUBLE_EQ(anyag("101", "0001", "KeszletMennyiseg").toDouble(), 5);

        // An item dated before the work year (written before the rule): refused before any form
        // opens, whose date box would put another day in its place.
        messages.clear();
        select(f, "00000077");
        const int shownBefore = dialogsShown;
        f.btnModosit->click();
        EXPECT_EQ(texts(), QStringList({QString("A munkaév első napja előtti dátumra nem vihet fel anyagmozgást!\r"
                                                "A legkorábbi megengedett dátum: %1. 01. 01.")
                                            .arg(year)}));
        EXPECT_EQ(dialogsShown, shownBefore);

        // An à la carte row before the work year: no question offers to modify it, the
        // refusal says that it is neither deleted nor corrected, as its deletion does.
        messages.clear();
        resetTapValt();
        select(f, "00000078");
        f.btnModosit->click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QString("A la Carte kiszabatos tétel! Nem törölhető, és javítani sem lehet:\r"
                                            "dátuma a munkaév első napja (%1. 01. 01.) előtti.")
                                        .arg(year));
        EXPECT_EQ(messages[0].caption, "Hiba!");
        EXPECT_EQ(dialogsShown, shownBefore);
        EXPECT_TRUE(tapValt());

        // A month closed meanwhile: refused before any form opens.
        exec("INSERT INTO \"Raktar_1\\Napizaras.DB\" (Datum) VALUES (:d)", {{":d", day(31)}});
        messages.clear();
        select(f, "00000013");
        const int before = dialogsShown;
        f.btnModosit->click();
        EXPECT_EQ(texts(), QStringList({"Már lezárta ezt a hónapot!\rErre a hónapra anyagmozgást nem vihet fel!"}));
        EXPECT_EQ(dialogsShown, before);
    });

    // A receipt goes to the receipt form.
    exec("DELETE FROM \"Raktar_1\\Napizaras.DB\"");
    browse(&TfrmRaktarMod::ShowBeModify, [&](TfrmRaktarMod& f) {
        select(f, "00012345");
        dialogs.push_back([&](QDialog* d) {
            auto* form = dynamic_cast<TfrmRaktarBevitel*>(d);
            EXPECT_NE(form, nullptr);
            if (form) {
                EXPECT_EQ(form->edtBizSorsz->text(), "00012345");
            }
            return int(QDialog::Rejected);
        });
        f.btnModosit->click();
        EXPECT_EQ(f.Query1->FieldByName("BizSzam").AsString(), "00012345");
    });
}

TEST_F(RaktarModTest, EmptyListHasNothingToHandOver)
{
    browse(&TfrmRaktarMod::ShowBeDelete, [&](TfrmRaktarMod& f) {
        answers = {kIgen};
        f.btnTorol->click();
        EXPECT_EQ(texts(), QStringList({"Valóban törölni akarja a rekordot?", "Nincs kiválasztott adatsor!"}));
    });
    messages.clear();
    browse(&TfrmRaktarMod::ShowBeModify, [&](TfrmRaktarMod& f) {
        f.btnModosit->click();
        EXPECT_EQ(texts(), QStringList({"Nincs kiválasztott adatsor!"}));
        EXPECT_TRUE(tapValt());
    });
}
