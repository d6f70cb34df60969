// Raw materials: the shipped food groups, the number proposal and the checks of the
// dialog, nutrients per 100 g, the allergen lists, the price-preserving modify, the
// delete refusals, the recipe flag, the search and the list.
#include "MasterFixture.h"

#include "base/CodePage.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "db/Install.h"
#include "master/forms/AnyagForms.h"
#include "master/forms/AnyagReport.h"
#include "master/forms/Screens.h"
#include "widgets/ReportPreview.h"
#include "report/Render.h"
#include "shell/MainWindow.h"
#include "widgets/Modal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace gabrolix;
using namespace gabrolix::master;
using gabrolix::shell::frmSetup;

namespace {

// Fixture that seeds the Raktar_1 reference tables each material test needs. It seeds ledger
// numbers 001 and 002, groups 01, 07 and 10, units DB and KG, loss codes 01 and 02, two VAT rows
// of group 05 and allergens 01, 03 and 07. It also has helpers that drive the material dialog by
// widget object name.
class AnyagTest : public MasterTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, because it prepares the database that the inserts below write
        // into.
        MasterTest::SetUp();
        exec("INSERT INTO \"Raktar_1\\Fokszam.DB\" VALUES ('001', 'Zöldség'), ('002', 'Szárazáru')");
        exec("INSERT INTO \"Raktar_1\\Anyagcsoport.DB\" VALUES ('01', 'Hús'), ('07', 'Zöldség'), ('10', 'Gabona')");
        exec("INSERT INTO \"Raktar_1\\Mertegys.DB\" VALUES ('DB', 'darab'), ('KG', 'kilogramm')");
        exec("INSERT INTO \"Raktar_1\\Veszteseg.db\" (Vkod, ElelmiAnyag) VALUES ('01', 'Burgonya'), ('02', 'Hús')");
        // Both VAT rows belong to group 05. The dialog test expects the combo to pick row 02, the
        // first of that group, while the material itself stores the group 05.
        exec("INSERT INTO \"Raktar_1\\Afa.DB\" VALUES ('02', '05', '2020-01-01', 5), ('03', '05', '2021-01-01', 18)");
        // pick() matches list items by the first two characters of their text, so these two-digit
        // codes must lead each item's text.
        exec("INSERT INTO \"Raktar_1\\Allergen.DB\" VALUES ('01', 'Glutén', 'gluten.bmp'), ('03', 'Tojás', 'tojas.bmp'), "
             "('07', 'Tej', 'tej.bmp')");
        // Clears the recipe flag so that only opening a used material in Modify can set it.
        frmSetup->SetTapValt(false);
    }

    // A material row; nutrients as stored (per unit).
    void addAnyag(const QString& fok, const QString& nyilv, const QString& name, double szorzo = 1, double ar = 0,
                  double feherje = 0, double energia = 0)
    {
        // The fixed values are group 10, unit KG, VAT group 01, stock 5 worth 50, Kerekites 2,
        // limits 0 and 0, and loss code 01. The Modify test relies on the stock 5 and 50 staying
        // untouched. Nutrients are stored per unit, that is per MenySzorzo times 100 g, which the
        // dialog divides back for display.
        exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Csoport, Mertekegyseg, MenySzorzo, "
             "AfaCsoport, NyilvAr, KeszletMennyiseg, KeszletErtek, Kerekites, KeszletMin, KeszletMax, Energia, Feherje, "
             "Vkod) VALUES (:f, :n, :m, '10', 'KG', :s, '01', :a, 5, 50, 2, 0, 0, :e, :p, '01')",
             {{":f", fok}, {":n", nyilv}, {":m", name}, {":s", szorzo}, {":a", ar}, {":e", energia}, {":p", feherje}});
    }
    // Columns are positional: allergen code, ledger number, then number. The table name is spliced
    // in, so it must be one of the two allergen link tables.
    void link(const char* table, const QString& azon, const QString& fok, const QString& nyilv)
    {
        exec(QString("INSERT INTO \"Raktar_1\\%1\" VALUES (:a, :f, :n)").arg(table), {{":a", azon}, {":f", fok}, {":n", nyilv}});
    }
    QStringList links(const char* table, const QString& fok, const QString& nyilv)
    {
        // Sorted by code so the comparisons do not depend on insertion order. An empty list means
        // the material has no links in that table.
        db::Query q(database(), QString("SELECT AzonAl FROM \"Raktar_1\\%1\" WHERE Fokszam = :f AND NyilvSzam = :n "
                                        "ORDER BY AzonAl").arg(table));
        q.SetParam(":f", fok);
        q.SetParam(":n", nyilv);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.Fields(0).AsString();
        return out;
    }
    QVariant field(const QString& f, const QString& fok, const QString& nyilv)
    {
        // The column name is spliced in quotes. With no matching row the result is a null
        // QVariant, which the delete test uses to detect that a row is gone.
        return scalar(QString("SELECT \"%1\" FROM \"Raktar_1\\Anyag.DB\" WHERE FokonyviSzam = :f AND NyilvSzam = :n").arg(f),
                      {{":f", fok}, {":n", nyilv}});
    }

    static void type(QDialog* d, const char* edit, const QString& text)
    {
        // Cleared first so the new text replaces the edit's current value instead of being
        // appended to it.
        auto* e = Child<QLineEdit>(d, edit);
        e->clear();
        // Typed as keys where the test's keyboard has them (the energy edits convert on typing).
        bool ascii = true;
        // Only pure ASCII goes through key clicks. Text such as "Búzaliszt" is set directly and
        // triggers no key handlers, so the kJ/kcal tests type digits only.
        for (QChar ch : text)
            ascii = ascii && ch.unicode() < 128;
        if (ascii)
            QTest::keyClicks(e, text);
        else
            e->setText(text);
    }
    static QString text(QDialog* d, const char* edit) { return Child<QLineEdit>(d, edit)->text(); }
    static void choose(QDialog* d, const char* combo, const QString& key)
    {
        auto* c = Child<QComboBox>(d, combo);
        // findData gives -1 for an unknown key, and that index leaves the combo with no selection.
        c->setCurrentIndex(c->findData(key));
    }
    static QString chosen(QDialog* d, const char* combo) { return Child<QComboBox>(d, combo)->currentData().toString(); }
    // Only adds selections and never clears any. Callers that need a list without an earlier
    // choice must deselect explicitly, as the switch test does with item 0.
    static void pick(QDialog* d, const QStringList& codes)
    {
        auto* list = Child<QListWidget>(d, "lbxAllergen");
        for (int i = 0; i < list->count(); ++i)
            if (codes.contains(list->item(i)->text().left(2)))
                list->item(i)->setSelected(true);
    }
    static QStringList picked(QDialog* d)
    {
        // static_cast with no check: valid only while the shown dialog is the material dialog.
        return static_cast<TfrmUjAnyag*>(d)->selectedAllergens();
    }
    // Clicking Rögzít does not close the new-material dialog: handlers keep reading its widgets
    // after save().
    static void save(QDialog* d) { Child<QPushButton>(d, "btnRogzit")->click(); }
    static bool select(TfrmTallozasAnyag& b, const QString& fok, const QString& nyilv)
    {
        // The comma expression calls showCurrent only when Locate succeeds, and the result is then
        // true. A failed Locate leaves the grid untouched and returns false.
        return b.Torzs().Locate(QStringList{"FokonyviSzam", "NyilvSzam"}, {fok, nyilv}) && (b.dsoTorzs->showCurrent(), true);
    }
};

}  // namespace

