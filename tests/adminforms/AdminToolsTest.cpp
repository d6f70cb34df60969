// The table editor, the importer and the accounting export through their
// windows: the rights of their menu items, the filter refusal and the SQL page,
// cells typed into the grid, an import run step by step, and two exports in one
// window.
#include "AdminFormsFixture.h"
#include "DbfWriter.h"

#include "admin/forms/Convert.h"
#include "admin/forms/Screens.h"
#include "admin/forms/TableEdit.h"
#include "admin/forms/ZAQexport.h"
#include "db/Database.h"
#include "db/FoodGroups.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <unistd.h>

using namespace gabrolix;
using namespace gabrolix::shell;
using namespace gabrolix::adminforms;

namespace {

class AdminToolsTest : public AdminFormsFixture {
protected:
    void SetUp() override
    {
        AdminFormsFixture::SetUp();
        ctx().DbPath = dbPath;
        ctx().MunkaEv = QStringLiteral("2024");
        ctx().Db().setDefaultStoreRoom(1);
        InstallErrorHandler();
    }
    void TearDown() override
    {
        widgets::SetErrorHandler({});
        AdminFormsFixture::TearDown();
    }
    QString roomFile() const { return QDir(dbPath).filePath(QStringLiteral("Raktar_1/gabrolix.sqlite")); }
    // The five age groups a new database ships, norms blank but for `energy` of the last one,
    // open in the editor under `filter` (empty: none), shown and active; null when it is not.
    std::unique_ptr<TfrmTableEdit> showAgeGroups(const char* filter, const QVariant& energy = {})
    {
        exec("DELETE FROM \"Raktar_1\\TapRendelet.DB\"");
        for (const char* name : db::ShippedAgeGroups())
            exec("INSERT INTO \"Raktar_1\\TapRendelet.DB\" (Megnevezes) VALUES (:n)", {{":n", QString::fromUtf8(name)}});
        exec("UPDATE \"Raktar_1\\TapRendelet.DB\" SET EEnergia = :e WHERE Megnevezes = '15. évtől'", {{":e", energy}});
        auto form = std::make_unique<TfrmTableEdit>(ctx());
        form->OpenFile(roomFile(), "TapRendelet");
        if (*filter) {
            form->edtSzuro->setText(QString::fromUtf8(filter));
            form->chkSzuro->click();
        }
        form->show();
        form->activateWindow();
        return QTest::qWaitForWindowActive(form.get()) ? std::move(form) : nullptr;
    }
};

// The table editor's grid as a user's keys reach it: rows found by a column's text, key by
// key into the focused widget (letters beyond Latin-1 too).
struct GridKeys {
    QTableView* grid;
    int names;  // the column rows are found by
    int rowOf(const QString& name) const
    {
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, names).data().toString() == name)
                return row;
        return -1;
    }
    static QWidget* typing() { return QApplication::focusWidget(); }
    static void type(const char* text)
    {
        for (const QChar ch : QString::fromUtf8(text))
            QTest::sendKeyEvent(QTest::Click, typing(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // As the system delivers a double-click: a click, then the second press as a double-click.
    void doubleClick(const QModelIndex& cell) const
    {
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    }
    // The cell being edited is `column` of the row `name`, with its editor focused.
    bool editing(const QString& name, int column) const
    {
        const QModelIndex at = grid->currentIndex();
        QWidget* editor = grid->indexWidget(at);
        return at.row() == rowOf(name) && at.column() == column && editor && editor == typing();
    }
};

}  // namespace

TEST_F(AdminToolsTest, TheTableEditorIsForSuperusersAndTheImportAndExportForEgyebek)
{
    adminforms::RegisterScreens();
    TFormMain main(ctx());
    main.AskExit = false;
    auto reachable = [&](const char* handler, int top) {
        QAction* a = main.action(QLatin1String(handler));
        return a && a->isEnabled() && main.topMenu(top)->menuAction()->isEnabled();
    };
    for (int level : {1, 2, 3, 5}) {
        ctx().SecurLevel = level;
        main.ApplyRights();
        EXPECT_EQ(reachable("blaszerkeszt1Click", kSzerviz), level == 5) << level;
        EXPECT_EQ(reachable("Adatbziskonverter2Click", kEgyebek), level != 3) << level;
        EXPECT_EQ(reachable("ZAQadatexportls1Click", kEgyebek), level != 3) << level;
    }
    // The handler holds to it as well.
    ctx().SecurLevel = 2;
    adminforms::blaszerkeszt1Click(&main, ctx());
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_TRUE(shown("Figyelmeztetés", "csak Superuser jogosultsággal"));
    ctx().SecurLevel = 5;
    bool opened = false;
    dialogs.push_back([&](QDialog* d) {
        opened = d->objectName() == u"frmTableEdit";
        return int(QDialog::Rejected);
    });
    adminforms::blaszerkeszt1Click(&main, ctx());
    EXPECT_TRUE(opened);
}

TEST_F(AdminToolsTest, TheTablePageFiltersEditsAndRefusesABadFilter)
{
    addMaterial("101", "0001");
    addMaterial("101", "0002");
    exec("UPDATE \"Raktar_1\\Anyag.DB\" SET Megnevezes = 'Liszt' WHERE NyilvSzam = '0001'");
    TfrmTableEdit form(ctx());
    // The help button shows a question mark, not the style's help icon that reads as a close button.
    const auto image = [&](QStyle::StandardPixmap p) { return form.style()->standardIcon(p).pixmap(22).toImage(); };
    EXPECT_EQ(form.spdHelp->icon().pixmap(22).toImage(), image(QStyle::SP_MessageBoxQuestion));
    // A file of many tables: the table is chosen from a list.
    chooseFile(roomFile());
    dialogs.push_back([](QDialog* d) {
        auto* list = d->findChild<QListWidget*>("lstTablak");
        list->setCurrentItem(list->findItems("Anyag", Qt::MatchExactly).first());
        return int(QDialog::Accepted);
    });
    form.spdOpen->click();
    ASSERT_NE(form.Table1(), nullptr);
    EXPECT_EQ(form.windowTitle(), "Tábla editor <" + QDir::toNativeSeparators(roomFile()) + ": Anyag>");
    EXPECT_EQ(form.ComboBox1->itemText(0), "OrderMegn");
    EXPECT_EQ(form.Label4->text(), "Megnevezes");
    EXPECT_EQ(form.Label3->text(), "2");

    form.edtSzuro->setText("nyilvszam='0002'");
    form.chkSzuro->click();
    EXPECT_EQ(form.Label3->text(), "1");
    EXPECT_TRUE(form.Label3->styleSheet().contains("red"));
    form.chkSzuro->click();
    EXPECT_EQ(form.Label3->text(), "2");

    form.edtSzuro->setText("nyilvszam=");
    form.chkSzuro->click();
    EXPECT_TRUE(shown("HIBA!", "Hibás szűrőmegadás!"));
    EXPECT_FALSE(form.chkSzuro->isChecked());
    EXPECT_EQ(form.Label3->text(), "2");
    EXPECT_FALSE(form.Label3->styleSheet().contains("red"));

    // The filter's numbers are the engine's: a point is the decimal point, before three
    // digits too ("1.500" is 1,5), and a comma is one as well; a number it cannot read is
    // refused naming it, the text kept.
    exec("UPDATE \"Raktar_1\\Anyag.DB\" SET NyilvAr = 2 WHERE NyilvSzam = '0001'");
    for (const char* filter : {"NyilvAr > 1.500", "NyilvAr > 1,5", "NyilvAr > 1.5", "NyilvAr < 2.500 AND NyilvAr > 0.500"}) {
        form.edtSzuro->setText(filter);
        form.chkSzuro->click();
        EXPECT_TRUE(form.chkSzuro->isChecked()) << filter;
        EXPECT_EQ(form.Label3->text(), "1") << filter;
        form.chkSzuro->click();
    }
    messages.clear();
    form.edtSzuro->setText("NyilvAr > 1.000.000");
    form.chkSzuro->click();
    EXPECT_TRUE(shown("HIBA!", "Hibás szűrőmegadás!"));
    EXPECT_TRUE(shown("HIBA!", "hibás szám: 1.000.000"));
    EXPECT_FALSE(form.chkSzuro->isChecked());
    EXPECT_EQ(form.edtSzuro->text(), "NyilvAr > 1.000.000");
    EXPECT_EQ(form.Label3->text(), "2");

    // A cell typed into is written; one the field cannot take is refused.
    QAbstractItemModel* model = form.DBGrid1->model();
    const int col = form.Table1()->table().FieldIndex("Megnevezes");
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, col).data().toString() == "Liszt")
            row = r;
    ASSERT_GE(row, 0);
    EXPECT_TRUE(model->setData(model->index(row, col), "Rozsliszt"));
    EXPECT_EQ(scalar("SELECT Megnevezes FROM \"Raktar_1\\Anyag.DB\" WHERE NyilvSzam = '0001'").toString(), "Rozsliszt");
    const int kerekites = form.Table1()->table().FieldIndex("Kerekites");
    messages.clear();
    EXPECT_FALSE(model->setData(model->index(0, kerekites), "két"));
    EXPECT_TRUE(shown("HIBA!", "Hibás a bevitt adat!"));

    // A new row through the navigator: typed into its buffer, written by "Mentés".
    form.DBNavigator1->button(widgets::Navigator::Insert)->click();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_TRUE(model->setData(model->index(2, form.Table1()->table().FieldIndex("FokonyviSzam")), "102"));
    EXPECT_TRUE(model->setData(model->index(2, form.Table1()->table().FieldIndex("NyilvSzam")), "0009"));
    EXPECT_TRUE(model->setData(model->index(2, col), "Zab"));
    EXPECT_EQ(rows("Anyag.DB"), 2);
    form.DBNavigator1->button(widgets::Navigator::Post)->click();
    EXPECT_EQ(rows("Anyag.DB"), 3);
    EXPECT_EQ(form.Label3->text(), "3");

    // The conversion runs once, after its question; a second run is refused, as on another table.
    form.spdChar->click();
    EXPECT_TRUE(shown("Megerősítés!", "Ez csak egyszer végezhető el."));
    form.spdChar->click();
    EXPECT_TRUE(shown("HIBA!", "már át vannak alakítva"));
    form.OpenFile(roomFile(), "Partner");
    form.spdChar->click();
    EXPECT_TRUE(shown("HIBA!", "Nincs megnyitva az Anyag.db a karakterkonverzióhoz!"));
}

