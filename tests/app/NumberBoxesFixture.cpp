/*
 * Reaches a number box as a user would and reads it back. SetUp logs in with every screen
 * registered, loads the demo kitchen and keeps its Monday. typeInto installs a modal hook and
 * triggers a main menu item. Windows other than the box's own are handed to their steps in the
 * way, looked up by object name. In the box's window the text is typed, read by Tab, Enter or a
 * button, and the resulting messages and focus go to `after`. The static helpers build the steps
 * and the prepare and open callbacks those ways use.
 */
#include "NumberBoxesFixture.h"
#include "WaitFor.h"

#include "DemoKitchen.h"
#include "EveryScreen.h"
#include "db/Database.h"
#include "shell/MainWindow.h"
#include "widgets/FlEdit.h"
#include "widgets/Modal.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace gabrolix;

void NumberBoxesTest::SetUp()
{
    ShellTest::SetUp();
    LogInToEveryScreen(ctx());
    demo::LoadDemoKitchen(ctx().Db(), QStringLiteral(GABROLIX_RESOURCES "/demo"), 1, QDate::currentDate());
    // Kept for NewMenuLine, which puts new menu lines on this day.
    monday = demo::DemoMonday(QDate::currentDate());
}

void NumberBoxesTest::TearDown()
{
    // Cleared because a hook left behind could still hold lambdas that captured a finished test's
    // locals by reference.
    widgets::SetModalHook({});
    ShellTest::TearDown();
}

QVariant NumberBoxesTest::scalar(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params)
{
    return ctx().Db().scalar(sql, params);
}

QAbstractButton* NumberBoxesTest::ButtonOf(QDialog* d, const char* name)
{
    auto* b = d->findChild<QAbstractButton*>(QLatin1String(name));
    // EXPECT rather than ASSERT, so a missing button is reported but null is still returned to the
    // caller.
    EXPECT_NE(b, nullptr) << name;
    return b;
}

NumberBoxesTest::Step NumberBoxesTest::Click(const char* button)
{
    // The step copies only the name's pointer. Rejected is returned so the window ends once the
    // click has done its work.
    return [button](QDialog* d) {
        if (QAbstractButton* b = ButtonOf(d, button))
            b->click();
        return int(QDialog::Rejected);
    };
}

void NumberBoxesTest::PickRow(QDialog* d, const char* grid, const QString& text)
{
    auto* view = d->findChild<QTableView*>(QLatin1String(grid));
    ASSERT_NE(view, nullptr) << grid;
    const QAbstractItemModel* m = view->model();
    // Searches row by row, then column by column, so when two rows show the text the upper one
    // becomes current.
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString() == text) {
                view->setCurrentIndex(m->index(r, c));
                return;
            }
    FAIL() << grid << " shows no " << text.toStdString();
}

void NumberBoxesTest::Choose(QDialog* d, const char* combo, const QString& key)
{
    auto* box = d->findChild<QComboBox*>(QLatin1String(combo));
    ASSERT_NE(box, nullptr) << combo;
    // Matches the item's data, not its shown text. activated is emitted by hand because
    // setCurrentIndex alone does not emit it, and handlers listening for a user's choice would
    // otherwise not run.
    const int i = box->findData(key);
    ASSERT_GE(i, 0) << combo << " offers no " << key.toStdString();
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
}

void NumberBoxesTest::SetDate(QDialog* d, const char* name, const QDate& date)
{
    auto* box = d->findChild<QDateEdit*>(QLatin1String(name));
    ASSERT_NE(box, nullptr) << name;
    box->setDate(date);
}

void NumberBoxesTest::Type(QLineEdit* e, const QString& text)
{
    // Focus by Tab reason, as a user enters the box. Selecting all makes the typed text replace
    // the old one instead of adding to it.
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    QTest::keyClicks(e, text);
}

std::function<void(QDialog*)> NumberBoxesTest::DocumentItem(const char* nyilv)
{
    return [nyilv](QDialog* d) {
        Choose(d, "dbcFokszam", "101");
        auto* code = d->findChild<QLineEdit*>("edtAnyagKod");
        Type(code, QString::fromLatin1(nyilv));
        QTest::keyClick(code, Qt::Key_Return);
    };
}

std::function<void(QDialog*)> NumberBoxesTest::MenuMaterial(const char* nyilv)
{
    return [nyilv](QDialog* d) {
        ButtonOf(d, "rbAnyag")->click();
        Choose(d, "dbcFokszam", "101");
        Choose(d, "dbcAnyag", QString::fromLatin1(nyilv));
    };
}

std::map<QString, NumberBoxesTest::Step> NumberBoxesTest::NewMenuLine(const char* browse) const
{
    // Monday is copied into the lambda so the step does not hold on to the fixture.
    const QDate day = monday;
    return {{QString::fromLatin1(browse), [day](QDialog* d) {
                 SetDate(d, "dtpEtlap", day);
                 // The date is set before the add button, so the new line goes onto that day.
                 return Click("btnFelvitel")(d);
             }}};
}

std::function<void(QDialog*)> NumberBoxesTest::SetBox(const char* name, double value)
{
    return [name, value](QDialog* d) { d->findChild<widgets::FlEdit*>(QLatin1String(name))->SetValue(value); };
}

