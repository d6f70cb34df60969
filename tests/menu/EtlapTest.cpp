// The daily menu: the view of a day, the line dialog, the refusals of closed months
// and issued headcounts, the copies of a day, the search, the print.
#include "MasterFixture.h"

#include "base/CodePage.h"
#include "db/DataSet.h"
#include "menu/forms/Etlap.h"
#include "menu/EtlapBuild.h"
#include "menu/EtlapOps.h"
#include "widgets/ReportPreview.h"
#include "report/Render.h"
#include "shell/Datum.h"
#include "shell/RaktarKiv.h"
#include "widgets/DataSetModel.h"
#include "widgets/Modal.h"
#include "widgets/EntryDateBox.h"
#include "widgets/FlEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace gabrolix;
using namespace gabrolix::menu;
using gabrolix::shell::frmSetup;

namespace {

const QDate kNap{2024, 5, 6};

class EtlapTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        setDisplay(false, false);
        seed(1);
    }

    // Builds the double-quoted name of a table in one store room's database, so R(2, "Etlap.DB")
    // yields "Raktar_2\Etlap.DB" in quotes and every SQL helper below can address any store room.
    static QString R(int room, const char* file) { return QStringLiteral("\"Raktar_%1\\%2\"").arg(room).arg(file); }

    // Meals 01 Reggeli (R) and 02 Ebéd (E), dishes 0001 Gulyásleves, 0002 Palacsinta and
    // 0012 Almás pite, materials 001/0001 Burgonya (KG) and 002/0001 Tej (L).
    void seed(int room)
    {
        // Inserts a raw VALUES list into the given table of the room passed to seed; the lambda
        // captures that room by reference.
        const auto ins = [&](const char* file, const QString& values) {
            exec(QStringLiteral("INSERT INTO %1 VALUES %2").arg(R(room, file), values));
        };
        ins("Mertegys.DB", "('KG', 'kilogramm'), ('L', 'liter')");
        ins("Fokszam.DB", "('001', 'Zöldség'), ('002', 'Tejtermék')");
        // The Kerekites column gives each material its number of decimals: the material case of
        // NewLinesOfDishesAndMaterials expects the quantity edit to switch to one digit when Tej
        // (Kerekites 1) is chosen.
        exec(QStringLiteral("INSERT INTO %1 (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, Kerekites) VALUES "
                            "('001', '0001', 'Burgonya', 'KG', 3), ('002', '0001', 'Tej', 'L', 1)")
                 .arg(R(room, "Anyag.DB")));
        // Every dish carries norm '1', the same norm as the single Etknorma row, so the day view
        // shows "1" in its Enorma column for each dish line.
        exec(QStringLiteral("INSERT INTO %1 (EtelKod, Megnevezes, Enorma) VALUES ('0001', 'Gulyásleves', '1'), "
                            "('0002', 'Palacsinta', '1'), ('0012', 'Almás pite', '1')")
                 .arg(R(room, "ReceptFej.DB")));
        ins("EtkTip.DB", "('R', 'Reggeli'), ('E', 'Ebéd')");
        ins("Etknorma.DB", "('1', 'Óvodás')");
        // Each meal row holds code, name, a number, norm and type letter; the view sorts by type,
        // so Ebéd (type E, code 02) comes before Reggeli (type R, code 01) although its code is
        // larger.
        ins("Etkezesek.DB", "('02', 'Ebéd', 420, '1', 'E'), ('01', 'Reggeli', 150, '1', 'R')");
    }

    // Inserts one menu line through bound parameters and returns MAX(EtlapAzon), which is the new
    // line's key as long as keys grow with each insert; later tests use it to Locate that line in
    // the view.
    qint64 addLine(const QDate& d, const char* etk, const char* fok, const char* kod, double menny, int room = 1)
    {
        exec(QStringLiteral("INSERT INTO %1 (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) VALUES (:d, :e, :f, :k, :m)")
                 .arg(R(room, "Etlap.DB")),
             {{":d", d}, {":e", etk}, {":f", fok}, {":k", kod}, {":m", menny}});
        return scalar("SELECT MAX(EtlapAzon) FROM " + R(room, "Etlap.DB")).toLongLong();
    }
    // Always writes into store room 1; `kiadva` marks the headcount as already issued from the
    // store, and the last column is left NULL.
    void addLetszam(const QDate& d, const char* etk, int n, bool kiadva)
    {
        exec("INSERT INTO \"Raktar_1\\Letszam.DB\" VALUES (:d, :e, :n, :k, NULL)",
             {{":d", d}, {":e", etk}, {":n", n}, {":k", kiadva}});
    }
    // Closes the months up to `last` in the store room.
    void close(const QDate& last, int room = 1)
    {
        // The closing row goes into the room's Napizaras table; the screen and dialogs read
        // closings from there as well as from the context.
        exec(QStringLiteral("INSERT INTO %1 VALUES (:d, 'zárás', 'admin')").arg(R(room, "Napizaras.DB")), {{":d", last}});
        // Only room 1 updates the context's LezartHoDat, so a closing of another store room exists
        // only in that room's own table, which the copy cases rely on.
        if (room == 1)
            ctx().LezartHoDat = last;
    }
    // The lines of the view as "meal|name|unit|code" in its order.
    QStringList view(db::Table& v)
    {
        QStringList out;
        // Walks the whole view from its first record, joining four fields per row in the view's
        // own sort order, so a test can compare the order too.
        for (v.First(); !v.Eof(); v.Next())
            out << v.FieldByName("EtkTip").AsString() + '|' + v.FieldByName("Megnevezes").AsString() + '|'
                       + v.FieldByName("Mertekegyseg").AsString() + '|' + v.FieldByName("NyilvSzam").AsString();
        // Rewinds the cursor after the walk so a caller reading the current record afterwards sees
        // the first row, not the end.
        v.First();
        return out;
    }
    QStringList lines(const QDate& d, int room = 1)
    {
        QStringList out;
        // Reads the stored lines straight from the table, bypassing the screen, ordered by key so
        // they come out in insert order; AsPlainText gives the decimal comma, as in "0,25".
        db::Query q(database(), QStringLiteral("SELECT EtkTip, FokSzam, Etelkod, Mennyiseg FROM %1 WHERE Datum = :d "
                                               "ORDER BY EtlapAzon")
                                    .arg(R(room, "Etlap.DB")));
        q.SetParam(":d", d);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName("EtkTip").AsString() + '/' + q.FieldByName("FokSzam").AsString() + '/'
                       + q.FieldByName("Etelkod").AsString() + '/' + q.FieldByName("Mennyiseg").AsPlainText();
        return out;
    }
    std::unique_ptr<TfrmTallozasEtlap> screen(const QDate& d = kNap)
    {
        // Each call builds a fresh form on the shared context, so the view is built from the rows
        // inserted before the call.
        auto s = std::make_unique<TfrmTallozasEtlap>(ctx());
        // The date is set before the form is returned; tests read View() right after, with no
        // further step.
        s->dtpEtlap->setDate(d);
        return s;
    }
    // Answers the next date prompt with `d` (the cancel value: closed).
    void answerDate(const QDate& d, QString* label = nullptr)
    {
        // Queues a handler for the next modal dialog; its return value becomes the dialog's
        // result, and kNoDate stands for pressing cancel.
        dialogs.push_back([d, label](QDialog* dlg) {
            auto* prompt = dynamic_cast<shell::TfrmDatum*>(dlg);
            EXPECT_NE(prompt, nullptr);
            // A dialog that is not the date prompt has already failed the expectation; returning 0
            // lets the test go on instead of crashing on the null cast.
            if (!prompt)
                return 0;
            if (label)
                *label = prompt->Label1->text();
            if (d == shell::kNoDate)
                return int(QDialog::Rejected);
            prompt->DateTimePicker1->setDate(d);
            return int(QDialog::Accepted);
        });
    }
    QStringList texts() const { return MasterTest::texts(); }
};

}  // namespace