namespace {
QStringList* g_qtMessages = nullptr;
void RecordQtMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_qtMessages->append(text);
}
}  // namespace

// Cells typed into the shown grid, a refused one among them, left with Enter and Tab:
// every editor closes known to the grid, so none is left behind to report its focus
// changes (or its end) to a grid that no longer holds it.
TEST_F(AdminToolsTest, TypedCellsLeaveNoEditorBehind)
{
    addMaterial("101", "0001");
    addMaterial("101", "0002");
    TfrmTableEdit form(ctx());
    form.OpenFile(roomFile(), "Anyag");
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QStringList qtMessages;
    g_qtMessages = &qtMessages;
    const QtMessageHandler before = qInstallMessageHandler(RecordQtMessage);
    const auto restore = qScopeGuard([before] { qInstallMessageHandler(before); });

    QTableView* grid = form.DBGrid1;
    // The cell of the material `code` (the rows follow the names).
    const auto cell = [&](const char* code, const char* field) {
        QAbstractItemModel* model = grid->model();
        const int codes = form.Table1()->table().FieldIndex("NyilvSzam");
        int row = 0;
        while (row < model->rowCount() && model->index(row, codes).data().toString() != QLatin1String(code))
            ++row;
        return model->index(row, form.Table1()->table().FieldIndex(QLatin1String(field)));
    };
    // Types `text` into the cell's editor and leaves it by `key`; waits until that editor is gone.
    const auto type = [&](const QModelIndex& at, const QString& text, Qt::Key key) {
        if (!grid->indexWidget(at)) {
            grid->setCurrentIndex(at);
            grid->edit(at);
        }
        const QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(grid->indexWidget(at));
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor; }));
    };
    type(cell("0001", "Megnevezes"), "Rozs", Qt::Key_Return);
    messages.clear();
    const QModelIndex kerekites = cell("0001", "Kerekites");
    type(kerekites, "abc", Qt::Key_Return);
    // Refused: the cell opens again over the text.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* again = qobject_cast<QLineEdit*>(grid->indexWidget(kerekites));
        return shown("HIBA!", "Hibás a bevitt adat!") && again && again->text() == u"abc";
    }));
    type(kerekites, "2", Qt::Key_Return);
    type(cell("0002", "Megnevezes"), "Zab", Qt::Key_Tab);
    type(cell("0002", "Kerekites"), "3", Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(qtMessages.filter("does not belong to this view").isEmpty()) << qtMessages.join('\n').toStdString();
    EXPECT_EQ(scalar("SELECT Kerekites FROM \"Raktar_1\\Anyag.DB\" WHERE NyilvSzam = '0001'").toInt(), 2);
    EXPECT_EQ(scalar("SELECT Kerekites FROM \"Raktar_1\\Anyag.DB\" WHERE NyilvSzam = '0002'").toInt(), 3);
    EXPECT_EQ(scalar("SELECT group_concat(Megnevezes) FROM \"Raktar_1\\Anyag.DB\" ORDER BY NyilvSzam").toString(), "Rozs,Zab");
}

