/*
 * Edits one table of a dBase or SQLite file in a grid, with a navigator, an order choice, a
 * filter, and table checking, index regeneration, packing and a one-time code page conversion of
 * the material names; a second page runs SQL through a console and shows a query's rows in the
 * same grid. TableEditModel turns a typed cell into a write: it posts at once for a row in browse
 * state, or fills the edit or insert buffer. It puts its reload off until the cell editor has
 * closed, and TableEditGrid's closeEditor and currentChanged drive that reload. The window owns
 * the edited table and the console, which is made on first use, and sets which dataset the model
 * shows. SqlMode chooses the visible panel, and updateButtons must run after each state change so
 * that the buttons and the model's editable flag follow the dataset.
 */
#include "admin/forms/TableEdit.h"

#include "admin/Error.h"
#include "base/CodePage.h"
#include "db/NoFollow.h"
#include "db/SystemError.h"
#include "db/Value.h"
#include "shell/core/WorkContext.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"
#include "widgets/FlEdit.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"
#include "widgets/Navigator.h"
#include "widgets/TypedCell.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace gabrolix::adminforms {

// ---------------------------------------------------------------- grid model

// The browse model with cells typed into: a cell of a row in browse state is
// written at once; while the navigator has the dataset in edit or insert state,
// the typed values wait in its buffer (the new row shows last) until "Mentés".
// A row written under a filter stays shown until the user leaves it, whatever the
// filter says of it meanwhile, so that the next cell typed still has its row.
class TableEditModel : public widgets::DataSetModel {
public:
    using DataSetModel::DataSetModel;
    // Set only by the window's updateButtons, to whether the open table can be written; while
    // false, flags offers no editing and setData refuses every write.
    bool editable = false;
    // Called at the end of each reload that reloadIfDue performs; the window uses it to refresh
    // the record count.
    std::function<void()> onReloaded;  // the rows shown may have changed