// Only lines whose meal exists and whose dish or material exists with a known unit reach TmpEtlap:
// of the six lines on kNap, the 0099 dish, meal 09 and the Hagyma material with unit DB are
// dropped, leaving three.
TEST_F(EtlapTest, ViewHoldsTheLinesWhoseDishOrMaterialExists)
{
    addLine(kNap, "02", "1000", "0001", 1);        // dish
    addLine(kNap, "02", "001", "0001", 0.25);      // material of the same meal
    addLine(kNap, "01", "1000", "0002", 2);        // another meal
    addLine(kNap, "01", "1000", "0099", 1);        // no such dish
    addLine(kNap, "09", "1000", "0001", 1);        // no such meal
    addLine(kNap.addDays(1), "02", "1000", "0012", 1);
    exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg) "
         "VALUES ('001', '0002', 'Hagyma', 'DB')");
    addLine(kNap, "02", "001", "0002", 1);  // its unit is missing

    struct Case {
        const char* name;
        TmpEtlapOptions options;
        QStringList rows;  // sorted "meal|name|unit|code|FokSzam|Tip|Enorma"
    };
    // The third argument drops the date filter: the "all" case adds the next day's Almás pite to
    // the three lines of the day.
    TmpEtlapOptions day = MenuScreenOptions(1, kNap, false);
    TmpEtlapOptions all = MenuScreenOptions(1, kNap, true);
    // Filling FokSzam shows 1000 for dishes and the ledger number for materials, while Tip and
    // Enorma stay empty; limiting etkKod to 02 drops the Reggeli line.
    TmpEtlapOptions ration = day;  // the ration issue's variant: FokSzam, no type and norm, chosen meals
    ration.fokSzam = true;
    ration.tipEnorma = false;
    ration.etkKod = {"02"};
    // Setting `to` one day later turns the single day into a two-day range, which brings in the
    // next day's Almás pite for meal 02.
    TmpEtlapOptions range = ration;
    range.to = kNap.addDays(1);
    // With nyilvSzam off, the code column is left empty for every row, while meal type and norm
    // are still filled.
    TmpEtlapOptions headcount = day;
    headcount.nyilvSzam = false;
    const Case cases[] = {
        {"day", day, {"Ebéd|Burgonya|KG|0001||E|1", "Ebéd|Gulyásleves|Adag|0001||E|1", "Reggeli|Palacsinta|Adag|0002||R|1"}},
        {"all", all,
         {"Ebéd|Almás pite|Adag|0012||E|1", "Ebéd|Burgonya|KG|0001||E|1", "Ebéd|Gulyásleves|Adag|0001||E|1",
          "Reggeli|Palacsinta|Adag|0002||R|1"}},
        {"ration", ration, {"Ebéd|Burgonya|KG|0001|001||", "Ebéd|Gulyásleves|Adag|0001|1000||"}},
        {"range", range,
         {"Ebéd|Almás pite|Adag|0012|1000||", "Ebéd|Burgonya|KG|0001|001||", "Ebéd|Gulyásleves|Adag|0001|1000||"}},
        {"headcount", headcount, {"Ebéd|Burgonya|KG|||E|1", "Ebéd|Gulyásleves|Adag|||E|1", "Reggeli|Palacsinta|Adag|||R|1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // BuildTmpEtlap returns the number of rows it wrote, so that number must equal the
        // expected row count before the rows themselves are read back.
        EXPECT_EQ(BuildTmpEtlap(database(), c.options), c.rows.size());
        QStringList got;
        db::Query q(database(), "SELECT * FROM \"Raktar_1\\TmpEtlap.db\"");
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList f;
            for (const char* n : {"EtkTip", "Megnevezes", "Mertekegyseg", "NyilvSzam", "FokSzam", "Tip", "Enorma"})
                f << q.FieldByName(n).AsString();
            got << f.join('|');
        }
        // The rows are sorted here because this case checks content only; the screen test checks
        // the order.
        got.sort();
        EXPECT_EQ(got, c.rows);
    }
}