TEST_F(AnyagTest, NewStoreRoomsHoldTheShippedFoodGroupsAndDishKinds)
{
    // A full install into the test's temp directory with its own configuration file, so the
    // shipped tables come from the installer rather than from the fixture.
    db::InstallOptions o{tmp.filePath("telepitett"), "rendszergazda", "jelszo", 2, tmp.filePath("engine2.cfg")};
    db::CreateInstalledDatabase(o);
    db::Database db(o.dir);
    // Three store rooms, and each must carry the same 11 groups and 55 dish kinds and pass the
    // structure check.
    for (int room : {1, 7, 20}) {
        SCOPED_TRACE(room);
        const auto count = [&](const char* t) {
            return db.scalar(QString("SELECT COUNT(*) FROM \"Raktar_%1\\%2\"").arg(room).arg(t)).toInt();
        };
        EXPECT_EQ(count("Anyagcsoport.DB"), 11);
        EXPECT_EQ(count("Etelfeleseg.DB"), 55);
        EXPECT_EQ(db.scalar(QString("SELECT Megnevezes FROM \"Raktar_%1\\Anyagcsoport.DB\" WHERE Kod = '99'").arg(room)).toString(),
                  "Egyéb (besorolatlan)");
        EXPECT_EQ(db.scalar(QString("SELECT Etelfeleseg FROM \"Raktar_%1\\Etelfeleseg.DB\" WHERE ValtAzon = '409'").arg(room))
                      .toString(),
                  "Egyéb gabonaköret (bulgur, köles, hajdina, kuszkusz)");
        // An empty list means checkStructure found nothing to report for that room.
        EXPECT_EQ(db.checkStructure(room), QStringList());
    }
    // Where the reference files are at hand, every row is theirs.
    for (auto [file, table] : {std::pair{"anyagcsoport.csv", "Anyagcsoport.DB"}, {"etelfeleseg.csv", "Etelfeleseg.DB"}}) {
        // The reference files sit at an absolute path. When one cannot be opened, that comparison
        // is skipped rather than failed.
        QFile csv(QString("/work/shared/data/") + file);
        if (!csv.open(QIODevice::ReadOnly))
            continue;
        QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
        // Drops the CSV header. Each stored row becomes its first two columns joined by ';' in
        // first-column order, so a file must be sorted the same way to match.
        lines.removeFirst();
        db::Query q(db, QString("SELECT * FROM \"Raktar_1\\%1\" ORDER BY 1").arg(table));
        q.Open();
        QStringList stored;
        for (; !q.Eof(); q.Next())
            stored << q.Fields(0).AsString() + ';' + q.Fields(1).AsString();
        EXPECT_EQ(stored, lines) << file;
    }
    // The age groups with every norm blank, and a norm column pair per shipped food group.
    QFile csv(QString("/work/shared/data/taprendelet.csv"));
    if (csv.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
        // rowid order keeps the installer's insertion order. Unlike the loop above, the header
        // line is compared too, built from the field names.
        db::Query q(db, "SELECT * FROM \"Raktar_1\\TapRendelet.DB\" ORDER BY rowid");
        q.Open();
        QStringList stored, header;
        for (int f = 0; f < q.FieldCount(); ++f)
            header << q.FieldDefAt(f).name;
        stored << header.join(';');
        for (; !q.Eof(); q.Next()) {
            QStringList cells;
            for (int f = 0; f < q.FieldCount(); ++f)
                cells << q.Fields(f).AsString();
            stored << cells.join(';');
        }
        EXPECT_EQ(stored, lines);
    }
    // Room 20 is checked only by count: five age-group rows.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM \"Raktar_20\\TapRendelet.DB\"").toInt(), 5);
}

TEST_F(AnyagTest, ProposalLimitsConversionsAndMultiplier)
{
    struct Proposal {
        std::vector<std::pair<const char*, const char*>> materials;
        const char* proposed;
    };
    // Empty table gives 0001. 9998 gives 9999. 9999 gives an empty proposal, as no four-digit
    // number is left. The last case takes the largest number over all ledger numbers: 0042 under
    // 002 gives 0043, ignoring 0005 and the later-inserted 0007.
    const Proposal proposals[] = {
        {{}, "0001"},
        {{{"001", "9998"}}, "9999"},
        {{{"001", "9999"}}, ""},
        // The largest number over every ledger number.
        {{{"001", "0005"}, {"002", "0042"}, {"002", "0007"}}, "0043"},
    };
    for (const Proposal& p : proposals) {
        // Each case starts from an empty material table so earlier rows cannot raise the proposal.
        empty("Anyag.DB");
        for (auto [f, n] : p.materials)
            addAnyag(f, n, "Anyag");
        EXPECT_EQ(ProposeNyilvSzam(database(), 1), p.proposed);
    }

    struct Limits {
        double min, max;
        bool valid;
    };
    // Both at 0 means no limits. Otherwise the maximum must be strictly above the minimum: 5 and 5
    // is refused, 0 and 5 passes, 2.5 and 7 passes, 7 and 2.5 fails.
    for (const Limits& l : {Limits{0, 0, true}, {5, 5, false}, {0, 5, true}, {5, 0, false}, {2.5, 7, true}, {7, 2.5, false}})
        EXPECT_EQ(StockLimitsValid(l.min, l.max), l.valid) << l.min << " " << l.max;

    // 1000 kJ gives 239 kcal and 100 kcal gives 419 kJ, both far from a half, so any rounding rule
    // agrees on them.
    EXPECT_EQ(KjToKcal(1000), 239);
    EXPECT_EQ(KcalToKj(100), 419);
    EXPECT_EQ(ShownKcal(1000), 239);
    EXPECT_EQ(KjToKcal(0), 0);
    // Exact halves go to the even neighbour: 50 kcal is 209.5 kJ, 150 kcal is 628.5 kJ, 500 kJ shows 119.5 kcal.
    struct Conversion {
        // A plain function pointer lets KcalToKj and ShownKcal share one table, so each must be a
        // free double(double) function.
        double (*convert)(double);
        double from, to;
    };
    // 209.5 goes up to 210 but 628.5 goes down to 628, so round-half-up would fail one of them.
    // 350 and 250 kcal land on 1466.5 and 1047.5 by the same factor, and go to 1466 and 1048.
    for (const Conversion& c : {Conversion{KcalToKj, 50, 210}, {KcalToKj, 150, 628}, {KcalToKj, 350, 1466},
                                {KcalToKj, 250, 1048}, {ShownKcal, 500, 120}, {ShownKcal, 1500, 358}})
        EXPECT_EQ(c.convert(c.from), c.to) << c.from;

    // PerUnit multiplies by the multiplier and Per100g divides by it: 2.5 × 10 = 25 and 25 ÷ 10 =
    // 2.5.
    EXPECT_DOUBLE_EQ(PerUnit(2.5, 10), 25);
    EXPECT_DOUBLE_EQ(Per100g(25, 10), 2.5);
    EXPECT_DOUBLE_EQ(PerUnit(0.1, 3), 0.3);  // no binary dust in the stored value
    // A multiplier another program left at 0 divides nothing by zero.
    EXPECT_DOUBLE_EQ(Per100g(25, 0), 25);
}