namespace {

// The cell of a grid: the row with a cell showing `rowText`, the column titled `column`.
QModelIndex CellOf(QDialog* d, const char* grid, const QString& rowText, const QString& column)
{
    auto* view = d->findChild<QTableView*>(QLatin1String(grid));
    EXPECT_NE(view, nullptr) << grid;
    if (!view)
        return {};
    const QAbstractItemModel* m = view->model();
    // No break, so when two columns share the title the rightmost one is used.
    int col = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == column)
            col = c;
    EXPECT_GE(col, 0) << grid << " has no column " << column.toStdString();
    // Any column may match the row text, but the cell returned is always in the titled column.
    for (int r = 0; r < m->rowCount() && col >= 0; ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString() == rowText)
                return m->index(r, col);
    // ADD_FAILURE, since a function returning a value cannot use FAIL; the caller gets an invalid
    // index.
    ADD_FAILURE() << grid << " shows no " << rowText.toStdString();
    return {};
}

}  // namespace

QLineEdit* NumberBoxesTest::OpenCell(QDialog* d, const char* grid, const QString& rowText, const QString& column)
{
    const QModelIndex cell = CellOf(d, grid, rowText, column);
    if (!cell.isValid())
        return nullptr;
    auto* view = d->findChild<QTableView*>(QLatin1String(grid));
    view->setCurrentIndex(cell);
    view->edit(cell);
    // Null when the cell was not found or the widget at the cell is not a line edit.
    return qobject_cast<QLineEdit*>(view->indexWidget(cell));
}

QVariant NumberBoxesTest::CellNumber(QDialog* d, const char* grid, const QString& rowText, const QString& column)
{
    const QModelIndex cell = CellOf(d, grid, rowText, column);
    const QString shown = cell.data().toString();
    // A blank cell gives a null QVariant, so it is told apart from a cell showing zero.
    if (shown.trimmed().isEmpty())
        return {};
    // "1 500,000": the thousands grouped by blanks, a decimal comma.
    QString digits = shown;
    // Strips ordinary, no-break and narrow no-break spaces: "1 500,000" becomes "1500.000", which
    // reads as 1500.0.
    digits.remove(QRegularExpression(QStringLiteral("[\\s\\x{00A0}\\x{202F}]"))).replace(u',', u'.');
    bool ok = false;
    const double v = digits.toDouble(&ok);
    EXPECT_TRUE(ok) << shown.toStdString();
    return ok ? QVariant(v) : QVariant();
}

bool NumberBoxesTest::typeInto(shell::TFormMain& main, const BoxWay& w, const QString& text,
                               const std::function<void(QDialog*, QLineEdit*)>& before,
                               const std::function<void(const Read&)>& after)
{
    bool reached = false;
    widgets::SetModalHook([&](QDialog* d) {
        if (d->objectName() != QLatin1String(w.window)) {
            const auto step = w.way.find(d->objectName());
            EXPECT_NE(step, w.way.end()) << "a window off the way: " << d->objectName().toStdString();
            // A window off the way is rejected after the failure, so the walk does not hang on it.
            return step != w.way.end() ? step->second(d) : int(QDialog::Rejected);
        }
        reached = true;
        d->show();
        QApplication::setActiveWindow(d);
        // The window must be active before typing, or the key clicks would not reach the focused
        // box.
        EXPECT_TRUE(QTest::qWaitForWindowActive(d, gabrolix::testing::kStateCapMs));
        if (w.prepare)
            w.prepare(d);
        QLineEdit* box = w.open ? w.open(d) : d->findChild<QLineEdit*>(QLatin1String(w.box));
        EXPECT_NE(box, nullptr) << w.box;
        if (!box)
            return int(QDialog::Rejected);
        EXPECT_EQ(box->objectName(), QLatin1String(w.box));
        if (before)
            before(d, box);
        Type(box, text);
        messages.clear();
        // No reader: the box is left with Tab. kEnter: Return is pressed in the box. Anything
        // else: it names the button to click.
        if (!w.reader)
            QTest::keyClick(box, Qt::Key_Tab);
        else if (QLatin1String(w.reader) == QLatin1String(kEnter))
            QTest::keyClick(box, Qt::Key_Return);
        else if (QAbstractButton* b = ButtonOf(d, w.reader))
            QTest::mouseClick(b, Qt::LeftButton);
        // A grid's cell is told of its refusal once its editor has closed.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // focus is null when the widget holding the focus is not a line edit.
        Read read{d, box, {}, qobject_cast<QLineEdit*>(QApplication::focusWidget())};
        for (const auto& m : messages)
            read.said << m.text;
        if (after)
            after(read);
        // A grid's cell opened again over a refused text: the user lets it go before the window closes.
        if (w.open && read.focus && QApplication::focusWidget() == read.focus) {
            QTest::keyClick(read.focus, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
        return int(QDialog::Rejected);
    });
    answers.clear();
    main.action(QLatin1String(w.item))->trigger();
    // Cleared before returning, because the hook captured `w`, `reached` and the callbacks by
    // reference, and those end with this call.
    widgets::SetModalHook({});
    return reached;
}