TEST_F(EtlapTest, ScreenShowsTheDayInMealOrderAndDisablesCopiesForAllDays)
{
    addLine(kNap, "02", "1000", "0001", 1);
    addLine(kNap, "02", "001", "0001", 0.25);
    addLine(kNap, "01", "1000", "0002", 2);
    addLine(kNap.addDays(1), "02", "1000", "0012", 1);
    auto s = screen();
    // Day, meal type (E before R), norm, meal name, dish name.
    EXPECT_EQ(view(s->View()), QStringList({"Ebéd|Burgonya|KG|0001", "Ebéd|Gulyásleves|Adag|0001",
                                            "Reggeli|Palacsinta|Adag|0002"}));
    // The model shows the second row's code column as the padded "0001" of Gulyásleves.
    EXPECT_EQ(s->dsoTmpEtlap->displayText(1, 2), "0001");
    EXPECT_TRUE(s->btnMasol->isEnabled());
    // Showing every day makes the view hold four lines across two days, and both copy buttons turn
    // off, since a copy takes a single source day.
    s->chkDatum->setChecked(true);
    EXPECT_EQ(s->View().RecordCount(), 4);
    EXPECT_FALSE(s->btnMasol->isEnabled());
    EXPECT_FALSE(s->btnRaktMasol->isEnabled());
    // Ordering by name puts Almás pite first, before Burgonya, Gulyásleves and Palacsinta.
    s->comOrder->setCurrentIndex(1);  // by name
    s->View().First();
    EXPECT_EQ(s->View().FieldByName("Megnevezes").AsString(), "Almás pite");

    struct Case {
        int entry;
        const char* text;
        const char* found;  // the name found; empty: the message
        const char* message;
    };
    // Entry 0 searches names, and both "pal" and "GULY" are found, so the match ignores case;
    // entry 1 searches dates, with a text that is not a date giving its own two-line error instead
    // of "not found".
    const Case cases[] = {{0, "pal", "Palacsinta", ""},
                          {0, "GULY", "Gulyásleves", ""},
                          {0, "rántott", "", "A keresett elem nem található!"},
                          {1, "2024. 05. 07.", "Almás pite", ""},
                          {1, "2024. 06. 01.", "", "A keresett elem nem található!"},
                          {1, "tegnap", "", "Hibás keresési értékadás!\rA megadott érték nem dátum!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        // Each search starts from the first record, so the record found does not depend on where
        // the previous case left the cursor.
        s->View().First();
        s->comSearch->setCurrentIndex(c.entry);
        s->edtSearch->setText(c.text);
        QTest::keyClick(s->edtSearch, Qt::Key_Return);
        if (*c.found) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(s->View().FieldByName("Megnevezes").AsString(), c.found);
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, c.message);
        }
    }

    // The export writes the view.
    const QString file = tmp.filePath("Etlap.csv");
    // The hook stands in for the save-file dialog: it checks the suggested name and returns a path
    // in the temporary folder.
    widgets::SetFileHook([&](const widgets::FileRequest& r) {
        EXPECT_EQ(r.fileName, "Etlap.csv");
        return file;
    });
    s->btnExport->click();
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file is CP1250 text with CRLF line ends; five line ends are the header plus the four
    // lines, because every day is still shown.
    EXPECT_EQ(FromCp1250(csv.readAll()).count("\r\n"), 5);
}