TEST_F(AnyagTest, MaterialWithTwoAllergensIsCreatedThroughTheDialogAndListed)
{
    // Written before the browse is built, so the new-material dialog opens with these defaults.
    // DefaultAfa names the VAT group 05, not a VAT row.
    ctx().IniFile->WriteString("DefaultValues", "DefaultFokszam", "001");
    ctx().IniFile->WriteString("DefaultValues", "DefaultCsoport", "07");
    ctx().IniFile->WriteString("DefaultValues", "DefaultMertegys", "KG");
    ctx().IniFile->WriteString("DefaultValues", "DefaultVeszteseg", "01");
    ctx().IniFile->WriteString("DefaultValues", "DefaultAfa", "05");
    setDisplay(true, true);
    TfrmTallozasAnyag browse(ctx());
    // Cleared after construction so only the save's confirmation remains in messages.
    messages.clear();
    QStringList after;  // the dialog after the save
    // Each queued handler runs when a dialog is shown modally, and its return value becomes the
    // dialog's result.
    dialogs.push_back([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Új adat felvitele");
        EXPECT_EQ(text(d, "edtNyilvSzam"), "0001");
        EXPECT_EQ(chosen(d, "dbcFokszam"), "001");
        EXPECT_EQ(chosen(d, "dbcAnyagCsoport"), "07");
        EXPECT_EQ(chosen(d, "dbcAfa"), "02");  // the first VAT row of group 05
        // The rounding combo opens at index 2, the same value addAnyag stores and the saved row
        // keeps.
        EXPECT_EQ(Child<QComboBox>(d, "comKerekites")->currentIndex(), 2);
        // The multiplier shows with three decimals and a decimal comma.
        EXPECT_EQ(text(d, "edtSzorzo"), "1,000");

        choose(d, "dbcFokszam", "002");
        // Typed as 12 and stored as 0012: the number is padded to four digits on save.
        type(d, "edtNyilvSzam", "12");
        choose(d, "dbcAnyagCsoport", "10");
        type(d, "edtMegnevezes", "Búzaliszt");
        choose(d, "dbcVkod", "02");
        type(d, "edtSzorzo", "10");
        type(d, "edtNyar", "349,9");
        // Each energy edit converts into the other as keys are typed: 1000 kJ fills 239 kcal, then
        // 100 kcal fills 419 kJ.
        type(d, "edtEnergiaKJ", "1000");
        EXPECT_EQ(text(d, "edtEnergiaCal"), "239");
        type(d, "edtEnergiaCal", "100");
        EXPECT_EQ(text(d, "edtEnergiaKJ"), "419");
        // "1e3" is not read as a number in any prefix, so the kJ edit is emptied rather than
        // filled from its leading 1.
        type(d, "edtEnergiaCal", "1e3");  // no number: no energy of its "1"
        EXPECT_EQ(text(d, "edtEnergiaKJ"), "");
        // The final energy is 100 kcal, that is 419 kJ per 100 g. Stored per unit with multiplier
        // 10, it becomes 4190.
        type(d, "edtEnergiaCal", "100");
        // 2,5 per 100 g times 10 is stored as 25 protein, and salt 0,125 becomes 1,25.
        type(d, "edtFeherje", "2,5");
        type(d, "edtSo", "0,125");
        // The checked box is stored as Hso = 1.
        Child<QCheckBox>(d, "chkSo")->setChecked(true);
        // 01 and 03 go into the contains list. After the switch the list shows the may-contain
        // list, empty for a new material, and 07 goes there.
        pick(d, {"01", "03"});
        // The may-contain list of a new material: kept with it until the save.
        Child<QCheckBox>(d, "chkTartalmazhat")->click();
        EXPECT_EQ(picked(d), QStringList());
        pick(d, {"07"});
        save(d);
        // Read after the save while the dialog is still open, to capture how it resets itself for
        // the next material.
        after << text(d, "edtNyilvSzam") << text(d, "edtMegnevezes") << chosen(d, "dbcFokszam") << chosen(d, "dbcVkod")
              << chosen(d, "dbcAnyagCsoport") << text(d, "edtSzorzo") << picked(d).join(',');
        return 0;  // Mégse
    });
    // The click runs the queued handler inside the dialog's modal loop, so by the next line the
    // save has happened and the dialog is closed.
    browse.btnFelvitel->click();
    // After the save the number moves on to 0013, one past 0012. Ledger number, group and
    // multiplier return to their defaults, the loss code 02 stays, and the allergen list is
    // cleared.
    EXPECT_EQ(texts(), QStringList{"Az új adat bekerült az adatbázisba"});
    // Ready for the next one: a new number, the defaults, the loss code kept.
    EXPECT_EQ(after, QStringList({"0013", "", "001", "02", "07", "1,000", ""}));

    EXPECT_EQ(field("Megnevezes", "002", "0012").toString(), "Búzaliszt");
    EXPECT_DOUBLE_EQ(field("Feherje", "002", "0012").toDouble(), 25);
    EXPECT_DOUBLE_EQ(field("So", "002", "0012").toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(field("Energia", "002", "0012").toDouble(), 4190);
    EXPECT_DOUBLE_EQ(field("MenySzorzo", "002", "0012").toDouble(), 10);
    EXPECT_DOUBLE_EQ(field("NyilvAr", "002", "0012").toDouble(), 349.9);
    EXPECT_EQ(field("Csoport", "002", "0012").toString(), "10");
    EXPECT_EQ(field("Vkod", "002", "0012").toString(), "02");
    // The material keeps the VAT group 05, not the row 02 shown in the combo.
    EXPECT_EQ(field("AfaCsoport", "002", "0012").toString(), "05");
    EXPECT_EQ(field("Kerekites", "002", "0012").toInt(), 2);
    EXPECT_EQ(field("Hso", "002", "0012").toInt(), 1);
    // A new material starts with no stock.
    EXPECT_EQ(field("KeszletMennyiseg", "002", "0012").toDouble(), 0);
    EXPECT_EQ(links("AllergenAny.DB", "002", "0012"), QStringList({"01", "03"}));
    EXPECT_EQ(links("AllergenAnyT.DB", "002", "0012"), QStringList{"07"});

    // In the browse at once, and in the export.
    ASSERT_EQ(browse.dsoTorzs->rowCount(), 1);
    // Column 2 is the name. Column 15 shows protein per unit of measure, so 25 here against 2,5 in
    // the dialog.
    EXPECT_EQ(browse.dsoTorzs->displayText(0, 2), "Búzaliszt");
    EXPECT_EQ(browse.dsoTorzs->displayText(0, 15), "25");  // protein per unit of measure
    // Name search, entry 2, matches a lowercase prefix against "Búzaliszt".
    EXPECT_TRUE(browse.Search(2, "búza"));
    const QString file = tmp.filePath("Anyag.csv");
    // The hook replaces the file dialog. It checks the suggested name and returns a temp path.
    widgets::SetFileHook([&](const widgets::FileRequest& r) {
        EXPECT_EQ(r.fileName, "Anyag.csv");
        return file;
    });
    browse.btnExport->click();
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The export is CP1250 with CRLF line ends, quoted fields and ';' separators: one header line
    // and one line per material.
    const QStringList lines = FromCp1250(csv.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("\"FokonyviSzam\";\"NyilvSzam\";\"Megnevezes\";\"Csoport\";\"Mertekegyseg\";\"MenySzorzo\""));
    EXPECT_TRUE(lines[1].startsWith("\"002\";\"0012\";\"Búzaliszt\";\"10\";\"KG\";\"10\";\"05\"")) << lines[1].toStdString();
}

TEST_F(AnyagTest, DialogRefusesWrongInputAndWritesNothing)
{
    // Existing 0001 under 001 makes the "number taken" case collide. The dialog's own proposal
    // 0002 is free, so the other cases can insert.
    addAnyag("001", "0001", "Burgonya");
    // Every refusal of a number names what the field takes.
    const char* kSzorzo = "Hibás a bevitt adat!\rA szám 0,001 és 1\u00A0000 közötti lehet, legfeljebb 3 tizedesjeggyel.";
    struct Case {
        const char* what;
        std::function<void(QDialog*)> input;
        const char* message;
        const char* focus;
    };
    // Expected for equal limits and for a maximum under the minimum, with focus sent to the
    // maximum edit.
    const char* limits = "Hibás értékadás!\rA Készlet maximumnak nagyobbnak kell lennie\ra minimumnál!";
    // The returned lambda copies both string-literal pointers, which stay valid for the whole
    // test.
    const auto minMax = [](const char* mn, const char* mx) {
        return [=](QDialog* d) {
            type(d, "edtKeszletMin", mn);
            type(d, "edtKeszletMax", mx);
        };
    };
    // An empty message means the save must succeed and add one row. Otherwise it must show exactly
    // that text captioned HIBA!, add no row and leave focus on the named widget.
    const Case cases[] = {
        {"min 0 max 0", minMax("0", "0"), "", ""},
        {"min 5 max 5", minMax("5", "5"), limits, "edtKeszletMax"},
        {"min 0 max 5", minMax("0", "5"), "", ""},
        {"min 5 max 0", minMax("5", "0"), limits, "edtKeszletMax"},
        {"short name", [](QDialog* d) { type(d, "edtMegnevezes", "X"); },
         "Hibás értékadás!\rA megnevezést kötelező megadni!", "edtMegnevezes"},
        {"number not a number", [](QDialog* d) { type(d, "edtNyilvSzam", "12a"); },
         "Hibás értékadás!\rA Nyilvántartási szám értéke 0..10000 között lehet!", "edtNyilvSzam"},
        {"number empty", [](QDialog* d) { type(d, "edtNyilvSzam", ""); },
         "Hibás értékadás!\rA Nyilvántartási szám értéke 0..10000 között lehet!", "edtNyilvSzam"},
        {"number taken", [](QDialog* d) { type(d, "edtNyilvSzam", "1"); },
         "A nyilvántartási szám már létezik ezen\ra főkönyvi számon. Kérem adjon meg másat!", "edtNyilvSzam"},
        {"same number, other ledger number", [](QDialog* d) {
             // The number is typed before the ledger number changes, so the duplicate check has to
             // use the ledger number current at save time.
             type(d, "edtNyilvSzam", "1");
             choose(d, "dbcFokszam", "002");
         }, "", ""},
        {"multiplier out of range", [](QDialog* d) { type(d, "edtSzorzo", "0"); }, kSzorzo, "edtSzorzo"},
        // Left empty it is 0 too: no material of zero weight.
        {"multiplier empty", [](QDialog* d) { type(d, "edtSzorzo", ""); }, kSzorzo, "edtSzorzo"},
        {"limits empty", minMax("", ""), "", ""},
        {"nutrient not a number", [](QDialog* d) { Child<QLineEdit>(d, "edtFeherje")->setText("1,2,3"); },
         "Hibás a bevitt adat!\r„1,2,3” nem szám. Számjegyekkel írja, tizedesvesszővel; az ezreseket szóköz "
         "választhatja el (például 1\u00A0234,5).",
         "edtFeherje"},
        {"nutrient over the limit", [](QDialog* d) { type(d, "edtKalcium", "100001"); },
         "Hibás a bevitt adat!\rA szám 0 és 100\u00A0000 közötti lehet, legfeljebb 3 tizedesjeggyel.",
         "edtKalcium"},
        // What the field cannot hold stays as typed and is refused, never cut.
        {"name of 51 letters", [](QDialog* d) { type(d, "edtMegnevezes", QString(51, u'a')); },
         "Hibás a bevitt adat!\rA mezőbe legfeljebb 50 karakter írható.",
         "edtMegnevezes"},
        {"number of five digits", [](QDialog* d) { type(d, "edtNyilvSzam", "10001"); },
         "Hibás a bevitt adat!\rA mezőbe legfeljebb 4 karakter írható.",
         "edtNyilvSzam"},
        {"no ledger number", [](QDialog* d) { Child<QComboBox>(d, "dbcFokszam")->setCurrentIndex(-1); },
         "Hibás értékadás!\rA főkönyvi számot kötelező megadni!", "dbcFokszam"},
    };
    // A fresh browse per case, and the row count taken before the dialog opens.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmTallozasAnyag browse(ctx());
        const int before = rows("Anyag.DB");
        messages.clear();
        QString focus;
        dialogs.push_back([&](QDialog* d) {
            // A valid name is typed first so that each case is refused, if at all, only for its
            // own field.
            type(d, "edtMegnevezes", "Sárgarépa");
            c.input(d);
            save(d);
            // Focus is read after the refusal while the dialog is still shown. No focus widget
            // gives an empty name.
            focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            return 0;
        });
        browse.btnFelvitel->click();
        // An empty literal marks the cases that must save.
        if (*c.message) {
            EXPECT_EQ(texts(), QStringList{c.message});
            EXPECT_EQ(messages[0].caption, "HIBA!");
            EXPECT_EQ(rows("Anyag.DB"), before);
            EXPECT_EQ(focus, c.focus);
        } else {
            EXPECT_EQ(rows("Anyag.DB"), before + 1);
        }
    }
}