    // In insert state, one row past the dataset's rows stands for the buffered new record: with 10
    // rows in the dataset the grid shows 11, and row 10 is the buffer.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return DataSetModel::rowCount(parent) + (!parent.isValid() && inserting() ? 1 : 0);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = DataSetModel::flags(index);
        // Graphic fields are never offered for typing, even in a writable table.
        if (editable && index.isValid() && dataSet() && dataSet()->FieldDefAt(index.column()).type != db::FieldType::Graphic)
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        // The buffered row is read from the dataset's current field values rather than from the
        // base model, so values typed before "Mentés" show; a null field shows as empty text.
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && buffered(index.row())) {
            db::DataSet* ds = dataSet();
            const QVariant v = ds->Fields(index.column()).Value();
            return v.isNull() ? QString() : db::VariantToPlainText(v, ds->FieldDefAt(index.column()).type);
        }
        // Other rows open their editor on the text the cell shows.
        if (role == Qt::EditRole)
            return displayText(index.row(), index.column());
        return DataSetModel::data(index, role);
    }
    // Gets its result in one of two ways. A buffered row only has its field set. A browse row is
    // moved to, put in edit state, set and posted at once. Any throw cancels a browse write, shows
    // the message and schedules a reload, and setData then returns false.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid() || !editable)
            return false;
        db::DataSet* ds = dataSet();
        const int field = index.column();
        // The refusal is checked first so that the user sees the reason; the second parse below
        // can then take its value for granted.
        const QString refusal = refusalOf(index, value.toString());
        if (!refusal.isEmpty()) {
            widgets::ErrorMessage(refusal);
            return false;
        }
        const auto parsed = admin::ParseCell(ds->FieldDefAt(field), value.toString());
        const bool inBuffer = buffered(index.row());
        try {
            // Stays -1 for a buffered write, which has no posted row to remember.
            qint64 written = -1;
            if (!inBuffer) {
                // A click on another row (or a move out of the editor) ends the edit with the
                // grid already there: that row, taken before the post reorders the rows, is
                // the one to stay on.
                const QModelIndex at = view() ? view()->currentIndex() : QModelIndex();
                // Remembers the row the grid moved to as this write ended, but only a different,
                // unbuffered row; otherwise -1.
                m_next = at.isValid() && at.row() != index.row() && !buffered(at.row()) ? ds->BookmarkAt(at.row()) : -1;
                ds->MoveTo(index.row());
                // A filter may drop the row once it is posted, so its bookmark is taken first,
                // while MoveTo still reaches it.
                written = ds->GetBookmark();  // before the post: a filter may leave the row out
                ds->Edit();
            }
            ds->Fields(field).SetValue(*parsed);
            if (!inBuffer) {
                ds->Post();
                // Recorded only after a successful post; reloadIfDue uses it when the grid did not
                // move elsewhere.
                m_written = written;
                // Under a filter the written row is held, so it stays shown until the user leaves
                // it, whatever the filter now says of it.
                if (db::Table* t = filteredTable())
                    t->HoldRow(written);
            }
        } catch (const std::exception& e) {
            // A buffered write is not cancelled: the edit or insert stays open for the user to
            // mend, post or cancel with the navigator.
            if (!inBuffer)
                ds->Cancel();
            const auto* known = dynamic_cast<const db::DbError*>(&e);
            widgets::ErrorMessage(known ? QString::fromStdString(known->what()) : QString::fromStdString(e.what()));
            // The reload also runs after a failure, so that the grid drops the refused text and
            // shows the dataset as it is.
            reloadAfterEdit();
            return false;
        }
        // A buffered row is not reordered before its post, so one changed cell is enough; a posted
        // row may move, so the rows are reloaded.
        if (inBuffer)
            Q_EMIT dataChanged(index, index);
        else
            reloadAfterEdit();  // the row may have moved in the order
        return true;
    }

    // What the refusal of a text typed into the cell says; empty: the field takes it.
    QString refusalOf(const QModelIndex& index, const QString& typed) const
    {
        QString why;
        if (admin::ParseCell(dataSet()->FieldDefAt(index.column()), typed, &why))
            return {};
        return why.isEmpty() ? widgets::FlEdit::ErrorText : widgets::FlEdit::ErrorText + u'\r' + why;
    }

    // True only for an active dataset in insert state; the extra row of rowCount and the window's
    // jump to the new row both depend on it.
    bool inserting() const
    {
        db::DataSet* ds = dataSet();
        return ds && ds->Active() && ds->state() == db::DataSet::State::Insert;
    }

    // Called as the cell's editor closes: the reload an edit or a move made due, the row the
    // user is on (by its key: the order may have moved it) and the column staying the current
    // cell. False when that row is no longer there.
    bool reloadIfDue()
    {
        // Returns true when nothing is due or an editor is still open. Otherwise it clears the
        // flag and releases the held row if the user has left it. It then goes to the row the user
        // is on, reloads, and restores the column. Example: a cell of row 3 (bookmark 42) is
        // written, and a click on row 7 (bookmark 57) ends the edit. Then m_written is 42 and
        // m_next is 57, so stay is 57. The hold on 42 is released, and the dataset returns to 57
        // after the reload.
        QTableView* grid = view();
        // An open editor's closing comes here again: a reset now would take it from its user.
        if (!m_reloadDue || (grid && grid->indexWidget(grid->currentIndex())))
            return true;
        m_reloadDue = false;
        const int column = grid ? grid->currentIndex().column() : -1;
        db::DataSet* ds = dataSet();
        // The row clicked to wins over the row written, since the user has moved on.
        const qint64 stay = m_next >= 0 ? m_next : m_written;  // the row the user is on
        // Both are cleared before anything can throw, so that a failed jump is not repeated on the
        // next reload.
        m_next = m_written = -1;
        bool kept = true;
        if (ds && ds->Active() && ds->state() == db::DataSet::State::Browse) {
            try {
                // With no row recorded, the dataset's current row counts as the row the user is
                // on.
                const qint64 here = stay >= 0 ? stay : ds->GetBookmark();
                db::Table* t = filteredTable();
                // A held row of 0 means none is held.
                if (t && t->HeldRow() != 0 && t->HeldRow() != here)
                    t->HoldRow(0);  // left: the filter applies to it again
                if (stay >= 0 && ds->GetBookmark() != stay)
                    ds->GotoBookmark(stay);
            } catch (const db::DbError&) {
                // The bookmark's row is no longer among those shown, for example after another
                // user deleted it; the grid then clears its current cell.
                kept = false;  // gone from the rows shown
            }
        }
        // The reload runs whenever it was due, even when the dataset is not in browse state.
        reload();
        const QModelIndex current = grid ? grid->currentIndex() : QModelIndex();
        // The column noted before the reset is put back on whatever row is current after it.
        if (current.isValid() && column > 0 && column < columnCount())
            grid->setCurrentIndex(index(current.row(), column));
        if (onReloaded)
            onReloaded();
        return kept;
    }

    // The grid's current cell moved: on a row other than the one held, that row is let go
    // once no editor is open (the editor's closing, or the next turn of the event loop).
    void currentMoved()
    {
        db::Table* t = filteredTable();
        const QModelIndex current = view() ? view()->currentIndex() : QModelIndex();
        if (t && t->HeldRow() != 0 && current.isValid() && !buffered(current.row())
            && t->BookmarkAt(current.row()) != t->HeldRow())
            reloadAfterEdit();
    }

private:
    // Once the cell's editor has closed (or at the next turn of the event loop for a write
    // without one): a reset inside the grid's commit takes the editor from the grid, which
    // then hands it back its event filter, and the orphan reports its every later focus
    // change to a grid that no longer knows it.
    void reloadAfterEdit()
    {
        // When the editor's own closing runs reloadIfDue first, the queued call finds the flag
        // cleared and does nothing.
        m_reloadDue = true;
        QMetaObject::invokeMethod(this, [this] { reloadIfDue(); }, Qt::QueuedConnection);
    }

    // Rows are held only in an active, filtered Table; for query results and unfiltered tables
    // this is null, and holding is skipped.
    db::Table* filteredTable() const
    {
        auto* t = dynamic_cast<db::Table*>(dataSet());
        return t && t->Active() && t->Filtered() ? t : nullptr;
    }

    // In insert state only the extra last row is the buffer; in edit state it is the row whose
    // index equals the dataset's RecNo.
    bool buffered(int row) const
    {
        db::DataSet* ds = dataSet();
        if (!ds || !ds->Active())
            return false;
        if (ds->state() == db::DataSet::State::Insert)
            return row == DataSetModel::rowCount();
        return ds->state() == db::DataSet::State::Edit && row == ds->RecNo();
    }

    // Set by reloadAfterEdit and cleared only by reloadIfDue when it actually reloads.
    bool m_reloadDue = false;
    qint64 m_written = -1;  // the bookmark of the row a cell was written into
    qint64 m_next = -1;     // of the row the grid moved to as the write ended it
};