TEST_F(EtlapTest, NewLinesOfDishesAndMaterials)
{
    // Each case fills the dialog and saves once.
    struct Case {
        const char* name;
        std::function<void(QDialog*)> fill;
        const char* line;   // stored "meal/FokSzam/Etelkod/quantity"; empty: refused
        const char* error;  // the first message
    };
    // Sets the quantity through the edit's own setter, as typing would leave the value to the
    // edit's parsing.
    const auto quantity = [](QDialog* d, double v) { Child<widgets::FlEdit>(d, "edtMennyiseg")->SetValue(v); };
    // With no fill, the dialog saves Almás pite: the first dish by name is 0012, dishes are stored
    // with FokSzam 1000, and the first meal by type is 02 (Ebéd).
    const Case cases[] = {
        // Dish mode by default: the first dish by name, one portion, the first meal by type.
        {"first dish", [](QDialog*) {}, "02/1000/0012/1", ""},
        {"dish by key",
         [](QDialog* d) {
             auto* azon = Child<QLineEdit>(d, "edtAzon");
             azon->setText("0002");
             QTest::keyClick(azon, Qt::Key_Return);
         },
         "02/1000/0002/1", ""},
        // Keys are looked up as typed.
        {"unpadded key",
         [](QDialog* d) {
             auto* azon = Child<QLineEdit>(d, "edtAzon");
             azon->setText("12");
             QTest::keyClick(azon, Qt::Key_Return);
         },
         "02/1000/0012/1", "A megadott azonosítón nem létezik tétel!"},
        {"material",
         [&](QDialog* d) {
             // Choosing material mode enables the ledger combo. activated is emitted by hand
             // because setCurrentIndex alone does not emit it, and the unit label and the digits
             // follow only that signal.
             QTest::mouseClick(Child<QRadioButton>(d, "rbAnyag"), Qt::LeftButton);
             auto* fok = Child<QComboBox>(d, "dbcFokszam");
             EXPECT_TRUE(fok->isEnabled());
             fok->setCurrentIndex(fok->findData("002"));
             Q_EMIT fok->activated(fok->currentIndex());
             EXPECT_EQ(Child<QLabel>(d, "lblMertegys")->text(), "liter");
             EXPECT_EQ(Child<widgets::FlEdit>(d, "edtMennyiseg")->Digits(), 1);
             auto* meal = Child<QComboBox>(d, "dbcEtkTip");
             meal->setCurrentIndex(meal->findData("01"));
             quantity(d, 0.2);
         },
         "01/002/0001/0,2", ""},
        {"zero", [&](QDialog* d) { quantity(d, 0); }, "", "Túl kevés a megadott mennyiség!"},
        {"smallest", [&](QDialog* d) { quantity(d, 0.01); }, "02/1000/0012/0,01", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty menu table, so lines(kNap) and the view count show only
        // this case's single save.
        empty("Etlap.DB");
        auto s = screen();
        messages.clear();
        QString unit;
        QDate earliest;
        dialogs.push_back([&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Új adat felvitele");
            // Unit and earliest day are read on opening, before the case changes anything, so they
            // describe the dialog's starting state.
            unit = Child<QLabel>(d, "lblMertegys")->text();
            earliest = Child<widgets::EntryDateBox>(d, "dtpEtlap")->earliest();
            EXPECT_EQ(Child<QDateEdit>(d, "dtpEtlap")->date(), kNap);
            c.fill(d);
            // New mode saves without closing the dialog; the checks that follow show it going back
            // to dish mode with the first dish 0012 after every save, whether the save stored a
            // line or not.
            Child<QPushButton>(d, "btnRogzit")->click();
            // New mode stays open and starts again from the first dish.
            EXPECT_TRUE(Child<QRadioButton>(d, "rbRecept")->isChecked());
            EXPECT_EQ(Child<QLineEdit>(d, "edtAzon")->text(), "0012");
            return 0;
        });
        s->btnFelvitel->click();
        // Dish mode opens with the lower-case unit "adag", while the view's rows show "Adag".
        EXPECT_EQ(unit, "adag");
        // With no closing anywhere, the date box has no lower limit, so its earliest day is
        // invalid.
        EXPECT_FALSE(earliest.isValid());  // nothing closed: no limit
        EXPECT_EQ(lines(kNap), *c.line ? QStringList{c.line} : QStringList{});
        EXPECT_EQ(messages.empty() ? QString() : messages[0].text, QString::fromUtf8(c.error));
        // After the dialog closes, the screen's view is rebuilt and holds the saved line, or
        // nothing when the save was refused.
        EXPECT_EQ(s->View().RecordCount(), *c.line ? 1 : 0);
    }
}

TEST_F(EtlapTest, EnterMovesAlongTheEntryOrderOfEachMode)
{
    auto s = screen();
    QStringList dish, material;
    dialogs.push_back([&](QDialog* d) {
        // Each walk starts on the date box and presses Return a given number of times, recording
        // where the focus lands after each press.
        const auto walk = [d](int steps) {
            QStringList path;
            Child<QDateEdit>(d, "dtpEtlap")->setFocus();
            for (int i = 0; i < steps; ++i) {
                QTest::keyClick(d->focusWidget(), Qt::Key_Return);
                path << d->focusWidget()->objectName();
            }
            return path;
        };
        dish = walk(4);
        QTest::mouseClick(Child<QRadioButton>(d, "rbAnyag"), Qt::LeftButton);
        material = walk(6);
        return 0;
    });
    s->btnFelvitel->click();
    // In dish mode Return skips the ledger combo and the key edit; material mode adds both, after
    // its radio button, so the walk there takes six steps.
    EXPECT_EQ(dish, QStringList({"dbcEtkTip", "rbRecept", "dbcAnyag", "edtMennyiseg"}));
    EXPECT_EQ(material, QStringList({"dbcEtkTip", "rbAnyag", "dbcFokszam", "edtAzon", "dbcAnyag", "edtMennyiseg"}));
    EXPECT_TRUE(messages.empty());
}

// The key typed and left is looked up as Enter does: found, the dish is chosen and the
// dish list takes the focus; not found, the error, the text kept and the focus back in
// the key, and "Rögzít" refuses it the same way and saves nothing.
TEST_F(EtlapTest, LeavingTheKeyLooksItUp)
{
    auto s = screen();
    QString chosen, focus;
    QStringList refused;
    dialogs.push_back([&](QDialog* d) {
        // The dialog is shown and made the active window because Qt gives focus, and sends
        // focus-out, only to visible widgets of the active window; without it, leaving the key
        // would never trigger the lookup.
        d->show();
        QApplication::setActiveWindow(d);
        auto* azon = Child<QLineEdit>(d, "edtAzon");
        // Selecting all before typing makes the keystrokes replace the key instead of appending to
        // it.
        const auto type = [azon](const char* text) {
            azon->setFocus(Qt::TabFocusReason);
            azon->selectAll();
            QTest::keyClicks(azon, QString::fromLatin1(text));
        };
        type("0002");
        // Clicking the quantity leaves the key; the found key "0002" selects Palacsinta, and the
        // focus ends up in the dish list, not in the clicked quantity.
        QTest::mouseClick(Child<widgets::FlEdit>(d, "edtMennyiseg"), Qt::LeftButton);
        chosen = Child<QComboBox>(d, "dbcAnyag")->currentData().toString();
        focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        type("0099");
        // Tabbing out of an unknown key keeps the focus and the typed text, so nothing else can be
        // chosen with it.
        QTest::keyClick(azon, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), azon);
        EXPECT_EQ(azon->text(), "0099");
        QTest::mouseClick(Child<QPushButton>(d, "btnRogzit"), Qt::LeftButton);
        refused = texts();
        return 0;
    });
    s->btnFelvitel->click();
    EXPECT_EQ(chosen, "0002");
    EXPECT_EQ(focus, "dbcAnyag");
    // Two identical messages: one from leaving the key and one from the save, which looks the key
    // up again.
    EXPECT_EQ(refused, QStringList(2, "A megadott azonosítón nem létezik tétel!"));
    EXPECT_EQ(lines(kNap), QStringList());
}