TEST_F(AnyagTest, ModifyKeepsTheRegisteredPriceUnlessItIsTyped)
{
    // Four decimals from the ledger; the edit shows one.
    addAnyag("001", "0001", "Liszt", 10, 123.4567, 25, 1000);
    struct Case {
        const char* what;
        std::function<void(QDialog*)> edit;
        double price;
    };
    // The untouched price keeps all four stored decimals. A typed price is stored as typed,
    // whether written as 200 or 200,0.
    const Case cases[] = {
        {"rename only", [](QDialog* d) { type(d, "edtMegnevezes", "Finomliszt"); }, 123.4567},
        {"price typed", [](QDialog* d) { type(d, "edtNyar", "200"); }, 200},
        {"price typed as shown", [](QDialog* d) { type(d, "edtNyar", "200,0"); }, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmTallozasAnyag browse(ctx());
        // Modify acts on the browse's current row, so the row must be located first.
        ASSERT_TRUE(select(browse, "001", "0001"));
        QStringList shown;
        dialogs.push_back([&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Adat módosítása");
            // The key fields are disabled in Modify, so a material's ledger number and number
            // cannot change there.
            EXPECT_FALSE(Child<QComboBox>(d, "dbcFokszam")->isEnabled());
            EXPECT_FALSE(Child<QLineEdit>(d, "edtNyilvSzam")->isEnabled());
            shown << text(d, "edtFeherje") << text(d, "edtEnergiaKJ") << text(d, "edtEnergiaCal") << text(d, "edtSzorzo");
            c.edit(d);
            save(d);
            return d->result();
        });
        browse.btnModosit->click();
        // Per 100 g again: 25 per unit of 10 x 100 g is 2.5; 1000 kJ per unit is 100 kJ, 24 kcal.
        EXPECT_EQ(shown, QStringList({"2,50", "100", "24", "10,000"}));
        // Protein and energy stay at their per-unit values 25 and 1000, because the shown 2,50 and
        // 100 divided back give the same numbers.
        EXPECT_DOUBLE_EQ(field("NyilvAr", "001", "0001").toDouble(), c.price);
        EXPECT_DOUBLE_EQ(field("Feherje", "001", "0001").toDouble(), 25);
        EXPECT_DOUBLE_EQ(field("Energia", "001", "0001").toDouble(), 1000);
        // The stock figures belong to the ledger.
        EXPECT_DOUBLE_EQ(field("KeszletMennyiseg", "001", "0001").toDouble(), 5);
        EXPECT_DOUBLE_EQ(field("KeszletErtek", "001", "0001").toDouble(), 50);
    }
    // A stored energy of 1000 with multiplier 1 reopens as 1000 kJ and 239 kcal.
    addAnyag("001", "0002", "Cukor", 1, 0, 0, 1000);
    // A new browse so the freshly inserted row can be located.
    TfrmTallozasAnyag browse(ctx());
    ASSERT_TRUE(select(browse, "001", "0002"));
    QString kj, kcal;
    dialogs.push_back([&](QDialog* d) {
        kj = text(d, "edtEnergiaKJ");
        kcal = text(d, "edtEnergiaCal");
        return 0;
    });
    browse.btnModosit->click();
    // 1000 kJ per unit with multiplier 1 is 1000 kJ per 100 g, and the kcal edit shows
    // ShownKcal(1000) = 239.
    EXPECT_EQ(kj, "1000");
    EXPECT_EQ(kcal, "239");
}

// Nutrients are shown per 100 g rounded to the edits' decimals: a value written by
// another program (1000 kJ per unit of 3 x 100 g shows as 333) must survive a rename.
TEST_F(AnyagTest, ModifyKeepsUntouchedNutrientsAtTheirStoredPrecision)
{
    // Stored per unit with multiplier 3: energy 1000 shows as 333 and protein 10 as 3,33. A rename
    // must keep 1000, not 333 × 3 = 999. Doubling the multiplier to 6 gives 2000 and 20, where the
    // shown 333 × 6 would give only 1998. 300 kJ typed gives 300 × 3 = 900. 100 kcal typed becomes
    // 419 kJ, times 3 = 1257.
    struct Case {
        const char* what;
        std::function<void(QDialog*)> edit;
        double energia, feherje;
    };
    const Case cases[] = {
        {"rename only", [](QDialog* d) { type(d, "edtMegnevezes", "Finomliszt"); }, 1000, 10},
        {"multiplier doubled", [](QDialog* d) { type(d, "edtSzorzo", "6"); }, 2000, 20},
        {"energy typed", [](QDialog* d) { type(d, "edtEnergiaKJ", "300"); }, 900, 10},
        {"kcal typed", [](QDialog* d) { type(d, "edtEnergiaCal", "100"); }, 1257, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case re-creates the row so that earlier saves do not carry over.
        empty("Anyag.DB");
        addAnyag("001", "0001", "Liszt", 3, 0, 10, 1000);
        TfrmTallozasAnyag browse(ctx());
        ASSERT_TRUE(select(browse, "001", "0001"));
        dialogs.push_back([&](QDialog* d) {
            c.edit(d);
            save(d);
            return d->result();
        });
        browse.btnModosit->click();
        // A 1e-9 tolerance: exact up to floating-point noise, so 999 or 1998 would fail.
        EXPECT_NEAR(field("Energia", "001", "0001").toDouble(), c.energia, 1e-9);
        EXPECT_NEAR(field("Feherje", "001", "0001").toDouble(), c.feherje, 1e-9);
    }
}

TEST_F(AnyagTest, TartalmazhatSwitchStoresTheListItLeaves)
{
    addAnyag("001", "0001", "Tojásos tészta");
    // The material starts with allergen 01 in its contains list.
    link("AllergenAny.DB", "01", "001", "0001");
    TfrmTallozasAnyag browse(ctx());
    ASSERT_TRUE(select(browse, "001", "0001"));

    // Modify: the switch stores the contains list as shown; Mégse keeps it.
    QStringList shownAtStart, mayContain;
    QColor background;
    // 03 is added to the shown contains list. The switch must write 01 and 03 to the table at
    // once, then show the empty may-contain list on a marked background. 07 picked after that is
    // dropped by Mégse.
    dialogs.push_back([&](QDialog* d) {
        shownAtStart = picked(d);
        pick(d, {"03"});
        Child<QCheckBox>(d, "chkTartalmazhat")->click();
        EXPECT_EQ(links("AllergenAny.DB", "001", "0001"), QStringList({"01", "03"}));
        mayContain = picked(d);
        background = Child<QListWidget>(d, "lbxAllergen")->palette().color(QPalette::Base);
        pick(d, {"07"});
        return 0;
    });
    browse.btnModosit->click();
    EXPECT_EQ(shownAtStart, QStringList{"01"});
    EXPECT_EQ(mayContain, QStringList());
    // The list's base colour changes while it shows the may-contain list.
    EXPECT_EQ(background, QColor(255, 204, 204));
    EXPECT_EQ(links("AllergenAny.DB", "001", "0001"), QStringList({"01", "03"}));
    EXPECT_EQ(links("AllergenAnyT.DB", "001", "0001"), QStringList());

    // Back and forth, then Rögzít: each list where it belongs.
    dialogs.push_back([&](QDialog* d) {
        auto* box = Child<QCheckBox>(d, "chkTartalmazhat");
        box->click();
        pick(d, {"07"});
        box->click();  // stores the may-contain list, shows the contains one again
        EXPECT_EQ(picked(d), QStringList({"01", "03"}));
        Child<QListWidget>(d, "lbxAllergen")->item(0)->setSelected(false);
        save(d);
        return d->result();
    });
    browse.btnModosit->click();
    EXPECT_EQ(links("AllergenAny.DB", "001", "0001"), QStringList{"03"});
    EXPECT_EQ(links("AllergenAnyT.DB", "001", "0001"), QStringList{"07"});

    // New mode: a number that belongs to another material touches none of its links;
    // Mégse leaves no link behind.
    dialogs.push_back([&](QDialog* d) {
        type(d, "edtNyilvSzam", "1");
        pick(d, {"01"});
        Child<QCheckBox>(d, "chkTartalmazhat")->click();
        EXPECT_EQ(picked(d), QStringList());  // not the other material's may-contain list
        pick(d, {"01", "03"});
        Child<QCheckBox>(d, "chkTartalmazhat")->click();
        EXPECT_EQ(picked(d), QStringList{"01"});
        type(d, "edtNyilvSzam", "2");
        return 0;
    });
    browse.btnFelvitel->click();
    EXPECT_EQ(links("AllergenAny.DB", "001", "0001"), QStringList{"03"});
    EXPECT_EQ(links("AllergenAnyT.DB", "001", "0001"), QStringList{"07"});
    EXPECT_EQ(rows("AllergenAny.DB"), 1);
    EXPECT_EQ(rows("AllergenAnyT.DB"), 1);

    // Selecting all and clearing store nothing by themselves.
    dialogs.push_back([&](QDialog* d) {
        QTest::mouseClick(Child<QLabel>(d, "lblSelect"), Qt::LeftButton);
        EXPECT_EQ(picked(d), QStringList({"01", "03", "07"}));
        QTest::mouseClick(Child<QLabel>(d, "lbldselect"), Qt::LeftButton);
        EXPECT_EQ(picked(d), QStringList());
        return 0;
    });
    browse.btnModosit->click();
    EXPECT_EQ(links("AllergenAny.DB", "001", "0001"), QStringList{"03"});
}

TEST_F(AnyagTest, DeleteIsRefusedWhileTheLedgerOrARecipeUsesTheMaterial)
{
    addAnyag("001", "0001", "Burgonya");
    addAnyag("001", "0002", "Répa");
    link("AllergenAny.DB", "01", "001", "0001");
    link("AllergenAnyT.DB", "07", "001", "0001");
    link("AllergenAny.DB", "03", "001", "0002");
    // The refusal shown when the ledger or a recipe still refers to the material.
    const QString refused = "Az adat nem törölhető!\rMás tábla már használja az anyagot.";
    struct Case {
        const char* what;
        std::function<void()> use;
        int answer;  // to the confirmation
        bool deleted;
    };
    // answer 1 accepts the confirmation and 2 is Mégse. Only the unused material answered with OK
    // may be deleted.
    const Case cases[] = {
        {"a ledger row of an earlier year", [&] {
             exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam) "
                  "VALUES ('00000001', '2019-03-04', 'KI', '03', '001', '0001')");
         }, 1, false},
        {"a recipe line", [&] {
             exec("INSERT INTO \"Raktar_1\\Recept.DB\" (EtelKod, FokSzla, NyilvSzam, Mennyiseg) VALUES ('0001', '001', '0001', 5)");
         }, 1, false},
        {"unused, Mégse", [] {}, 2, false},
        {"posted by another workstation during the question", [&] {
             // Runs while the confirmation is shown, inserting a ledger row after the first use
             // check. It clears itself so it fires only once.
             whileShown = [&](const gabrolix::shell::TfrmDialog::Record&) {
                 exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam) "
                      "VALUES ('00000002', '2026-03-04', 'BE', '01', '001', '0001')");
                 whileShown = nullptr;
             };
         }, 1, false},
        {"unused, OK", [] {}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The usage tables are emptied per case. Material 0001 survives every case before the
        // last, so each case finds it again.
        empty("Raktar.DB");
        empty("Recept.DB");
        c.use();
        TfrmTallozasAnyag browse(ctx());
        ASSERT_TRUE(select(browse, "001", "0001"));
        messages.clear();
        answers = {c.answer};
        browse.btnTorol->click();
        ASSERT_GE(messages.size(), 1u);
        // The race case is recognised by its description, because its messages differ: the
        // question first, then the refusal.
        const bool race = QByteArray(c.what).startsWith("posted");
        // Used materials are refused before any question. Mégse and the race case both show the
        // question first.
        const bool used = c.answer == 1 && !c.deleted && !race;
        EXPECT_EQ(messages[0].text, used ? refused : "Valóban törli az adatot?\rAz adat visszavonhatatlanul törlődik!");
        // The use that came during the question is found by the deletion itself.
        ASSERT_EQ(messages.size(), race ? 2u : 1u);
        if (race) {
            EXPECT_EQ(messages[1].text, refused);
        }
        EXPECT_EQ(messages[0].caption, "Figyelmeztetés");
        // A null field means the material row is gone, and both of its link lists must then be
        // gone too.
        EXPECT_EQ(field("Megnevezes", "001", "0001").isNull(), c.deleted);
        EXPECT_EQ(links("AllergenAny.DB", "001", "0001").isEmpty(), c.deleted);
        EXPECT_EQ(links("AllergenAnyT.DB", "001", "0001").isEmpty(), c.deleted);
        // The browse must reflect the deletion without being rebuilt.
        EXPECT_EQ(browse.dsoTorzs->rowCount(), rows("Anyag.DB"));
    }
    // The neighbour keeps its links.
    EXPECT_EQ(links("AllergenAny.DB", "001", "0002"), QStringList{"03"});

    // Both probes go through an index: the ledger grows large.
    for (const char* table : {"Raktar.DB", "Recept.DB"}) {
        // SQLite's plan detail names the index when the lookup uses one. Only the first plan row
        // is checked.
        db::Query plan(database(), QString("EXPLAIN QUERY PLAN SELECT 1 FROM \"Raktar_1\\%1\" "
                                           "WHERE FokSzla = :f AND NyilvSzam = :n LIMIT 1").arg(table));
        plan.SetParam(":f", "001");
        plan.SetParam(":n", "0001");
        plan.Open();
        EXPECT_TRUE(plan.FieldByName("detail").AsString().contains("INDEX")) << table;
    }

    // Built before the table is emptied, then refreshed, so the browse has no current row. Both
    // Delete and Modify refuse with the same message, and no dialog is opened.
    TfrmTallozasAnyag none(ctx());
    empty("Anyag.DB");
    none.RefreshTorzs();
    messages.clear();
    none.btnTorol->click();
    none.btnModosit->click();
    EXPECT_EQ(texts(), QStringList({"Nincs kiválasztott adatsor!", "Nincs kiválasztott adatsor!"}));
    EXPECT_EQ(dialogsShown, 0);
}