// The norms typed into the shipped age groups as a user types them: a double-click, a figure,
// Tab (or Shift+Tab) and the next figure, Enter. The written row stays the current one, where
// the order moved it too, Tab lands on its next cell and Enter keeps the cell; both figures
// are stored. With and without a filter, and with the row's own key rewritten.
TEST_F(AdminToolsTest, TabAndEnterInTheGridKeepTheWrittenRowAndLoseNothingTyped)
{
    struct Case {
        const char* filter;  // empty: none
        const char* first;   // the field double-clicked
        const char* firstText;
        const char* firstStored;
        Qt::Key move;  // Tab or Shift+Tab
        const char* second;  // the field the move lands on
        const char* secondText;
        const char* row;  // the age group afterwards
    };
    const Case cases[] = {
        {"", "E01", "5 500", "5500", Qt::Key_Tab, "M01", "6 800", "4–6 év"},
        {"", "M01", "6 800", "6800", Qt::Key_Backtab, "E01", "5 500", "4–6 év"},
        {"Megnevezes<>'1–3 év'", "E01", "5 500", "5500", Qt::Key_Tab, "M01", "6 800", "4–6 év"},
        // The key itself: the row moves to its new place in the order, and the move follows it.
        {"", "Megnevezes", "Óvodás 4–6 év", "Óvodás 4–6 év", Qt::Key_Tab, "E01", "5 500", "Óvodás 4–6 év"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.filter);
        // The five age groups a new database ships, norms blank.
        const auto shown = showAgeGroups(c.filter);
        ASSERT_TRUE(shown);
        TfrmTableEdit& form = *shown;
        ASSERT_EQ(form.Label3->text(), *c.filter ? "4" : "5");
        QTableView* grid = form.DBGrid1;
        db::Table& table = form.Table1()->table();
        const GridKeys keys{grid, table.FieldIndex("Megnevezes")};
        const auto rowOf = [&](const QString& name) { return keys.rowOf(name); };
        const auto typing = &GridKeys::typing;
        const auto type = &GridKeys::type;
        const auto editing = [&](const QString& name, const char* field) { return keys.editing(name, table.FieldIndex(field)); };

        const QModelIndex start = grid->model()->index(rowOf("4–6 év"), table.FieldIndex(c.first));
        keys.doubleClick(start);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editing("4–6 év", c.first); }));
        type(c.firstText);
        QTest::sendKeyEvent(QTest::Click, typing(), c.move, QString(),
                            c.move == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return editing(QString::fromUtf8(c.row), c.second); }))
            << grid->currentIndex().row() << "," << grid->currentIndex().column();
        type(c.secondText);
        QTest::keyClick(typing(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->indexWidget(grid->currentIndex()) && typing() == grid; }));
        EXPECT_EQ(grid->currentIndex().row(), rowOf(QString::fromUtf8(c.row)));
        EXPECT_EQ(grid->currentIndex().column(), table.FieldIndex(c.second));

        const auto stored = [&](const char* field) {
            return scalar(QStringLiteral("SELECT %1 FROM \"Raktar_1\\TapRendelet.DB\" WHERE Megnevezes = :n").arg(field),
                          {{":n", QString::fromUtf8(c.row)}});
        };
        EXPECT_EQ(stored(c.first).toString(), QString::fromUtf8(c.firstStored));
        EXPECT_EQ(stored(c.second).toString(), QString::fromUtf8(c.secondText).remove(u' '));
        // Both figures show whole in their cells.
        for (const char* field : {c.first, c.second}) {
            const QModelIndex cell = grid->model()->index(rowOf(QString::fromUtf8(c.row)), table.FieldIndex(field));
            const QString shown = cell.data().toString();
            EXPECT_GE(grid->columnWidth(cell.column()), grid->fontMetrics().horizontalAdvance(shown) + 6)
                << field << " " << shown.toStdString();
        }
        EXPECT_EQ(rows("TapRendelet.DB"), 5);
        EXPECT_TRUE(texts().isEmpty()) << texts().join('\n').toStdString();
    }
}