TEST_F(EtlapTest, ClosedMonthsAndIssuedMealsFreezeTheLines)
{
    const QDate closedDay{2024, 4, 20};
    const qint64 closedLine = addLine(closedDay, "02", "1000", "0001", 1);
    const qint64 openLine = addLine(kNap, "02", "1000", "0002", 1);
    const qint64 issuedLine = addLine(kNap, "01", "1000", "0001", 1);
    addLetszam(kNap, "01", 20, true);
    // Closes every month up to the end of the month of closedDay, while kNap stays in an open
    // month.
    close({2024, 4, 30});
    const char* lezart = "Már lezárta ezt a hónapot!\rErre a hónapra étlapot nem módosíthat!";

    // New lines: not while the picker shows a closed day.
    {
        auto s = screen(closedDay);
        // The refusal comes before the dialog opens: no handler is queued and no dialog is
        // counted.
        s->btnFelvitel->click();
        EXPECT_EQ(texts(), QStringList{lezart});
        EXPECT_EQ(messages[0].caption, "Figyelmeztetés!");
        EXPECT_EQ(dialogsShown, 0);
    }

    // With every day shown, each line is judged by its own date, not by the picker's.
    struct Case {
        qint64 line;
        bool modify;
        const char* refusal;  // empty: the dialog opens (modify) or the question comes (delete)
    };
    const Case cases[] = {
        {closedLine, true, lezart},
        {closedLine, false, lezart},
        {openLine, true, ""},
        {issuedLine, true, "A tétel nem módosítható!\rMár ki lett adva a raktárból kiszabattal."},
        {issuedLine, false, "A tétel nem törölhető!\rA tételhez tartozik létszám. Először törölje azt!"},
        {openLine, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + (c.modify ? " modify" : " delete"));
        auto s = screen(closedDay);
        s->chkDatum->setChecked(true);
        // Each case Locates its line by key in a view of every day, so the picker's closed day has
        // no effect on the judgement.
        s->comOrder->setCurrentIndex(2);
        ASSERT_TRUE(s->View().Locate("EtlapAzon", c.line));
        messages.clear();
        dialogsShown = 0;
        // Answer 1 picks the second button; the expected buttons are "Mégse", "OK", so 1 is "OK".
        answers = {1};  // "OK" to the deletion
        bool opened = false;
        dialogs.push_back([&](QDialog* d) {
            opened = d->windowTitle() == "Adat módosítása";
            return 0;
        });
        (c.modify ? s->btnModosit : s->btnTorol)->click();
        dialogs.clear();
        if (*c.refusal) {
            EXPECT_EQ(texts(), QStringList{c.refusal});
            EXPECT_EQ(messages[0].caption, "Figyelmeztetés!");
            EXPECT_FALSE(opened);
        } else if (c.modify) {
            EXPECT_TRUE(opened);
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].buttons, QStringList({"Mégse", "OK", "", ""}));
            // A confirmed deletion removes the row from the table; the scalar comes back invalid
            // when no row matches.
            EXPECT_FALSE(scalar("SELECT 1 FROM \"Raktar_1\\Etlap.DB\" WHERE EtlapAzon = :a", {{":a", c.line}}).isValid());
        }
    }

    // A headcount of 0, not issued, still keeps the meal's lines.
    addLine(kNap, "02", "001", "0001", 0.3);
    addLetszam(kNap, "02", 0, false);
    auto s = screen();
    ASSERT_TRUE(s->View().Locate("Megnevezes", "Burgonya"));
    messages.clear();
    s->btnTorol->click();
    // A headcount of 0 that was never issued still counts as a headcount and blocks the delete.
    EXPECT_EQ(texts(), QStringList{"A tétel nem törölhető!\rA tételhez tartozik létszám. Először törölje azt!"});

    // Saving into an issued meal is refused in the dialog.
    messages.clear();
    dialogs.push_back([&](QDialog* d) {
        auto* meal = Child<QComboBox>(d, "dbcEtkTip");
        meal->setCurrentIndex(meal->findData("01"));
        Child<QPushButton>(d, "btnRogzit")->click();
        return 0;
    });
    s->btnFelvitel->click();
    EXPECT_EQ(texts(), QStringList{"Erre az étkezésre új tétel nem vihető fel!\rMár ki lett adva a raktárból kiszabattal."});
    // Two lines remain: the issued meal's line and the material line just added, since the open
    // line was deleted above and the closed line lies on another day.
    EXPECT_EQ(lines(kNap).size(), 2);  // the issued meal's line and the material line
}