// A row stored without a ledger number (NULL, or '' by older rows) is found by the use
// checks and the delete like any other.
TEST_F(AnyagTest, BlankLedgerNumberRowsAreCheckedAndDeleted)
{
    // Ledger number NULL: these rows must still count as this material's in the use checks and in
    // deletion.
    exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg) "
         "VALUES (NULL, '0009', 'Névtelen', 'KG')");
    const QString refused = "Az adat nem törölhető!\rMás tábla már használja az anyagot.";
    struct Case {
        const char* what;
        const char* use;  // SQL
        bool deleted;
    };
    const Case cases[] = {
        {"a ledger row with NULL", "INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam) "
                                   "VALUES ('00000001', '2019-03-04', 'KI', '03', NULL, '0009')", false},
        {"a recipe line with ''", "INSERT INTO \"Raktar_1\\Recept.DB\" (EtelKod, FokSzla, NyilvSzam, Mennyiseg) "
                                  "VALUES ('0001', '', '0009', 5)", false},
        {"unused", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        empty("Raktar.DB");
        empty("Recept.DB");
        if (*c.use)
            exec(c.use);
        // Links stored with a NULL and with an empty ledger number, both expected to go with the
        // material. They are emptied after each case and re-inserted here.
        exec("INSERT INTO \"Raktar_1\\AllergenAny.DB\" VALUES ('01', NULL, '0009')");
        exec("INSERT INTO \"Raktar_1\\AllergenAnyT.DB\" VALUES ('07', '', '0009')");
        TfrmTallozasAnyag browse(ctx());
        // Located by number alone, since the two-field select() would need a ledger number.
        ASSERT_TRUE(browse.Torzs().Locate("NyilvSzam", "0009"));
        browse.dsoTorzs->showCurrent();
        messages.clear();
        answers = {1};
        browse.btnTorol->click();
        ASSERT_EQ(messages.size(), 1u);
        // Exactly one message: either the refusal, or the confirmation answered with 1 that leads
        // to deletion.
        EXPECT_EQ(messages[0].text == refused, !c.deleted);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Anyag.DB\" WHERE NyilvSzam = '0009'").toInt(), c.deleted ? 0 : 1);
        const int links = scalar("SELECT (SELECT COUNT(*) FROM \"Raktar_1\\AllergenAny.DB\" WHERE NyilvSzam = '0009') + "
                                 "(SELECT COUNT(*) FROM \"Raktar_1\\AllergenAnyT.DB\" WHERE NyilvSzam = '0009')").toInt();
        // Both links stay while the material is refused, and neither survives its deletion.
        EXPECT_EQ(links, c.deleted ? 0 : 2);
        empty("AllergenAny.DB");
        empty("AllergenAnyT.DB");
    }
}