// A figure that takes its row out of the filter, key by key as a user types it: the row stays
// in the grid while it is being written, so that the figure typed after the Tab goes into it
// too; once the user moves to another row the filter applies again. A figure typed at once
// into the row moved to goes there. The record count is the grid's rows each time.
TEST_F(AdminToolsTest, ARowTheFilterNoLongerTakesStaysInTheGridUntilTheUserLeavesIt)
{
    const auto shown = showAgeGroups("EEnergia IS NULL", 9000);
    ASSERT_TRUE(shown);
    TfrmTableEdit& form = *shown;
    ASSERT_EQ(form.Label3->text(), "4");
    QTableView* grid = form.DBGrid1;
    db::Table& table = form.Table1()->table();
    const int names = table.FieldIndex("Megnevezes");
    const int energy = table.FieldIndex("EEnergia"), energyMax = table.FieldIndex("MEnergia");
    ASSERT_EQ(energyMax, energy + 1);
    const GridKeys keys{grid, names};
    const auto rowOf = [&](const QString& name) { return keys.rowOf(name); };
    const auto typing = &GridKeys::typing;
    const auto type = &GridKeys::type;
    const auto editing = [&](const QString& name, int column) { return keys.editing(name, column); };
    // The grid shows these rows, and the count says as many.
    const auto shows = [&](int count) {
        return grid->model()->rowCount() == count && form.Label3->text() == QString::number(count);
    };
    const auto stored = [&](const char* name, const char* field) {
        return scalar(QStringLiteral("SELECT %1 FROM \"Raktar_1\\TapRendelet.DB\" WHERE Megnevezes = :n").arg(field),
                      {{":n", QString::fromUtf8(name)}});
    };

    const QString written = QStringLiteral("1–3 év");
    const QModelIndex start = grid->model()->index(rowOf(written), energy);
    ASSERT_TRUE(start.isValid());
    keys.doubleClick(start);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editing(written, energy); }));
    type("4 000");
    QTest::sendKeyEvent(QTest::Click, typing(), Qt::Key_Tab, QString(), Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editing(written, energyMax); }))
        << grid->currentIndex().row() << "," << grid->currentIndex().column();
    EXPECT_EQ(stored("1–3 év", "EEnergia").toInt(), 4000);
    EXPECT_TRUE(shows(4));
    type("5 000");
    QTest::keyClick(typing(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->indexWidget(grid->currentIndex()) && typing() == grid; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(stored("1–3 év", "EEnergia").toInt(), 4000);
    EXPECT_EQ(stored("1–3 év", "MEnergia").toInt(), 5000);
    EXPECT_EQ(grid->currentIndex().row(), rowOf(written));
    EXPECT_EQ(grid->currentIndex().column(), energyMax);
    EXPECT_EQ(grid->model()->index(rowOf(written), energyMax).data().toString(), "5000");
    EXPECT_TRUE(shows(4));

    // Down to the next row: the written one goes, the cell moved to stays the current one.
    const QString next = grid->model()->index(grid->currentIndex().row() + 1, names).data().toString();
    ASSERT_FALSE(next.isEmpty());
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(written) < 0 && shows(3); }))
        << grid->model()->rowCount() << " " << form.Label3->text().toStdString();
    EXPECT_EQ(grid->currentIndex().row(), rowOf(next));
    EXPECT_EQ(grid->currentIndex().column(), energyMax);

    // That row written out of the filter too, then left with a figure typed into the row below
    // at once, before anything else has run: the figure goes there.
    QTest::keyClick(grid, Qt::Key_Left);
    type("7 000");
    ASSERT_TRUE(QTest::qWaitFor([&] { return editing(next, energy); }));
    QTest::keyClick(typing(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->indexWidget(grid->currentIndex()) && typing() == grid; }));
    EXPECT_EQ(grid->currentIndex().row(), rowOf(next));
    EXPECT_TRUE(shows(3));
    const QString below = grid->model()->index(rowOf(next) + 1, names).data().toString();
    ASSERT_FALSE(below.isEmpty());
    QTest::keyClick(grid, Qt::Key_Down);
    type("6 000");
    ASSERT_TRUE(QTest::qWaitFor([&] { return editing(below, energy); }));
    QTest::keyClick(typing(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(next) < 0 && shows(2); }))
        << grid->model()->rowCount() << " " << form.Label3->text().toStdString();
    EXPECT_EQ(grid->currentIndex().row(), rowOf(below));
    EXPECT_EQ(grid->currentIndex().column(), energy);
    // Left again, the row below goes too (its figure took it out); nothing went elsewhere.
    QTest::keyClick(grid, Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(below) < 0 && shows(1); }));
    EXPECT_EQ(scalar("SELECT group_concat(Megnevezes || ':' || coalesce(EEnergia, '') || ':' || coalesce(MEnergia, ''), "
                     "' ') FROM (SELECT * FROM \"Raktar_1\\TapRendelet.DB\" WHERE EEnergia IS NOT NULL OR MEnergia "
                     "IS NOT NULL ORDER BY EEnergia)")
                  .toString(),
              QStringLiteral("1–3 év:4000.0:5000.0 %1:6000.0: %2:7000.0: 15. évtől:9000.0:").arg(below, next));
    EXPECT_TRUE(texts().isEmpty()) << texts().join('\n').toStdString();
}