// A quantity typed before a material of fewer digits is chosen stays as typed and the
// save refuses it: 0,25 l of milk (one digit) is neither stored as 0,2 nor as anything.
TEST_F(EtlapTest, QuantityTypedBeforeAMaterialOfFewerDigitsIsRefused)
{
    auto s = screen();
    messages.clear();
    dialogs.push_back([&](QDialog* d) {
        auto* q = Child<widgets::FlEdit>(d, "edtMennyiseg");
        q->setFocus(Qt::OtherFocusReason);
        q->selectAll();
        // The quantity is typed while the dialog is still in dish mode; choosing Tej then lowers
        // the edit to one digit without rounding what was typed.
        QTest::keyClicks(q, "0,25");
        QTest::mouseClick(Child<QRadioButton>(d, "rbAnyag"), Qt::LeftButton);
        auto* fok = Child<QComboBox>(d, "dbcFokszam");
        fok->setCurrentIndex(fok->findData("002"));
        Q_EMIT fok->activated(fok->currentIndex());
        EXPECT_EQ(q->Digits(), 1);
        EXPECT_EQ(q->text(), "0,25");
        Child<QPushButton>(d, "btnRogzit")->click();
        EXPECT_EQ(q->text(), "0,25");
        return 0;
    });
    s->btnFelvitel->click();
    ASSERT_EQ(texts().size(), 1);
    // Only the start of the message is checked; the rest names the allowed range, which depends on
    // the edit's limits.
    EXPECT_TRUE(texts()[0].startsWith("Hibás a bevitt adat!\rA szám ")) << texts()[0].toStdString();  // the range named
    EXPECT_TRUE(lines(kNap).isEmpty());
}

// A closed day typed into the new line's date stays as typed and is refused, on leaving
// the box and at the save: the line goes neither there nor onto the day shown before.
TEST_F(EtlapTest, ClosedDayTypedIntoANewLineIsRefused)
{
    close({2024, 4, 30});
    auto s = screen();
    messages.clear();
    dialogs.push_back([&](QDialog* d) {
        auto* day = Child<widgets::EntryDateBox>(d, "dtpEtlap");
        // The earliest allowed day is the first day after the closed month, taken from the closing
        // made before the dialog opened.
        EXPECT_EQ(day->earliest(), QDate(2024, 5, 1));
        // StepMonth moves the box into the closed month with the same day of the month, as the
        // next expectation shows, so a closed day stands in the box as if typed.
        StepMonth(day, 4);
        EXPECT_EQ(day->date(), QDate(2024, 4, 6));
        // Moving the focus to the save button makes the date box lose focus, which gives the first
        // refusal; the click gives the second.
        Child<QPushButton>(d, "btnRogzit")->setFocus();
        Child<QPushButton>(d, "btnRogzit")->click();
        EXPECT_EQ(day->date(), QDate(2024, 4, 6));
        return 0;
    });
    s->btnFelvitel->click();
    const QString closed = QString::fromUtf8("Már lezárta ezt a hónapot!\rErre a hónapra étlapot nem módosíthat!");
    EXPECT_EQ(texts(), QStringList({closed, closed}));
    EXPECT_TRUE(lines(kNap).isEmpty());
    // The refused line is stored neither on the typed day nor on kNap, the day the dialog opened
    // with.
    EXPECT_TRUE(lines(QDate(2024, 4, 6)).isEmpty());
}