TEST_F(AnyagTest, ModifySetsTheRecipeFlagWhenARecipeUsesTheMaterial)
{
    addAnyag("001", "0001", "Burgonya");
    addAnyag("001", "0002", "Répa");
    exec("INSERT INTO \"Raktar_1\\Recept.DB\" (EtelKod, FokSzla, NyilvSzam, Mennyiseg) VALUES ('0001', '001', '0001', 5)");
    // The unused 0002 leaves the flag false. 0001, used in a recipe, sets it. The flag is reset
    // before each pass.
    for (auto [nyilv, flag] : {std::pair{"0002", false}, {"0001", true}}) {
        frmSetup->SetTapValt(false);
        TfrmTallozasAnyag browse(ctx());
        ASSERT_TRUE(select(browse, "001", nyilv));
        // The flag is set by opening Modify alone, even though the dialog is left with Mégse.
        dialogs.push_back([](QDialog*) { return 0; });  // Mégse
        browse.btnModosit->click();
        EXPECT_EQ(frmSetup->GetTapValt(), flag) << nyilv;
    }
}

TEST_F(AnyagTest, SearchFindsNumbersAndNamesInTheCurrentOrder)
{
    addAnyag("001", "0012", "Sárgarépa");
    addAnyag("002", "0003", "ÁRPAGYÖNGY");
    addAnyag("002", "0004", "Árpadara");
    addAnyag("003", "0001", "Burgonya");
    // Only Burgonya gets group 07. The others keep group 10 from addAnyag.
    exec("UPDATE \"Raktar_1\\Anyag.DB\" SET Csoport = '07' WHERE NyilvSzam = '0001'");
    TfrmTallozasAnyag browse(ctx());
    const auto current = [&] { return browse.Torzs().FieldByName("NyilvSzam").AsString(); };
    struct Case {
        int entry;
        const char* typed;
        const char* found;  // empty: refused with `message`
        const char* message;
    };
    // Entry 0 searches the ledger number (0..999), 1 the number (0..9999), 2 the name and 3 the
    // group (0..99). Ledger number 2 lands on 0003, the first row of 002. Group 7 finds 0001.
    // Out-of-range or non-numeric input is refused with its range, and number 5 is simply not
    // found.
    const Case cases[] = {
        {1, "12", "0012", ""},
        {0, "2", "0003", ""},
        {2, "árpa", "0003", ""},  // the first in ledger-number order
        {3, "7", "0001", ""},
        {0, "1000", "", "Hibás keresési értékadás!\rEz a mezőfajta csak 0..999 közötti számot tartalmazhat!"},
        {1, "10000", "", "Hibás keresési értékadás!\rEz a mezőfajta csak 0..9999 közötti számot tartalmazhat!"},
        {3, "x", "", "Hibás keresési értékadás!\rEz a mezőfajta csak 0..99 közötti számot tartalmazhat!"},
        {1, "5", "", "A keresett elem nem található!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from 0012, so a refused or failed search must leave the current row
        // there.
        ASSERT_TRUE(browse.Search(1, "12"));
        messages.clear();
        // Success is expected exactly when the case names a row to find.
        EXPECT_EQ(browse.Search(c.entry, c.typed), *c.found != 0);
        EXPECT_EQ(current(), *c.found ? c.found : "0012");
        EXPECT_EQ(texts(), *c.message ? QStringList{c.message} : QStringList());
    }
    // In name order the other one comes first.
    browse.comOrder->setCurrentIndex(2);
    // Order index 2 sorts by name without regard to case, so "Árpadara" comes before "ÁRPAGYÖNGY",
    // and the same search now lands on 0004 in grid row 0.
    EXPECT_EQ(browse.dsoTorzs->displayText(0, 2), "Árpadara");
    ASSERT_TRUE(browse.Search(2, "ÁRPA"));
    EXPECT_EQ(current(), "0004");
    EXPECT_EQ(browse.DBGrid1->currentIndex().row(), 0);
}

// The price and the stock value are amounts: two decimals and grouped thousands, as the
// stock screens show them, whatever the stored fourth decimal.
TEST_F(AnyagTest, BrowseShowsPriceAndStockValueAsAmounts)
{
    // A price of 458.8235 must show as 458,82.
    addAnyag("001", "0001", "Sertéscomb", 1, 458.8235);
    exec("UPDATE \"Raktar_1\\Anyag.DB\" SET KeszletErtek = 1234567.891 WHERE NyilvSzam = '0001'");
    TfrmTallozasAnyag browse(ctx());
    ASSERT_EQ(browse.dsoTorzs->rowCount(), 1);
    EXPECT_EQ(browse.dsoTorzs->headerData(7, Qt::Horizontal).toString(), "Nyilv. ár");
    // Column 7 is the price and column 9 the stock value, both with two decimals.
    EXPECT_EQ(browse.dsoTorzs->displayText(0, 7), "458,82");
    EXPECT_EQ(browse.dsoTorzs->headerData(9, Qt::Horizontal).toString(), "Készletérték");
    // Thousands are grouped with no-break spaces.
    EXPECT_EQ(browse.dsoTorzs->displayText(0, 9), "1\u00A0234\u00A0567,89");
}

TEST_F(AnyagTest, ListPrintsTwoLinesPerMaterialWithNutrientsPer100Grams)
{
    // Stored per unit with multiplier 10: energy 4190 prints as 419,00 and protein 25 as 2,5.
    addAnyag("001", "0001", "Búzaliszt BL55", 10, 349.9, 25, 4190);
    // No WHERE clause, but only the first material exists yet, so only it gets cholesterol and
    // stock limits.
    exec("UPDATE \"Raktar_1\\Anyag.DB\" SET Koleszterin = 0.05, KeszletMin = 10, KeszletMax = 100");
    // Multiplier 0.6: 360 ÷ 0.6 prints 600,00 and 7.8 ÷ 0.6 prints 13,0.
    addAnyag("002", "0002", "Tojás", 0.6, 55, 7.8, 360);
    // A multiplier of 0 (another program's row) prints the values as stored.
    addAnyag("002", "0003", "Régi anyag", 0, 0, 3, 0);
    TfrmTallozasAnyag browse(ctx());
    std::unique_ptr<report::PageModel> pages;
    dialogs.push_back([&](QDialog* d) {
        // The page model is copied while the preview is still open, before the dialog closes.
        pages = std::make_unique<report::PageModel>(dynamic_cast<widgets::PreviewWindow&>(*d).model());
        return 0;
    });
    browse.btnPrint->click();
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->pageCount(), 1);
    EXPECT_EQ(pages->title, "Gabrolix nyomtatas");
    const QStringList t = pages->texts(0);
    // The price, the two stock limits and the multipliers 10,0 and 0,6 must each appear on the
    // page.
    for (const char* s : {"Nyersanyagok listája", "Búzaliszt BL55", "Tojás", "349,90", "10,00", "100,00", "10,0", "0,6",
                          "Sorok száma:", "Összesítés:"})
        EXPECT_TRUE(t.contains(s)) << s;
    const auto values = [&](const char* source) {
        QStringList out;
        for (auto [page, item] : pages->itemsOf(source))
            out << item->text;
        return out;
    };
    // Values are listed in print order, one per material. Cholesterol 0.05 ÷ 10 gives 0,005 for
    // the first material only.
    EXPECT_EQ(values("QRExpr10"), QStringList({"419,00", "600,00", "0,00"}));  // energy per 100 g
    EXPECT_EQ(values("QRExpr11"), QStringList({"2,5", "13,0", "3,0"}));        // protein
    EXPECT_EQ(values("QRExpr16"), QStringList{"0,005"});  // cholesterol; a blank prints nothing
    // The source QRExpr1 carries the row count of the three materials.
    EXPECT_EQ(pages->findSource(0, "QRExpr1")->text, "3");
    // The second line sits under the first.
    EXPECT_GT(pages->itemsOf("QRExpr11")[0].second->rect.y(), pages->itemsOf("QRDBText3")[0].second->rect.y());
    // Set the variable to a file path to also write the pages as a PDF.
    if (qEnvironmentVariableIsSet("GABROLIX_KEEP_PDF"))  // for looking at it by eye
        report::WritePdf(*pages, qEnvironmentVariable("GABROLIX_KEEP_PDF"));
}