// A click on another row ends the edit there: the figure is stored, the clicked cell is the
// current one, and the written row goes when the filter no longer takes it.
TEST_F(AdminToolsTest, AClickOnAnotherRowEndsTheEditThere)
{
    for (const char* filter : {"", "EEnergia IS NULL"}) {
        SCOPED_TRACE(filter);
        const auto shown = showAgeGroups(filter);
        ASSERT_TRUE(shown);
        TfrmTableEdit& form = *shown;
        QTableView* grid = form.DBGrid1;
        db::Table& table = form.Table1()->table();
        const GridKeys keys{grid, table.FieldIndex("Megnevezes")};
        const int energy = table.FieldIndex("EEnergia");
        const QModelIndex start = grid->model()->index(1, energy);
        const QString written = start.siblingAtColumn(keys.names).data().toString();
        keys.doubleClick(start);
        ASSERT_TRUE(QTest::qWaitFor([&] { return keys.editing(written, energy); }));
        GridKeys::type("4 000");
        const QModelIndex other = grid->model()->index(3, energy + 2);
        const QString clicked = other.siblingAtColumn(keys.names).data().toString();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(other).center());
        const int left = *filter ? 4 : 5;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return grid->model()->rowCount() == left && grid->currentIndex().row() == keys.rowOf(clicked)
                   && !grid->indexWidget(grid->currentIndex());
        })) << grid->currentIndex().row() << " " << grid->model()->rowCount();
        EXPECT_EQ(grid->currentIndex().column(), energy + 2);
        EXPECT_EQ(form.Label3->text(), QString::number(left));
        EXPECT_EQ(keys.rowOf(written) >= 0, !*filter);
        EXPECT_EQ(scalar("SELECT EEnergia FROM \"Raktar_1\\TapRendelet.DB\" WHERE Megnevezes = :n", {{":n", written}})
                      .toInt(),
                  4000);
        EXPECT_TRUE(texts().isEmpty()) << texts().join('\n').toStdString();
    }
}