TEST_F(EtlapTest, ModifyDialogHasTheEarliestDayAndTestsTheClosedMonthOnSave)
{
    const qint64 line = addLine(kNap, "02", "001", "0001", 0.25);
    // Closing up to the end of March makes the earliest allowed day the first of April, while
    // kNap's month stays open.
    close({2024, 3, 31});
    auto s = screen();
    ASSERT_TRUE(s->View().Locate("EtlapAzon", line));

    // Loaded as stored: material mode with its ledger number, material and unit.
    QDate earliest;
    dialogs.push_back([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Adat módosítása");
        earliest = Child<widgets::EntryDateBox>(d, "dtpEtlap")->earliest();
        EXPECT_TRUE(Child<QRadioButton>(d, "rbAnyag")->isChecked());
        EXPECT_EQ(Child<QComboBox>(d, "dbcFokszam")->currentData().toString(), "001");
        EXPECT_EQ(Child<QComboBox>(d, "dbcAnyag")->currentText(), "Burgonya");
        EXPECT_EQ(Child<QLabel>(d, "lblMertegys")->text(), "kilogramm");
        EXPECT_EQ(Child<widgets::FlEdit>(d, "edtMennyiseg")->Value(), 0.25);
        Child<widgets::FlEdit>(d, "edtMennyiseg")->SetValue(0.5);
        // Meanwhile another workstation closes May.
        close({2024, 5, 31});
        Child<QPushButton>(d, "btnRogzit")->click();
        // The refused save leaves the dialog not accepted, and the stored quantity stays 0,25.
        EXPECT_NE(d->result(), int(QDialog::Accepted));
        return 0;
    });
    s->btnModosit->click();
    EXPECT_EQ(earliest, QDate(2024, 4, 1));
    EXPECT_EQ(texts(), QStringList{"Már lezárta ezt a hónapot!\rErre a hónapra étlapot nem módosíthat!"});
    EXPECT_EQ(lines(kNap), QStringList{"02/001/0001/0,25"});

    // In an open month the change is saved and the dialog closes.
    exec("DELETE FROM \"Raktar_1\\Napizaras.DB\" WHERE Datum = '2024-05-31'");
    ctx().LezartHoDat = QDate(2024, 3, 31);
    messages.clear();
    dialogs.push_back([&](QDialog* d) {
        QTest::mouseClick(Child<QRadioButton>(d, "rbRecept"), Qt::LeftButton);
        auto* dish = Child<QComboBox>(d, "dbcAnyag");
        dish->setCurrentIndex(dish->findData("0001"));
        Child<QDateEdit>(d, "dtpEtlap")->setDate(kNap.addDays(1));
        Child<widgets::FlEdit>(d, "edtMennyiseg")->SetValue(2);
        Child<QPushButton>(d, "btnRogzit")->click();
        // Returning the dialog's own result lets the screen see the accepted save.
        return d->result();
    });
    s->btnModosit->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(lines(kNap.addDays(1)), QStringList{"02/1000/0001/2"});
    // The change to another day, another item and another quantity is an update: the single row
    // left keeps the line's original key.
    EXPECT_EQ(scalar("SELECT EtlapAzon FROM \"Raktar_1\\Etlap.DB\"").toLongLong(), line);
}