TEST_F(AnyagTest, MenuAndAnyOwnerOpenTheBrowseModally)
{
    // Registers the screens before the main window is built, so its menu actions can open them.
    RegisterScreens();
    shell::FormMain = new shell::TFormMain(ctx());
    // Each menu handler must exist, be enabled and open a modal whose title is captured by the
    // queued handler.
    for (auto [handler, caption] : {std::pair{"kovra1Click", "Nyersanyagok karbantartása"},
                                    {"Allergnanyagok1Click", "Allergén anyagok karbantartása"}}) {
        QString shown;
        dialogs.push_back([&](QDialog* d) {
            shown = d->windowTitle();
            return 0;
        });
        QAction* item = shell::FormMain->action(handler);
        ASSERT_NE(item, nullptr) << handler;
        EXPECT_TRUE(item->isEnabled()) << handler;
        item->trigger();
        EXPECT_EQ(shown, caption);
    }
    // The global main window is deleted and reset so that nothing later in the test uses it.
    delete shell::FormMain;
    shell::FormMain = nullptr;

    // Another screen's new-material button: its own form as owner; what was created is there after.
    // Defaults that name no row take the first one.
    ctx().IniFile->WriteString("DefaultValues", "DefaultFokszam", "999");
    // Neither LIT nor 77 names a row in the seeded tables.
    ctx().IniFile->WriteString("DefaultValues", "DefaultMertegys", "LIT");
    ctx().IniFile->WriteString("DefaultValues", "DefaultAfa", "77");
    QDialog receipt;
    {
        // The browse is given the receipt dialog as owner, as another screen's button would do.
        TfrmTallozasAnyag browse(ctx(), &receipt);
        dialogs.push_back([&](QDialog* d) {
            EXPECT_EQ(d, &browse);
            EXPECT_EQ(d->parentWidget(), &receipt);
            // push_front makes the new-material dialog's handler run next, inside the browse's
            // handler. It saves "Zeller" with whatever defaults the dialog opened with.
            dialogs.push_front([](QDialog* u) {
                type(u, "edtMegnevezes", "Zeller");
                save(u);
                return 0;
            });
            static_cast<TfrmTallozasAnyag*>(d)->btnFelvitel->click();
            return 0;
        });
        // Runs the browse modally, so the queued handler sees it and opens the new-material dialog
        // from within.
        widgets::ExecModal(&browse);
    }
    // Read as name, ledger number 001, group 01, unit DB, loss code 01 and VAT group 01.
    EXPECT_EQ(scalar("SELECT Megnevezes || FokonyviSzam || Csoport || Mertekegyseg || Vkod || AfaCsoport "
                     "FROM \"Raktar_1\\Anyag.DB\" WHERE NyilvSzam = '0001'").toString(),
              "Zeller00101DB0101");
}