TEST_F(AdminToolsTest, TheSqlPageRunsSavesAndRefusesWhatLeavesTheFolder)
{
    addMaterial("101", "0001");
    TfrmTableEdit form(ctx());
    // Each page's controls fit the window at its smallest.
    EXPECT_LE(form.layout()->minimumSize().width(), form.minimumWidth());
    form.spdSQL->click();
    EXPECT_TRUE(form.SqlMode);
    EXPECT_TRUE(form.Panel1->isHidden());
    EXPECT_FALSE(form.Panel2->isHidden());
    EXPECT_EQ(form.windowTitle(), "SQL editor - BDE alias: " + ctx().BDEalias);
    EXPECT_LE(form.layout()->minimumSize().width(), form.minimumWidth());
    EXPECT_LE(form.layout()->minimumSize().height(), form.minimumHeight());

    form.comSqlType->setCurrentIndex(3);
    Q_EMIT form.comSqlType->activated(3);
    EXPECT_EQ(form.memSQL->toPlainText(), "DELETE FROM <tábla>\nWHERE <feltételek>");

    form.memSQL->setPlainText("SELECT NyilvSzam, Megnevezes\nFROM \"Raktar_1\\Anyag.DB\"");
    form.SpeedButton2->click();
    EXPECT_EQ(form.Label7->text(), "1");
    EXPECT_FALSE(form.Image1->isHidden());
    EXPECT_EQ(form.DBGrid1->model()->rowCount(), 1);
    form.SpeedButton4->click();
    EXPECT_TRUE(QFile::exists(QDir(programPath).filePath("SQLresult.db")));

    form.memSQL->setPlainText(QStringLiteral("ATTACH '%1' AS kint").arg(tmp.filePath("kint.sqlite")));
    form.SpeedButton3->click();
    EXPECT_TRUE(shown("HIBA!", "Az SQL utasítás nem engedélyezett!"));
    EXPECT_FALSE(shown("Információ!", "Az SQL sikeresen végrehajtva."));
    // A file it cannot open is told in Hungarian, the statement not echoed.
    messages.clear();
    form.memSQL->setPlainText(QStringLiteral("ATTACH '%1' AS nincs").arg(QDir(dbPath).filePath("nincs.sqlite")));
    form.SpeedButton3->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "HIBA!");
    EXPECT_TRUE(messages[0].text.startsWith("Az adatbázis fájlja nem nyitható meg.")) << messages[0].text.toStdString();
    EXPECT_FALSE(messages[0].text.contains("ATTACH")) << messages[0].text.toStdString();
    form.memSQL->setPlainText("UPDATE \"Raktar_1\\Anyag.DB\" SET Csoport = '02'");
    form.SpeedButton3->click();
    EXPECT_TRUE(shown("Információ!", "Az SQL sikeresen végrehajtva."));
    EXPECT_FALSE(form.Image1->isVisibleTo(&form));
    // The execute button on a SELECT shows its rows instead of a bare success.
    messages.clear();
    addMaterial("101", "0002");
    form.memSQL->setPlainText("SELECT NyilvSzam, Csoport FROM \"Raktar_1\\Anyag.DB\"");
    form.SpeedButton3->click();
    EXPECT_FALSE(shown("Információ!", "Az SQL sikeresen végrehajtva."));
    EXPECT_EQ(form.DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(form.Label7->text(), "2");
    EXPECT_TRUE(form.Image1->isVisibleTo(&form));

    form.SpeedButton1->click();
    EXPECT_FALSE(form.SqlMode);
    EXPECT_EQ(form.windowTitle(), "Tábla editor");
}

// An SQL text that cannot be read is refused saying why, and the page keeps its text.
TEST_F(AdminToolsTest, AnSqlTextThatCannotBeReadIsRefusedSayingWhy)
{
    TfrmTableEdit form(ctx());
    form.memSQL->setPlainText("SELECT 1");
    const QString folder = QDir(programPath).filePath("lekerdezes.txt");
    ASSERT_TRUE(QDir().mkpath(folder));
    chooseFile(folder);
    messages.clear();
    form.SpeedButton5->click();
    EXPECT_TRUE(shown("HIBA!", "A fájl nem olvasható: " + folder + " (nem fájl, hanem mappa)"));
    EXPECT_EQ(form.memSQL->toPlainText(), "SELECT 1");
    // A readable one is loaded.
    const QString text = QDir(programPath).filePath("lekerdezes2.txt");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("SELECT 2\r\n");
    f.close();
    chooseFile(text);
    form.SpeedButton5->click();
    EXPECT_EQ(form.memSQL->toPlainText(), "SELECT 2\n");
    // A second name of the store room's file (closing a descriptor of it would let go of the
    // locks held on it) and a link are refused naming them; nothing is read through them.
    const QString second = QDir(programPath).filePath("masodik.txt");
    ASSERT_EQ(::link(QFile::encodeName(roomFile()).constData(), QFile::encodeName(second).constData()), 0);
    const QString linked = QDir(programPath).filePath("hivatkozas.txt");
    ASSERT_TRUE(QFile::link(text, linked));
    for (const QString& chosen : {second, linked}) {
        messages.clear();
        chooseFile(chosen);
        form.SpeedButton5->click();
        EXPECT_TRUE(shown("HIBA!", "hivatkozás (link) áll") && shown("HIBA!", chosen)) << texts().join('\n').toStdString();
        EXPECT_TRUE(form.memSQL->toPlainText() == "SELECT 2\n");  // not the file's bytes in the failure
    }
}