TEST_F(EtlapTest, CopyingADayToADateOrAnotherStoreRoom)
{
    // A second store room is created and both rooms seeded, since SetUp seeds only room 1.
    makeDatabase(2);
    ctx().MaxRaktar = 2;
    seed(1);
    seed(2);
    const QDate target = kNap.addDays(7);
    const char* onmaga = "Hibás értékadás!\rNem másolható önmagára!";
    const char* lezart = "Már lezárta ezt a hónapot!\rErre a hónapra étlapot nem módosíthat!";
    struct Case {
        const char* name;
        int room;  // 0: the date copy; n: the store-room copy into n
        QDate to;
        int closedRoom;  // a store room whose months are closed up to the target
        const char* error;
        int targetLines;  // lines of the target day afterwards
    };
    // For the cancelled case the line count is never checked, because there is no target day.
    const Case cases[] = {
        {"to itself", 0, kNap, 0, onmaga, 2},
        {"cancelled", 0, shell::kNoDate, 0, onmaga, 0},
        {"to a date", 0, target, 0, "", 3},  // added to the line the target already holds
        {"into a closed month", 0, target, 1, lezart, 1},
        {"same store room, same date", 1, kNap, 0, onmaga, 2},
        {"other store room, same date", 2, kNap, 0, "", 2},
        {"other store room, closed there", 2, target, 2, lezart, 0},
        // Only the target store room's closings count.
        {"other store room, closed here", 2, target, 1, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty menus and no closings in both rooms, with the context's
        // closing cleared too, so no case inherits another's state.
        for (int room : {1, 2}) {
            exec(QStringLiteral("DELETE FROM %1").arg(R(room, "Etlap.DB")));
            exec(QStringLiteral("DELETE FROM %1").arg(R(room, "Napizaras.DB")));
        }
        ctx().LezartHoDat = QDate();
        addLine(kNap, "02", "1000", "0001", 1);
        addLine(kNap, "02", "001", "0001", 0.25);
        // Only the date copy to the target day gets the extra line on the target day that the "to
        // a date" count of 3 needs.
        if (c.room == 0 && c.to == target)
            addLine(target, "01", "1000", "0002", 1);
        if (c.closedRoom)
            close(target, c.closedRoom);
        auto s = screen();
        messages.clear();
        QString label;
        QString question;
        if (c.room) {
            // The store-room copy shows three dialogs in turn: the room chooser, the date prompt
            // and a yes/no question, whose answer 6 is "Igen".
            dialogs.push_back([&](QDialog* d) {
                auto* chooser = dynamic_cast<shell::TfrmRaktarKiv*>(d);
                EXPECT_NE(chooser, nullptr);
                chooser->comRaktar->setCurrentIndex(chooser->comRaktar->findData(c.room));
                chooser->BitBtn1->click();
                return int(QDialog::Accepted);
            });
            answerDate(c.to, &label);
            answers = {6};  // "Igen"
            s->btnRaktMasol->click();
            ASSERT_FALSE(messages.empty());
            question = messages.front().text;
            // The question is taken off the front of the messages, so only the result message is
            // left for the common checks.
            messages.erase(messages.begin());
        } else {
            answerDate(c.to, &label);
            s->btnMasol->click();
        }
        EXPECT_EQ(label, "Cél dátum:");
        if (c.room) {
            // The question names the room and the target day formatted as "yyyy. MM. dd."; the
            // text is compared exactly, letter by letter.
            EXPECT_EQ(question, QStringLiteral("Valóban másolja az étlapot a\rRaktár %1\rraktárba a %2dáumra?")
                                    .arg(c.room)
                                    .arg(c.to.toString("yyyy. MM. dd.")));
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, *c.error ? QString::fromUtf8(c.error) : QStringLiteral("Az étlap másolása megtörtént."));
        // The date copy writes into room 1; the store-room copy writes into the chosen room.
        const int room = c.room ? c.room : 1;
        if (c.to != shell::kNoDate) {
            EXPECT_EQ(lines(c.to, room).size(), c.targetLines);
        }
        if (!*c.error) {
            // A successful copy keeps the material's ledger number and its quantity 0,25 as
            // stored.
            EXPECT_TRUE(lines(c.to, room).contains("02/001/0001/0,25"));
        }
        EXPECT_EQ(lines(kNap, 1).size(), 2);  // the source stays
    }

    // "Nem" to the question copies nothing.
    exec("DELETE FROM \"Raktar_2\\Etlap.DB\"");
    auto s = screen();
    // The handler takes the chooser's second entry, and room 2's table is the one checked empty
    // afterwards.
    dialogs.push_back([](QDialog* d) {
        auto* chooser = dynamic_cast<shell::TfrmRaktarKiv*>(d);
        chooser->comRaktar->setCurrentIndex(1);
        chooser->BitBtn1->click();
        return int(QDialog::Accepted);
    });
    answerDate(target);
    // Answer 7 is "Nem": the only message is the question itself, and no line reaches room 2.
    answers = {7};
    messages.clear();
    s->btnRaktMasol->click();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(lines(target, 2).size(), 0);
}

TEST_F(EtlapTest, MenuPrintOfADayAndOfEveryDay)
{
    addLine(kNap, "02", "1000", "0001", 1);
    addLine(kNap, "02", "001", "0001", 0.125);
    addLine(kNap.addDays(1), "01", "1000", "0002", 2);
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all" : "day");
        auto s = screen();
        // Day mode prints kNap's two lines; all mode adds the next day's line and a date column.
        s->chkDatum->setChecked(all);
        report::PageModel pages;
        dialogs.push_back([&](QDialog* d) {
            // The preview is not shown; the handler only keeps its page model, and every other
            // dialog is dismissed with 0.
            if (auto* p = dynamic_cast<widgets::PreviewWindow*>(d))
                pages = p->model();
            return 0;
        });
        s->btnPrint->click();
        ASSERT_EQ(pages.pageCount(), 1);
        const QStringList t = pages.texts(0);
        EXPECT_TRUE(t.contains("Étlap"));
        EXPECT_TRUE(t.contains(all ? "összes dátum" : "2024. 05. 06."));
        EXPECT_EQ(t.contains("Dátum"), all);
        EXPECT_EQ(t.contains("2024. 05. 07."), all);
        EXPECT_TRUE(t.contains("Gulyásleves"));
        EXPECT_TRUE(t.contains("0,12"));  // 0.125 with two decimals, half to even
        EXPECT_TRUE(t.contains("Adag"));
        // The report expression prints the number of lines: 2 for the day and 3 for every day.
        EXPECT_EQ(pages.findSource(0, "QRExpr1")->text, all ? "3" : "2");
        EXPECT_NE(pages.findText(0, "Tulajdonos: [ Napsugár Óvoda és Bölcsőde Központi Konyhája ] - 6720 Szeged, Kossuth Lajos sugárút 112."), nullptr);
        // Setting the environment variable writes the every-day page to that path as a PDF.
        if (all && qEnvironmentVariableIsSet("GABROLIX_KEEP_PDF"))  // for looking at it by eye
            report::WritePdf(pages, qEnvironmentVariable("GABROLIX_KEEP_PDF"));
    }
}