// The grid: the reload a written cell made due comes once its editor has gone, and before
// the move Tab or Shift+Tab asks for, so that the move starts from the written cell.
class TableEditGrid : public QTableView {
public:
    // The model must outlive the grid's calls into it; the window creates it first and keeps both.
    TableEditGrid(QWidget* parent, TableEditModel* model) : QTableView(parent), m_model(model) {}

protected:
    // A Tab or Shift+Tab hint is first replaced by NoHint, so that the grid does not move before
    // the reload. Once reloadIfDue has put the current cell back, a second call with no editor and
    // the original hint performs the move from the written cell.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        const bool moves = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
        const int column = currentIndex().column();
        // The column is read before closing: the reset inside reloadIfDue can leave the grid with
        // another current index.
        QTableView::closeEditor(editor, moves ? QAbstractItemDelegate::NoHint : hint);
        if (m_model->reloadIfDue()) {
            // A column sized to its blank cells would show the figure just written cut.
            if (column >= 0 && sizeHintForColumn(column) > columnWidth(column))
                setColumnWidth(column, sizeHintForColumn(column));
            // The second call passes no editor, because the first call has already closed it; only
            // the hint's move is left to perform.
            if (moves)
                QTableView::closeEditor(nullptr, hint);
            return;
        }
        // The written row is no longer there (another user deleted it): no cell is current, so
        // that what is typed next goes into no other row.
        selectionModel()->clear();
    }
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QTableView::currentChanged(current, previous);
        // Runs after the base class, so the model sees the new current index.
        m_model->currentMoved();  // the current cell now: an edit this move ended may have reloaded
    }

private:
    TableEditModel* m_model;
};

// ---------------------------------------------------------------- window

namespace {

QToolButton* Speed(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setIconSize(QSize(22, 22));
    return b;
}

QLabel* Indicator(QWidget* parent, const char* name, const QColor& colour)
{
    // A 16-pixel transparent square with an antialiased filled circle, outlined in the colour
    // darkened to 150 percent; the SQL page uses two of these as a result lamp.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(colour.darker(150));
        p.setBrush(colour);
        p.drawEllipse(2, 2, 12, 12);
    }
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setPixmap(pm);
    return l;
}

void Show(const QString& caption, int kind, const QString& text)
{
    // The kind is passed straight to widgets::Message; the only answer offered is "OK".
    widgets::Message(caption, kind, text, {QStringLiteral("OK")});
}

// The table of a file with several: chosen from a list.
QString ChooseTable(QWidget* parent, const QStringList& tables)
{
    // The first table is preselected, and a double click accepts the dialog like "OK". Cancelling,
    // or having no current item, gives an empty name, which OpenFile treats as "open nothing".
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("frmTablaValaszto"));
    dlg.setWindowTitle(QStringLiteral("Tábla kiválasztása"));
    auto* list = widgets::Named(new QListWidget(&dlg), "lstTablak");
    list->addItems(tables);
    list->setCurrentRow(0);
    auto* ok = widgets::Button(&dlg, "btnOK", QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = widgets::Button(&dlg, "btnMegse", QStringLiteral("Mégse"));
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(list);
    layout->addLayout(widgets::ButtonRow({ok}, {cancel}));
    dlg.resize(300, 400);
    if (widgets::ExecModal(&dlg) != QDialog::Accepted || !list->currentItem())
        return QString();
    return list->currentItem()->text();
}

// The grid background while the SQL page is shown, so that query results are told apart from an
// edited table.
const QColor kSqlGreen(192, 220, 192);
// 16 << 20 is 16,777,216 bytes, the most SpeedButton5Click reads from an SQL text file.
const qint64 kSqlTextLimit = qint64(16) << 20;  // far beyond any statement typed or kept by hand

}  // namespace