TEST_F(AdminToolsTest, AnImportRunsItsStepsAndStopsAtAFailingOne)
{
    addMaterial("101", "0001");
    const QString dir = tmp.filePath("kovra");
    QDir().mkpath(dir);
    using admintest::WriteDbf;
    WriteDbf(dir + "/KOVK002.DBF", {{"FOKSZLA", 'C', 3}, {"MEGNEV", 'C', 30}},
             {{QString("101"), QStringLiteral("Élelmiszer")}, {QString("101"), QStringLiteral("Dupla")}});
    messages.clear();
    TfrmConvert form(ctx());
    EXPECT_TRUE(shown("Információ", "készítsen mentést konverzió előtt"));
    // A folder of this machine is proposed, not a drive letter.
    EXPECT_EQ(QDir::fromNativeSeparators(form.Edit1->text()), QDir::homePath());
    EXPECT_EQ(form.ListBox1->selectedItems().size(), 5);
    form.Edit1->setText(QDir::toNativeSeparators(dir));
    QString asked;  // the picker opens in the folder already given
    widgets::SetFileHook([&](const widgets::FileRequest& r) {
        asked = r.directory;
        return QString();
    });
    form.SpeedButton1->click();
    EXPECT_EQ(asked, dir);

    // The ledger numbers alone: their duplicate reported once the step is done.
    form.ListBox1->clearSelection();
    form.ListBox1->item(3)->setSelected(true);
    form.btnStart->click();
    EXPECT_TRUE(shown("Figyelmeztetés", "Már létezik ilyen azonosítójú FK szám: 101\rA duplázást kihagytam."));
    EXPECT_TRUE(shown("Információ", "A konverzió befejeződött."));
    EXPECT_EQ(scalar("SELECT Megnevezes FROM \"Raktar_1\\Fokszam.DB\"").toString(), QStringLiteral("Élelmiszer"));

    // Materials without their file: refused before anything is emptied, and nothing after runs.
    messages.clear();
    TfrmConvert again(ctx());
    again.Edit1->setText(dir);
    again.btnStart->click();
    EXPECT_TRUE(shown("HIBA!", "A(z) KOVT002.DBF fájl nem található"));
    EXPECT_FALSE(shown("Információ", "A konverzió befejeződött."));
    EXPECT_EQ(rows("Anyag.DB"), 1);
    EXPECT_TRUE(again.btnStart->isEnabled());

    // The opening stock with its date prompt cancelled leaves the ledger alone.
    exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, TetelMenny, "
         "KeszletMenny, KeszletErtek) VALUES ('24000001', '2024-02-01', 'BE', '01', '101', '0001', 1, 1, 10)");
    WriteDbf(dir + "/KOVR001.DBF",
             {{"FOKSZLA", 'C', 3}, {"NYSZAM", 'C', 4}, {"BK", 'C', 2}, {"MENNY", 'N', 10, 3}, {"ERTEK", 'N', 10, 2},
              {"DATUM", 'D', 8}},
             {{QString("101"), QString("0001"), QString("BE"), 5.0, 50.0, QDate(2024, 1, 10)}});
    again.ListBox1->clearSelection();
    again.ListBox1->item(4)->setSelected(true);
    dialogs.push_back([](QDialog*) { return int(QDialog::Rejected); });
    messages.clear();
    again.btnStart->click();
    EXPECT_EQ(scalar("SELECT BizSzam FROM \"Raktar_1\\Raktar.DB\"").toString(), "24000001");
    EXPECT_FALSE(shown("Információ", "A konverzió befejeződött."));
    EXPECT_TRUE(shown("Információ", "A konverziót megszakította, semmi nem lett importálva."));
    // With a step done before it, the message says what did go in.
    again.ListBox1->item(3)->setSelected(true);
    dialogs.push_back([](QDialog*) { return int(QDialog::Rejected); });
    messages.clear();
    again.btnStart->click();
    EXPECT_TRUE(shown("Információ", "a raktár tételei nem változtak, az előtte kiválasztott törzsadatok"));
    EXPECT_FALSE(shown("Információ", "A konverzió befejeződött."));
    // Answered: the opening row of the year replaces the ledger.
    dialogs.push_back([](QDialog* d) {
        d->findChild<QDateEdit*>("DateTimePicker1")->setDate(QDate(2024, 1, 1));
        return int(QDialog::Accepted);
    });
    TfrmConvert third(ctx());
    third.Edit1->setText(dir);
    third.ListBox1->clearSelection();
    third.ListBox1->item(4)->setSelected(true);
    third.btnStart->click();
    EXPECT_EQ(scalar("SELECT BizSzam || ' ' || TetelMenny || ' ' || Datum FROM \"Raktar_1\\Raktar.DB\"").toString(),
              "00000000 5.0 2024-01-01");
}