// The scroll, search and re-sort are timed in bench/FormsBench.
TEST_F(AnyagTest, BrowseOverThousandsOfMaterials)
{
    {
        // One transaction around the 5000 inserts, committed before the browse opens.
        db::Transaction tx(database());
        // Ledger numbers cycle 001 to 007 and numbers run 0001 to 5000, while names count down.
        // Number 5000 is named "Anyag 0000", so name order reverses number order.
        for (int i = 1; i <= 5000; ++i)
            exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes) VALUES (:f, :n, :m)",
                 {{":f", QString("%1").arg(i % 7 + 1, 3, 10, QChar('0'))}, {":n", QString("%1").arg(i, 4, 10, QChar('0'))},
                  {":m", QString("Anyag %1").arg(5000 - i, 4, 10, QChar('0'))}});
        tx.commit();
    }
    TfrmTallozasAnyag browse(ctx());
    // Sized so the grid lays out visible rows as it would on screen.
    browse.resize(1000, 600);
    browse.DBGrid1->resize(980, 500);
    ASSERT_EQ(browse.dsoTorzs->rowCount(), 5000);
    // Page down to the end, as a user scrolls; then a name search and another order.
    for (int r = 0; r < 5000; r += 25) {
        // Steps 25 rows at a time and reads 30 columns of each stepped row.
        browse.DBGrid1->setCurrentIndex(browse.dsoTorzs->index(r, 0));
        for (int c = 0; c < 30; ++c)
            (void)browse.dsoTorzs->data(browse.dsoTorzs->index(r, c));
    }
    // A lowercase name search must find "Anyag 0000", the row with number 5000.
    ASSERT_TRUE(browse.Search(2, "anyag 0000"));
    EXPECT_EQ(browse.Torzs().FieldByName("NyilvSzam").AsString(), "5000");
    browse.comOrder->setCurrentIndex(2);
    // In name order the row with number 5000 comes first.
    EXPECT_EQ(browse.dsoTorzs->displayText(0, 2), "Anyag 0000");
}