TfrmTableEdit::TfrmTableEdit(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmTableEdit"));
    setWindowTitle(QStringLiteral("Tábla editor"));
    setMinimumSize(640, 457);
    resize(900, 600);

    // ---- table page
    Panel1 = widgets::Named(new QFrame(this), "Panel1");
    spdSQL = Speed(Panel1, "spdSQL", QStyle::SP_ComputerIcon, QStringLiteral("Váltás SQL-re"));
    spdOpen = Speed(Panel1, "spdOpen", QStyle::SP_DialogOpenButton, QStringLiteral("Tábla megnyitása"));
    spdCheck = Speed(Panel1, "spdCheck", QStyle::SP_DialogApplyButton, QStringLiteral("Tábla ellenőrzése"));
    spdIndex = Speed(Panel1, "spdIndex", QStyle::SP_BrowserReload, QStringLiteral("Index újragenerálás"));
    spdCompress = Speed(Panel1, "spdCompress", QStyle::SP_DriveHDIcon, QStringLiteral("Tömörítés, javítás"));
    spdChar = Speed(Panel1, "spdChar", QStyle::SP_FileDialogContentsView, QStringLiteral("Anyag tábla karakterkonverzió!"));
    // The question mark: the style's own help icon is a lifebuoy that reads as a close button.
    spdHelp = Speed(Panel1, "spdHelp", QStyle::SP_MessageBoxQuestion, QStringLiteral("Súgó"));
    // The table page's navigator, whose insert, edit, delete and post buttons are enabled only for
    // a writable table.
    DBNavigator1 = new widgets::Navigator(Panel1, "DBNavigator1");
    GroupBox1 = widgets::Named(new QGroupBox(QStringLiteral("Tábla paraméterek"), Panel1), "GroupBox1");
    ComboBox1 = widgets::Named(new QComboBox(GroupBox1), "ComboBox1");
    Label4 = widgets::Named(new QLabel(GroupBox1), "Label4");
    Label4->setWordWrap(true);
    Label3 = widgets::Named(new QLabel(QStringLiteral("0"), GroupBox1), "Label3");
    edtSzuro = widgets::Named(new QLineEdit(GroupBox1), "edtSzuro");
    edtSzuro->setToolTip(QStringLiteral("pl.: nyilvszam='0010' AND ertek=1234"));
    chkSzuro = widgets::Named(new QCheckBox(QStringLiteral("Szűrés engedélyezése"), GroupBox1), "chkSzuro");
    {
        // Rows are the order name, the order's fields, the record count with the filter switch,
        // and the filter text across all four columns.
        auto* g = new QGridLayout(GroupBox1);
        g->addWidget(new QLabel(QStringLiteral("Indexnév:"), GroupBox1), 0, 0);
        g->addWidget(ComboBox1, 0, 1, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Index:"), GroupBox1), 1, 0, Qt::AlignTop);
        g->addWidget(Label4, 1, 1, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Rekordszám:"), GroupBox1), 2, 0);
        g->addWidget(Label3, 2, 1);
        g->addWidget(chkSzuro, 2, 3, Qt::AlignRight);
        g->addWidget(edtSzuro, 3, 0, 1, 4);
        g->setColumnStretch(1, 1);
    }
    {
        auto* tools = new QHBoxLayout;
        for (QToolButton* b : {spdSQL, spdOpen, spdCheck, spdIndex, spdCompress, spdChar, spdHelp})
            tools->addWidget(b);
        tools->addStretch();
        auto* left = new QVBoxLayout;
        left->addLayout(tools);
        left->addWidget(DBNavigator1);
        left->addStretch();
        auto* row = new QHBoxLayout(Panel1);
        row->setContentsMargins(0, 0, 0, 0);
        row->addLayout(left);
        row->addWidget(GroupBox1, 1);
    }

    // ---- SQL page
    Panel2 = widgets::Named(new QFrame(this), "Panel2");
    SpeedButton1 = Speed(Panel2, "SpeedButton1", QStyle::SP_ArrowBack, QStringLiteral("Vissza táblaszerkesztőhöz"));
    comSqlType = widgets::Named(new QComboBox(Panel2), "comSqlType");
    // The combo's index is passed unchanged to SqlConsole::Template, so this item order must match
    // the templates.
    comSqlType->addItems({QStringLiteral("<egyéni>"), QStringLiteral("SELECT"), QStringLiteral("UPDATE"),
                          QStringLiteral("DELETE"), QStringLiteral("INSERT")});
    memSQL = widgets::Named(new QPlainTextEdit(Panel2), "memSQL");
    memSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    memSQL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memSQL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The fixed height leaves the rest of the window to the grid.
    memSQL->setFixedHeight(120);
    SpeedButton2 = Speed(Panel2, "SpeedButton2", QStyle::SP_FileDialogListView, QStringLiteral("Lekérdezés táblába"));
    SpeedButton3 = Speed(Panel2, "SpeedButton3", QStyle::SP_MediaPlay, QStringLiteral("SQL"));
    SpeedButton4 = Speed(Panel2, "SpeedButton4", QStyle::SP_DialogSaveButton, QStringLiteral("Eredménytábla mentése"));
    SpeedButton5 = Speed(Panel2, "SpeedButton5", QStyle::SP_DirOpenIcon, QStringLiteral("SQL betöltése"));
    SpeedButton6 = Speed(Panel2, "SpeedButton6", QStyle::SP_FileIcon, QStringLiteral("SQL mentése"));
    Label7 = widgets::Named(new QLabel(QStringLiteral("0"), Panel2), "Label7");
    Image1 = Indicator(Panel2, "Image1", QColor(40, 170, 60));
    Image2 = Indicator(Panel2, "Image2", QColor(170, 170, 170));
    DBNavigator2 = new widgets::Navigator(Panel2, "DBNavigator2");
    {
        auto* tools = new QHBoxLayout;
        tools->addWidget(SpeedButton1);
        tools->addWidget(comSqlType);
        for (QToolButton* b : {SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6})
            tools->addWidget(b);
        tools->addSpacing(12);
        tools->addWidget(new QLabel(QStringLiteral("Rekordszám:"), Panel2));
        tools->addWidget(Label7);
        tools->addWidget(Image1);
        tools->addWidget(Image2);
        tools->addStretch();
        // The navigator under the tools, as on the table page: one row does not fit 640 pixels.
        auto* col = new QVBoxLayout(Panel2);
        col->setContentsMargins(0, 0, 0, 0);
        col->addLayout(tools);
        col->addWidget(DBNavigator2, 0, Qt::AlignLeft);
        col->addWidget(memSQL);
    }
    // The window opens on the table page.
    Panel2->hide();

    // ---- grid
    m_model = new TableEditModel(this);
    // The count label follows each deferred reload, since a held row being released can change how
    // many rows a filter leaves.
    m_model->onReloaded = [this] { showCount(); };
    DBGrid1 = widgets::Named(new TableEditGrid(this, m_model), "DBGrid1");
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key starts editing the current cell, so typing over a cell needs no double click.
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    m_model->attach(DBGrid1);
    // A text a cell cannot take is refused after the editor has closed, and the cell opens again over it.
    DBGrid1->setItemDelegate(new widgets::TypedCellDelegate(
        DBGrid1, "edtCella", {},
        [this](QAbstractItemModel* model, const QModelIndex& index, const QString& typed) {
            const QString refusal = m_model->refusalOf(index, typed);
            if (refusal.isEmpty())
                model->setData(index, typed);
            return refusal;
        }));
    // The palette's tooltip base colour marks the table page; spdSQLClick restores the same colour
    // when leaving SQL mode.
    setGridColour(QApplication::palette().color(QPalette::ToolTipBase));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2);
    layout->addWidget(DBGrid1, 1);

    // Both the table page's SQL button and the SQL page's back button toggle the mode through
    // spdSQLClick.
    connect(spdSQL, &QToolButton::clicked, this, widgets::GuardedSlot(this, &TfrmTableEdit::spdSQLClick));
    connect(SpeedButton1, &QToolButton::clicked, this, widgets::GuardedSlot(this, &TfrmTableEdit::spdSQLClick));
    connect(spdOpen, &QToolButton::clicked, this, widgets::GuardedSlot(this, &TfrmTableEdit::spdOpenClick));
    connect(spdCheck, &QToolButton::clicked, this, widgets::GuardedSlot(this, &TfrmTableEdit::spdCheckClick));
    connect(spdIndex, &QToolButton::clicked, this, widgets::GuardedSlot(this, &TfrmTableEdit::spdIndexClick));
    connect(spdCompress, &QToolButton::clicked, this, widgets::GuardedSlot(this, &TfrmTableEdit::spdCompressClick));
    connect(spdChar, &QToolButton::clicked, this, widgets::GuardedSlot(this, &TfrmTableEdit::spdCharClick));
    connect(ComboBox1, &QComboBox::activated, this, widgets::GuardedSlot(this, &TfrmTableEdit::ComboBox1Change));
    connect(chkSzuro, &QCheckBox::clicked, this, widgets::GuardedSlot(this, &TfrmTableEdit::chkSzuroClick));
    connect(SpeedButton2, &QToolButton::clicked, this, widgets::GuardedSlot(this, &TfrmTableEdit::BitBtn5Click));
    connect(SpeedButton3, &QToolButton::clicked, this, widgets::GuardedSlot(this, &TfrmTableEdit::BitBtn6Click));
    connect(SpeedButton4, &QToolButton::clicked, this, widgets::GuardedSlot(this, &TfrmTableEdit::BitBtn7Click));
    connect(SpeedButton5, &QToolButton::clicked, this, widgets::GuardedSlot(this, &TfrmTableEdit::SpeedButton5Click));
    connect(SpeedButton6, &QToolButton::clicked, this, widgets::GuardedSlot(this, &TfrmTableEdit::SpeedButton6Click));
    connect(comSqlType, &QComboBox::activated, this, widgets::GuardedSlot(this, &TfrmTableEdit::comSqlTypeChange));
    // Every button of both navigators goes to navigate with its own Button value, taken from its
    // index b in 0 to Count - 1.
    for (widgets::Navigator* nav : {DBNavigator1, DBNavigator2})
        for (int b = 0; b < widgets::Navigator::Count; ++b)
            connect(nav->button(widgets::Navigator::Button(b)), &QToolButton::clicked, this,
                    [this, b] { widgets::Guarded(this, [&] { navigate(widgets::Navigator::Button(b)); }); });
    widgets::ConnectHelpButton(spdHelp, QStringLiteral("TableEdit.htm"));
    widgets::ApplyFormConventions(this);
    // Starts with the result lamp off, and with buttons set for no open table.
    setIndicator(false);
    updateButtons();
}

TfrmTableEdit::~TfrmTableEdit()
{
    // The model is a child object, deleted by the dialog base only after the members, so it is
    // detached here before the table and console it may point to are destroyed.
    m_model->setDataSet(nullptr);
}

admin::SqlConsole& TfrmTableEdit::console()
{
    // Made on the first call, from the database root and the active store room; later calls return
    // the same console, and its query result stays until CloseResult or destruction.
    if (!m_console)
        m_console = std::make_unique<admin::SqlConsole>(m_ctx.Db().rootDir(), m_ctx.AktivRaktar);
    return *m_console;
}

void TfrmTableEdit::closeTable()
{
    // The model lets go of the dataset before the table that owns it is destroyed.
    m_model->setDataSet(nullptr);
    m_table.reset();
    ComboBox1->clear();
    Label4->clear();
    chkSzuro->setChecked(false);
    showCount();
}

void TfrmTableEdit::showCount()
{
    // With no table, or with an inactive one, the count shows 0.
    db::Table* t = m_table && m_table->table().Active() ? &m_table->table() : nullptr;
    const bool filtered = t && t->Filtered();
    // Red marks a count taken under a filter.
    Label3->setStyleSheet(filtered ? QStringLiteral("color: red;") : QString());
    Label3->setText(QString::number(t ? t->RecordCount() : 0));
}

void TfrmTableEdit::setGridColour(const QColor& colour)
{
    QPalette p = DBGrid1->palette();
    p.setColor(QPalette::Base, colour);
    DBGrid1->setPalette(p);
}

void TfrmTableEdit::setIndicator(bool on)
{
    Image1->setVisible(on);
    Image2->setVisible(!on);
}

void TfrmTableEdit::updateButtons()
{
    // Open means the table page with an active table; writable also needs a table that is not
    // read-only. In SQL mode both are false, so query results are never editable.
    const bool open = !SqlMode && m_table && m_table->table().Active();
    const bool writable = open && !m_table->readOnly();
    for (QToolButton* b : {spdCheck})
        b->setEnabled(open);
    for (QToolButton* b : {spdIndex, spdCompress, spdChar})
        b->setEnabled(writable);
    const db::DataSet* ds = m_model->dataSet();
    const bool active = ds && ds->Active();
    const bool editing = active && ds->state() != db::DataSet::State::Browse;
    for (widgets::Navigator* nav : {DBNavigator1, DBNavigator2}) {
        // Only the table page's navigator edits; the SQL page's navigator can only move and has no
        // refresh.
        const bool edits = nav == DBNavigator1 && writable;
        for (auto b : {widgets::Navigator::First, widgets::Navigator::Prior, widgets::Navigator::Next, widgets::Navigator::Last})
            nav->button(b)->setEnabled(active && !editing);
        nav->button(widgets::Navigator::Insert)->setEnabled(edits && !editing);
        nav->button(widgets::Navigator::Delete)->setEnabled(edits && !editing);
        nav->button(widgets::Navigator::Edit)->setEnabled(edits && !editing);
        nav->button(widgets::Navigator::Post)->setEnabled(edits && editing);
        nav->button(widgets::Navigator::Cancel)->setEnabled(edits && editing);
        nav->button(widgets::Navigator::Refresh)->setEnabled(edits && !editing);
    }
    m_model->editable = writable;
}

void TfrmTableEdit::navigate(widgets::Navigator::Button b)
{
    // With no active dataset every button is ignored, and nothing is reloaded.
    db::DataSet* ds = m_model->dataSet();
    if (!ds || !ds->Active())
        return;
    switch (b) {
    case widgets::Navigator::First: ds->First(); break;
    case widgets::Navigator::Prior: ds->Prior(); break;
    case widgets::Navigator::Next: ds->Next(); break;
    case widgets::Navigator::Last: ds->Last(); break;
    case widgets::Navigator::Insert: ds->Insert(); break;
    case widgets::Navigator::Delete:
        // An empty dataset, or any answer other than 6, returns before anything is deleted or
        // reloaded.
        if (ds->IsEmpty()
            || widgets::Message(QStringLiteral("Megerősítés!"), 4, widgets::msg::ValobanTorli,
                                {QStringLiteral("Igen"), QStringLiteral("Nem")})
                   != 6)
            return;
        ds->Delete();
        break;
    case widgets::Navigator::Edit: ds->Edit(); break;
    case widgets::Navigator::Post:
        try {
            ds->Post();
        } catch (...) {
            // The buttons are brought up to date before the error is passed on; the reload below
            // is skipped, so the grid keeps its buffered row as typed.
            updateButtons();
            throw;  // the row stays in the buffer to be mended or cancelled
        }
        break;
    case widgets::Navigator::Cancel: ds->Cancel(); break;
    case widgets::Navigator::Refresh:
        if (m_table)
            m_table->table().Refresh();
        break;
    case widgets::Navigator::Count: break;
    }
    // Each completed action reloads the grid, since the current row, the row set or the state may
    // all have changed.
    m_model->reload();
    // A new record's buffer is the last grid row, so the cursor goes there to take typing.
    if (m_model->inserting()) {
        const QModelIndex cell = m_model->index(m_model->rowCount() - 1, 0);
        DBGrid1->setCurrentIndex(cell);
        DBGrid1->scrollTo(cell);
    }
    // The SQL page keeps its own count in Label7.
    if (!SqlMode)
        showCount();
    updateButtons();
}

void TfrmTableEdit::OpenFile(const QString& path, const QString& tableName)
{
    // Step 1: whatever was open goes, with its order and filter.
    closeTable();
    // The suffix alone decides the kind of file, matched case-insensitively, so "X.DBF" opens as
    // dBase and any other suffix opens as SQLite.
    if (QFileInfo(path).suffix().compare(QStringLiteral("dbf"), Qt::CaseInsensitive) == 0) {
        m_table = admin::EditedTable::OpenDbf(path);
    } else {
        QString table = tableName;
        if (table.isEmpty()) {
            const QStringList tables = admin::EditedTable::TablesOfFile(path);
            if (tables.isEmpty())
                throw admin::Error(QStringLiteral("A fájlban nincs tábla: %1").arg(QDir::toNativeSeparators(path)));
            table = tables.size() == 1 ? tables.first() : ChooseTable(this, tables);
            if (table.isEmpty())
                return;
        }
        m_table = admin::EditedTable::OpenSqlite(path, table);
    }
    for (const auto& o : m_table->orders())
        ComboBox1->addItem(o.name);
    if (ComboBox1->count() > 0) {
        ComboBox1->setCurrentIndex(0);
        m_table->setOrder(0);
        Label4->setText(m_table->orders().front().fields);
    }
    m_model->setDataSet(&m_table->table());
    DBGrid1->resizeColumnsToContents();
    showCount();
    QString shown = QDir::toNativeSeparators(path);
    // The table name is added to the title only for a writable table.
    if (!m_table->readOnly())
        shown += QStringLiteral(": ") + m_table->tableName();
    setWindowTitle(QStringLiteral("Tábla editor <") + shown + u'>');
    updateButtons();
    DBGrid1->setFocus();
}

void TfrmTableEdit::spdOpenClick()
{
    const QString file = widgets::AskFileName(
        this, {.caption = QStringLiteral("Tábla megnyitása"),
               .directory = m_ctx.Db().rootDir(),
               .filter = QStringLiteral("Adatbázis fájl (*.sqlite, *.db)|*.sqlite;*.db;*.DB|DBase tábla (*.dbf)|*.dbf;*.DBF")});
    // A name whose file does not exist is ignored, as is an empty one.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    OpenFile(file);
}

void TfrmTableEdit::ComboBox1Change()
{
    // With no table the combo is empty, and a choice does nothing.
    if (!m_table)
        return;
    const int i = ComboBox1->currentIndex();
    m_table->setOrder(i);
    // An index of -1 clears the field list instead of indexing the orders.
    Label4->setText(i >= 0 ? m_table->orders()[size_t(i)].fields : QString());
    m_model->reload();
    showCount();
}

void TfrmTableEdit::spdCheckClick()
{
    // Runs only in browse state, so that no buffered edit is lost.
    if (!m_table || !m_table->table().Active() || m_table->table().state() != db::DataSet::State::Browse)
        return;
    // When the check fails, the table is closed but kept, and updateButtons then disables every
    // action on it until another table is opened.
    if (m_table->Check(widgets::LetEventsRun)) {
        m_model->reload();
        return;
    }
    m_model->setDataSet(nullptr);
    m_table->table().Close();
    showCount();
    updateButtons();
    Show(QStringLiteral("HIBA!"), 2, QStringLiteral("A tábla fizikailag sérült!"));
}

void TfrmTableEdit::spdIndexClick()
{
    if (!m_table || !m_table->table().Active())
        return;
    QString text;
    const bool ok = m_table->RegenIndexes(&text);
    // The grid is reloaded whether the regeneration succeeded or not; the count is refreshed only
    // on success.
    m_model->reload();
    if (ok) {
        Show(QStringLiteral("Információ!"), 3, QStringLiteral("A javítás eredménye: \r") + text);
        showCount();
    } else {
        Show(QStringLiteral("HIBA!"), 2, QStringLiteral("A javítás eredménye: \r") + text);
    }
}

void TfrmTableEdit::spdCompressClick()
{
    if (!m_table || !m_table->table().Active())
        return;
    // The grid is detached while the table is packed, and reattached only when the pack succeeds;
    // after a failure it stays empty.
    m_model->setDataSet(nullptr);
    const bool ok = m_table->Pack();
    if (ok)
        m_model->setDataSet(&m_table->table());
    showCount();
    updateButtons();
    if (ok)
        Show(QStringLiteral("Információ!"), 3, QStringLiteral("A tömörítés sikeres."));
    else
        Show(QStringLiteral("HIBA!"), 2, QStringLiteral("A tömörítés sikertelen volt!"));
}

void TfrmTableEdit::chkSzuroClick()
{
    // Without an active table the box cannot stay checked.
    if (!m_table || !m_table->table().Active()) {
        chkSzuro->setChecked(false);
        return;
    }
    if (chkSzuro->isChecked()) {
        QString why;
        // A refused filter leaves the box unchecked and puts the focus back in the filter text;
        // the grid and count are refreshed to show the table as setFilter left it.
        if (!m_table->setFilter(edtSzuro->text(), &why)) {
            chkSzuro->setChecked(false);
            m_model->reload();
            showCount();
            const QString refused = QStringLiteral("Hibás szűrőmegadás!");
            Show(QStringLiteral("HIBA!"), 2, why.isEmpty() ? refused : refused + u'\r' + why);
            edtSzuro->setFocus(Qt::OtherFocusReason);
            return;
        }
    } else {
        m_table->clearFilter();
    }
    m_model->reload();
    showCount();
}

void TfrmTableEdit::spdSQLClick()
{
    // Entering SQL mode closes the edited table; leaving it closes the console's result but keeps
    // the console itself.
    if (!SqlMode) {
        SqlMode = true;
        Panel1->hide();
        Panel2->show();
        closeTable();
        Label3->setText(QStringLiteral("0"));
        setWindowTitle(QStringLiteral("SQL editor - BDE alias: ") + m_ctx.BDEalias);
        setGridColour(kSqlGreen);
        setIndicator(false);
        memSQL->setFocus();
    } else {
        SqlMode = false;
        Panel2->hide();
        Panel1->show();
        m_model->setDataSet(nullptr);
        if (m_console)
            m_console->CloseResult();
        setIndicator(false);
        setGridColour(QApplication::palette().color(QPalette::ToolTipBase));
        setWindowTitle(QStringLiteral("Tábla editor"));
        chkSzuro->setFocus();
    }
    updateButtons();
}

void TfrmTableEdit::BitBtn5Click()
{
    m_model->setDataSet(nullptr);
    setIndicator(false);
    Label7->setText(QStringLiteral("0"));
    db::Query& q = console().RunQuery(memSQL->toPlainText());
    m_model->setDataSet(&q);
    DBGrid1->resizeColumnsToContents();
    Label7->setText(QString::number(q.RecordCount()));
    setIndicator(true);
    updateButtons();
}

void TfrmTableEdit::BitBtn6Click()
{
    // A statement that gives rows is shown, not run blind and reported as done.
    if (console().ReturnsRows(memSQL->toPlainText())) {
        BitBtn5Click();
        return;
    }
    m_model->setDataSet(nullptr);
    setIndicator(false);
    // A throw here leaves before the success message, with the grid already detached.
    console().Exec(memSQL->toPlainText());
    updateButtons();
    Show(QStringLiteral("Információ!"), 3, QStringLiteral("Az SQL sikeresen végrehajtva."));
}

void TfrmTableEdit::BitBtn7Click()
{
    // Before any statement has run there is no console, and so no result to save.
    if (!m_console)
        return;
    m_console->SaveResult(QDir(m_ctx.ProgramPath).filePath(QStringLiteral("SQLresult.db")));
}

void TfrmTableEdit::SpeedButton5Click()
{
    // Missing or unnamed files are ignored.
    const QString file = widgets::AskFileName(this, {.caption = QStringLiteral("SQL betöltése"),
                                                     .directory = m_ctx.ProgramPath,
                                                     .filter = QStringLiteral("Szöveg (*.txt)|*.txt;*.TXT|Minden fájl|*")});
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    // Opened by hand as every such file is: a link, a second name of a database file or a
    // pipe at the name is refused naming it, and nothing waits on it.
    const QFileInfo chosen(file);
    // Decoded as UTF-8 or CP1250 according to DecodeUtf8OrCp1250; the text is then turned to LF
    // line ends for the editor.
    QString text = DecodeUtf8OrCp1250(db::ReadNoFollow(chosen.path(), chosen.fileName(), kSqlTextLimit));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memSQL->setPlainText(text);
}

void TfrmTableEdit::SpeedButton6Click()
{
    // An empty name means the dialog was cancelled.
    const QString file = widgets::AskFileName(this, {.save = true, .caption = QStringLiteral("SQL mentése"),
                                                     .directory = m_ctx.ProgramPath,
                                                     .filter = QStringLiteral("Szöveg (*.txt)|*.txt;*.TXT|Minden fájl|*"),
                                                     .defaultSuffix = QStringLiteral("txt")});
    if (file.isEmpty())
        return;
    QSaveFile f(file);
    // The editor's LF line ends are written as CRLF, encoded as UTF-8.
    const QByteArray bytes = memSQL->toPlainText().replace(u'\n', QStringLiteral("\r\n")).toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file as it was; the error names the file and the reason.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw admin::Error(QStringLiteral("A fájl nem írható: %1\r%2").arg(QDir::toNativeSeparators(file), f.errorString()));
}

void TfrmTableEdit::comSqlTypeChange()
{
    // The template's lines are joined with LF, the line end the editor uses.
    memSQL->setPlainText(admin::SqlConsole::Template(comSqlType->currentIndex()).join(u'\n'));
}

void TfrmTableEdit::spdCharClick()
{
    using Refusal = admin::EditedTable::ConvertRefusal;
    // With no table, an inactive one, or one not in browse state, the refusal is the same as for a
    // table that is not Anyag.
    const Refusal refusal = m_table && m_table->table().Active() && m_table->table().state() == db::DataSet::State::Browse
                                ? m_table->CanConvertNames()
                                : Refusal::NotAnyag;
    if (refusal == Refusal::NotAnyag) {
        Show(QStringLiteral("HIBA!"), 2, QStringLiteral("Nincs megnyitva az Anyag.db a karakterkonverzióhoz!"));
        return;
    }
    if (refusal == Refusal::AlreadyConverted) {
        Show(QStringLiteral("HIBA!"), 2,
             QStringLiteral("Ennek az adatbázisnak az anyagnevei már át vannak alakítva!\rA karakterkonverzió "
                            "ismételt futtatása elrontaná az ékezetes betűket."));
        return;
    }
    if (widgets::Message(QStringLiteral("Megerősítés!"), 4,
                         QStringLiteral("Az anyagnevek ékezetes betűit a DOS (852-es) kódlapról a Windows (1250-es) "
                                        "kódlapra alakítja. Ez csak egyszer végezhető el.\rFolytatja?"),
                         {QStringLiteral("Igen"), QStringLiteral("Nem")})
        != 6)
        return;
    // Runs only after the user confirms, with any answer other than 6 returning first; the grid is
    // then reloaded to show the converted names.
    m_table->ConvertNames();
    m_model->reload();
}

}  // namespace gabrolix::adminforms