TEST_F(AdminToolsTest, TwoExportsInOneWindowTakeTwoBatchNumbers)
{
    exec("INSERT INTO \"Raktar_1\\Tablo.DB\" (Tabloszam, NyitoDatum, ZaroDatum) VALUES ('007', '2024-01-01', "
         "'2024-01-31')");
    const QString out = tmp.filePath("zaq");
    QDir().mkpath(out);
    TfrmZAQexport form(ctx());
    EXPECT_EQ(form.edtKoteg->text(), "001");
    EXPECT_EQ(form.dblTablo->currentText(), "007");
    EXPECT_EQ(form.memStatus->toPlainText(), "Státusz - ok.");

    // A unit number that would lead the files elsewhere is refused on its field.
    form.edtEgys->setText("../x");
    bool asked = false;
    widgets::SetFileHook([&](const widgets::FileRequest&) {
        asked = true;
        return out;
    });
    form.btnExport->click();
    EXPECT_TRUE(shown("HIBA!", "Csak betű és számjegy adható meg!"));
    EXPECT_FALSE(asked);

    form.edtEgys->setText("0000");
    form.btnExport->click();
    EXPECT_TRUE(asked);
    EXPECT_EQ(form.ExportDir, out + "/");
    EXPECT_EQ(form.edtKoteg->text(), "002");
    EXPECT_TRUE(form.memStatus->toPlainText().endsWith("-= Minden fájl exportálva! =-"));
    form.btnExport->click();
    EXPECT_EQ(form.edtKoteg->text(), "003");
    EXPECT_EQ(ctx().GetKoteg(), "003");
    for (const char* name : {"AH0000TF.001", "AH0000TF.002", "AH0000MG.002"})
        EXPECT_TRUE(QFile::exists(out + "/" + name)) << name;

    // Past 999 the batch has four digits, and the edit shows them.
    form.edtKoteg->setText("999");
    form.btnExport->click();
    EXPECT_EQ(form.edtKoteg->text(), "1000");
    EXPECT_TRUE(QFile::exists(out + "/AH0000TT.999"));
}

// Leaving a setting writes it only when it can be taken; typed or pasted text stays
// whole in the field and is refused with the setting's limit.
TEST_F(AdminToolsTest, TheExportSettingsRefuseWhatTheyCannotTakeOnTheField)
{
    TfrmZAQexport form(ctx());
    const struct {
        QLineEdit* edit;
        const char* typed;
        const char* refusal;  // empty: taken
        QString (WorkContext::*stored)() const;
    } cases[] = {
        {form.edtKoteg, "12a", "Kötegszám: Csak számjegy adható meg!", &WorkContext::GetKoteg},
        {form.edtKoteg, "", "Kötegszám: Csak számjegy", &WorkContext::GetKoteg},
        {form.edtKoteg, "0042", "Kötegszám: legfeljebb 3 karakter", &WorkContext::GetKoteg},
        {form.edtKoteg, "042", "", &WorkContext::GetKoteg},
        {form.edtAdosz, "1234567890123456", "Adószám: legfeljebb 11 karakter adható meg, a beírt szöveg 16",
         &WorkContext::GetAdosz},
        {form.edtAdosz, "1234-567", "Adószám: Csak számjegy", &WorkContext::GetAdosz},
        {form.edtAdosz, "12345678901", "", &WorkContext::GetAdosz},
        {form.edtCegAzon, "AB", "Cégazonosító: legfeljebb 1 karakter", &WorkContext::GetCegAzon},
        {form.edtEgys, "12345", "Egységszám: legfeljebb 4 karakter", &WorkContext::GetEgys},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString before = (ctx().*c.stored)();
        messages.clear();
        c.edit->clear();
        c.edit->insert(QString::fromUtf8(c.typed));  // as pasted
        EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.typed));
        Q_EMIT c.edit->editingFinished();
        if (*c.refusal) {
            EXPECT_TRUE(shown("HIBA!", QString::fromUtf8(c.refusal))) << texts().join(" / ").toStdString();
            EXPECT_EQ((ctx().*c.stored)(), before);
            EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.typed));
        } else {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ((ctx().*c.stored)(), QString::fromUtf8(c.typed));
        }
    }
    // A form opened again shows what was stored, not the refused text.
    TfrmZAQexport again(ctx());
    EXPECT_EQ(again.edtKoteg->text(), "042");
    EXPECT_EQ(again.edtAdosz->text(), "12345678901");
}
