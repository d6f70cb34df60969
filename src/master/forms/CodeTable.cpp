/*
 * Implements the generic code-table browse dialog and the base of its edit dialogs.
 * CodeTableBrowse takes everything from a BrowseDef: widgets, master table (a room table unless
 * rootTable), searches, orders, usage references and export file. The grid shows m_view, which may
 * be a dataset other than tblTorzs. Modify and delete therefore first position tblTorzs on the
 * grid's key, then run the edit dialog inside a grid freeze that refreshes both. CodeTableEdit
 * runs in New or Modify mode, calling prepareNew or loadCurrent, then saveNew or saveModify on
 * save. writeRow cancels a failed post and rethrows the error.
 */
#include "master/forms/CodeTable.h"

#include "base/HuFormat.h"
#include "base/ZeroPad.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "master/forms/Reports.h"
#include "shell/CsvExport.h"
#include "shell/Dialog.h"
#include "shell/core/WorkContext.h"
#include "widgets/ClickTable.h"
#include "widgets/Controls.h"
#include "widgets/FieldEdit.h"
#include "widgets/FlEdit.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace gabrolix::master {

using shell::frmDialog;

namespace {
using widgets::Button;

// The combo of the search or the sort entries, by their captions.
template <class Entry>
QComboBox* CaptionCombo(QWidget* parent, const char* name, const std::vector<Entry>& entries)
{
    // Combo index equals the index into the entry vector. Search and comOrderChange rely on this
    // to pick m_def.searches or m_def.orders.
    auto* combo = widgets::Named(new QComboBox(parent), name);
    for (const Entry& e : entries)
        combo->addItem(e.caption);
    return combo;
}
}  // namespace

// ---------------------------------------------------------------- browse

BrowseDef KeyNameBrowseDef(const KeyNameBrowse& b)
{
    // A positive digit count marks a numeric key. It is right-aligned and always searched by
    // KeyPrefix, whatever keyMatch says.
    const bool number = b.keyDigits > 0;
    const QString name = QStringLiteral("Megnevezés");
    return {.objectName = b.objectName, .caption = b.caption, .table = b.table, .keyField = b.keyField,
            .columns = {{.field = b.keyField, .title = b.keyTitle,
                         .alignment = number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter,
                         .background = QColor(Qt::yellow), .width = b.keyWidth},
                        {.field = b.nameField, .title = name, .width = b.nameWidth}},
            .searches = {{b.keyTitle, b.keyField, number ? SearchEntry::Match::KeyPrefix : b.keyMatch, b.keyDigits},
                         {name, b.nameField, SearchEntry::Match::TextPrefix}},
            .orders = {{b.keyTitle + QStringLiteral(" szerint rendez"), b.keyField},
                       {name + QStringLiteral(" szerint rendez"), b.nameField}},
            .usage = b.usage, .csvFile = b.csvFile, .helpTopic = b.helpTopic};
}

// With openLater set, nothing is opened here and the grid gets no data until open() is called.
CodeTableBrowse::CodeTableBrowse(shell::WorkContext& ctx, BrowseDef def, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_def(std::move(def))
{
    setObjectName(m_def.objectName);
    setWindowTitle(m_def.caption);
    resize(720, 480);

    lblSearch = widgets::Named(new QLabel(QStringLiteral("Keresés:"), this), "lblSearch");
    comSearch = CaptionCombo(this, "comSearch", m_def.searches);
    edtSearch = widgets::FieldEdit(this, QStringLiteral("edtSearch"), 0);
    edtSearch->setToolTip(m_def.searchHint);
    edtSearch->setPlaceholderText(m_def.searchHint);
    OnEnter(edtSearch, [this] { edtSearchKeyPress(); });
    lblOrder = widgets::Named(new QLabel(QStringLiteral("Rendezés:"), this), "lblOrder");
    comOrder = CaptionCombo(this, "comOrder", m_def.orders);
    const bool searchable = !m_def.searches.empty();
    const bool sortable = !m_def.orders.empty();
    // With no search entries the label, combo and edit are all hidden.
    for (QWidget* w : {static_cast<QWidget*>(lblSearch), static_cast<QWidget*>(comSearch), static_cast<QWidget*>(edtSearch)})
        w->setVisible(searchable);
    lblOrder->setVisible(sortable);
    comOrder->setVisible(sortable);

    DBGrid1 = widgets::BrowseGrid(this, "DBGrid1");
    dsoTorzs = new widgets::DataSetModel(this);
    dsoTorzs->setObjectName(QStringLiteral("dsoTorzs"));

    btnFelvitel = Button(this, "btnFelvitel", QStringLiteral("&Új"));
    btnModosit = Button(this, "btnModosit", QStringLiteral("&Módosít"));
    btnTorol = Button(this, "btnTorol", QStringLiteral("&Töröl"));
    btnPrint = Button(this, "btnPrint", QStringLiteral("&Nyomtat"));
    btnExport = Button(this, "btnExport", QStringLiteral("&Export"));
    btnSugo = Button(this, "btnSugo", QStringLiteral("&Súgó"));
    btnKilep = Button(this, "btnKilep", QStringLiteral("&Bezár"));
    btnFelvitel->setVisible(m_def.canInsert);
    btnTorol->setVisible(m_def.canDelete);
    btnPrint->setVisible(m_def.canPrint);
    btnExport->setVisible(m_def.canExport);

    controlRow = new QHBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(lblSearch);
    top->addWidget(comSearch);
    top->addWidget(edtSearch, 1);
    top->addSpacing(12);
    top->addWidget(lblOrder);
    top->addWidget(comOrder);
    // A hidden search edit takes no space, so this stretch keeps the order combo at the left of
    // the row.
    if (!searchable)
        top->addStretch(1);
    buttonRow = widgets::ButtonRow({btnFelvitel, btnModosit, btnTorol, btnPrint, btnExport}, {btnSugo, btnKilep});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controlRow);
    if (searchable || sortable)
        layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttonRow);

    widgets::ConnectClicks(this, {{btnFelvitel, &CodeTableBrowse::btnFelvitelClick},
                                  {btnModosit, &CodeTableBrowse::btnModositClick},
                                  {btnTorol, &CodeTableBrowse::btnTorolClick},
                                  {btnPrint, &CodeTableBrowse::btnPrintClick},
                                  {btnExport, &CodeTableBrowse::btnExportClick}});
    widgets::SetCancelButton(this, btnKilep);
    widgets::ConnectHelpButton(btnSugo, m_def.helpTopic);
    widgets::ApplyFormConventions(this);
    // Tables are opened last, once every widget the open step touches exists.
    if (!m_def.openLater)
        open();
}

CodeTableBrowse::~CodeTableBrowse()
{
    // The grid must not read a closed table while it goes.
    DBGrid1->setModel(nullptr);
    // Closed only after the grid has lost its model.
    if (tblTorzs)
        tblTorzs->Close();
}

void CodeTableBrowse::open()
{
    if (!m_def.table.isEmpty()) {
        // A room table name is mapped through RoomTable; a root table is opened under its plain
        // name.
        const QString name = m_def.rootTable ? m_def.table : m_ctx.RoomTable(m_def.table);
        tblTorzs = std::make_unique<db::Table>(database(), name);
        if (!m_def.filter.isEmpty()) {
            tblTorzs->SetFilter(m_def.filter);
            tblTorzs->SetFiltered(true);
        }
    }
    // With no searches the index stays -1, so edtSearchKeyPress returns at once.
    comSearch->setCurrentIndex(m_def.searches.empty() ? -1 : 0);
    openView();
    if (!m_def.orders.empty()) {
        // An out-of-range firstOrder is clamped. With 2 orders, 5 becomes 1 and -1 becomes 0. The
        // orders vector is non-empty here, so the upper bound is at least 0.
        const int first = std::clamp(m_def.firstOrder, 0, int(m_def.orders.size()) - 1);
        comOrder->setCurrentIndex(first);
        applyOrder(m_def.orders[size_t(first)]);
    }
    // Opens whatever view openView chose if it is not already active.
    if (m_view && !m_view->Active())
        m_view->Open();
    // A query knows its fields only once open: the columns are bound again.
    setView(m_view, dsoTorzs->columns());
    // Connected once the first order is set: opening is not a user's choice.
    connect(comOrder, &QComboBox::currentIndexChanged, this,
            [this](int entry) { widgets::Guarded(this, [&] { comOrderChange(entry); }); });
    // Reached after the order handler is connected, so later combo changes reorder the grid.
    DBGrid1->setFocus();
}

void CodeTableBrowse::openView()
{
    setView(tblTorzs.get(), m_def.columns);
}

void CodeTableBrowse::setView(db::DataSet* view, const std::vector<widgets::GridColumn>& columns)
{
    // Both the model and the grid are rebound on every call, so switching views needs only this
    // call.
    m_view = view;
    dsoTorzs->setDataSet(view, columns);
    dsoTorzs->attach(DBGrid1);
}

void CodeTableBrowse::applyOrder(const OrderEntry& o)
{
    // Only a table view can be reordered; any other view keeps its own order. An index name takes
    // precedence over field names.
    auto* t = dynamic_cast<db::Table*>(m_view);
    if (!t)
        return;
    if (!o.indexName.isEmpty())
        t->SetIndexName(o.indexName);
    else
        t->SetIndexFieldNames(o.fieldNames);
}

db::Database& CodeTableBrowse::database() const
{
    return m_ctx.Db();
}

bool CodeTableBrowse::isEmpty()
{
    // Closed, absent or rowless views all count as empty, so Modify and Delete warn instead of
    // reading a field.
    return !m_view || !m_view->Active() || m_view->IsEmpty();
}

QString CodeTableBrowse::currentKey()
{
    // Reads from the view, not from tblTorzs. The view must be active with a current row.
    return m_view->FieldByName(m_def.keyField).AsString();
}

void CodeTableBrowse::RefreshTorzs()
{
    // The table is refreshed first, then a separate view, then the model reloads so the grid shows
    // both.
    if (tblTorzs)
        tblTorzs->Refresh();
    if (m_view != tblTorzs.get())
        refreshView();
    dsoTorzs->reload();
}

bool CodeTableBrowse::positionTorzs()
{
    // When the grid shows the table itself, its current row already is the row to edit.
    if (m_view == tblTorzs.get())
        return true;
    const QString key = currentKey();
    tblTorzs->Refresh();
    // The row may have been deleted elsewhere. The lists are then refreshed and the user is
    // warned, with false returned so no dialog opens on a wrong row.
    if (tblTorzs->Locate(m_def.keyField, key))
        return true;
    RefreshTorzs();
    Warning(msg::NincsKivalasztott);
    return false;
}

void CodeTableBrowse::runDialog(const std::function<void()>& show)
{
    // The freeze holds the same refresh as RefreshTorzs without the model reload and lasts for the
    // whole of show().
    const widgets::GridFreeze freeze(dsoTorzs, [this] {
        if (tblTorzs)
            tblTorzs->Refresh();
        if (m_view != tblTorzs.get())
            refreshView();
    });
    show();
}

QPushButton* CodeTableBrowse::addButton(const char* name, const QString& caption, std::function<void()> handler)
{
    auto* b = Button(this, name, caption);
    // Extra buttons are inserted before Nyomtat, so they follow Töröl in the row.
    buttonRow->insertWidget(buttonRow->indexOf(btnPrint), b);
    // The handler runs through Guarded like the other button actions.
    connect(b, &QPushButton::clicked, this, [this, handler = std::move(handler)] { widgets::Guarded(this, handler); });
    return b;
}

void CodeTableBrowse::btnFelvitelClick()
{
    runDialog([this] { openNew(); });
}

void CodeTableBrowse::btnModositClick()
{
    // The checks run in order: a row exists, the table is positioned, the key is not fixed. Only
    // then does the dialog open.
    if (isEmpty()) {
        Warning(msg::NincsKivalasztott);
        return;
    }
    if (!positionTorzs() || modifyRefused())
        return;
    runDialog([this] { openModify(); });
}

void CodeTableBrowse::btnTorolClick()
{
    if (isEmpty()) {
        Warning(msg::NincsKivalasztott);
        return;
    }
    if (!positionTorzs())
        return;
    // Fixed and used keys are refused before the confirmation question is asked.
    if (deleteRefused()) {
        Warning(msg::NemTorolheto);
        return;
    }
    if (!widgets::ConfirmOk(msg::ValobanTorli))
        return;
    // The use is checked again under the write lock: another workstation may have
    // used the code while the question was open.
    std::vector<int> files{m_ctx.AktivRaktar};
    // The active room's file is always locked. A root table also locks the root file.
    if (m_def.rootTable)
        files.push_back(db::Transaction::kRoot);
    db::Transaction tx(database(), files);
    // When the recheck finds a use, the transaction is rolled back and nothing is deleted.
    if (IsUsed()) {
        tx.rollback();
        Warning(msg::NemTorolheto);
    } else {
        // Deletes the row positionTorzs located, not the view's row.
        tblTorzs->Delete();
        tx.commit();
    }
    // Refreshes after both outcomes, so the grid also shows other workstations' changes.
    RefreshTorzs();
}

bool CodeTableBrowse::isFixed()
{
    // An unset fixedKey predicate means no key is fixed.
    return m_def.fixedKey && m_def.fixedKey(currentKey());
}

bool CodeTableBrowse::modifyRefused()
{
    if (!isFixed())
        return false;
    Warning(m_def.fixedMessage);
    return true;
}

bool CodeTableBrowse::deleteRefused()
{
    return isFixed() || IsUsed();
}

bool CodeTableBrowse::IsUsed()
{
    db::Database& d = database();
    for (const UsageRef& u : m_def.usage) {
        // An empty sourceField means the key itself is referred to. The value comes from tblTorzs,
        // which must already be positioned.
        const QString value =
            tblTorzs->FieldByName(u.sourceField.isEmpty() ? m_def.keyField : u.sourceField).AsString();
        // One indexed probe: the first referring row is enough.
        const QString sql = QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = :v LIMIT 1")
                                .arg(m_ctx.RoomTable(u.table), u.field);
        // Any non-null result means at least one referring row exists in that table.
        if (!d.scalar(sql, {{QStringLiteral(":v"), value}}).isNull())
            return true;
    }
    return false;
}

void CodeTableBrowse::btnPrintClick()
{
    // A null report prints nothing.
    std::unique_ptr<report::Report> rep = makeReport();
    if (!rep)
        return;
    ShowListReport(*rep, printSet(), m_ctx, this);
    // Brings the grid back to its current row after the report or export.
    dsoTorzs->showCurrent();
}

void CodeTableBrowse::btnExportClick()
{
    shell::ExportWithProgress(this, View(), m_def.csvFile);
    dsoTorzs->showCurrent();
}

void CodeTableBrowse::edtSearchKeyPress()
{
    // Guards against the -1 index of an empty search combo.
    const int entry = comSearch->currentIndex();
    if (entry < 0 || entry >= int(m_def.searches.size()))
        return;
    widgets::Guarded(this, [&] { Search(entry, edtSearch->text()); });
}

bool CodeTableBrowse::Search(int entry, const QString& text)
{
    // at() throws on a bad index instead of reading past the vector.
    const SearchEntry& e = m_def.searches.at(size_t(entry));
    db::DataSet& t = View();
    const QString typed = text.trimmed();
    bool found = false;
    switch (e.match) {
    case SearchEntry::Match::KeyPrefix:
        // Here ZeroPad only validates the typed key (digits within the width); its padded result
        // is thrown away.
        if (!ZeroPad(typed, e.width)) {
            ErrorMessage(e.error.isEmpty() ? msg::KeresesSzam : e.error);
            return false;
        }
        // As typed: "7" looks for keys beginning with 7, not for "007".
        found = t.Locate(e.field, typed, {.caseInsensitive = false, .partialKey = true});
        break;
    case SearchEntry::Match::KeyExact: {
        // The exact search uses the padded key. With width 3, a typed "7" is located as "007".
        const auto key = ZeroPad(typed, e.width);
        if (!key) {
            ErrorMessage(e.error.isEmpty() ? msg::KeresesSzam : e.error);
            return false;
        }
        found = t.Locate(e.field, *key);
        break;
    }
    case SearchEntry::Match::TextPrefix:
        // Both text searches use the text as typed, leading and trailing blanks included. Key,
        // date and rate searches use the trimmed text.
        found = t.Locate(e.field, text, {.caseInsensitive = true, .partialKey = true});
        break;
    case SearchEntry::Match::TextExact:
        found = t.Locate(e.field, text);
        break;
    case SearchEntry::Match::Date: {
        const auto day = hu::StrToDate(typed);
        // Both an unparsable text and an invalid date are refused with the date message.
        if (!day || !day->isValid()) {
            ErrorMessage(msg::KeresesDatum);
            return false;
        }
        found = t.Locate(e.field, *day);
        break;
    }
    case SearchEntry::Match::Rate: {
        hu::TypedRefusal why = hu::TypedRefusal::NoNumber;
        const std::optional<double> v = hu::ParseTypedNumber(typed, &why);
        // A number refused for its grouping points gets its own message, built from the typed
        // text.
        if (!v && why == hu::TypedRefusal::PointGroup) {
            ErrorMessage(widgets::PointGroupText(typed));
            return false;
        }
        // Rates from 0 to 100 inclusive are accepted. A negative or larger number is refused like
        // an unparsable one.
        if (!v || *v < 0 || *v > 100) {
            ErrorMessage(msg::KeresesSzazalek);
            return false;
        }
        found = t.Locate(e.field, *v);
        break;
    }
    }
    if (!found) {
        Warning(msg::NemTalalhato);
        return false;
    }
    dsoTorzs->showCurrent();
    return true;
}

void CodeTableBrowse::comOrderChange(int entry)
{
    // Ignores the -1 index the combo reports when it is cleared.
    if (entry < 0 || entry >= int(m_def.orders.size()))
        return;
    applyOrder(m_def.orders[size_t(entry)]);
    // The model is reloaded so the grid shows the new order.
    dsoTorzs->reload();
}

// ---------------------------------------------------------------- edit dialog

CodeTableEdit::CodeTableEdit(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent,
                             const QString& objectName, const QString& helpTopic)
    : QDialog(parent), m_ctx(ctx), m_tbl(torzs)
{
    setObjectName(objectName);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_form = new QFormLayout;
    // The frame builds save, cancel and help. Save calls btnRogzitClick.
    const widgets::EntryButtons b = widgets::EntryDialogFrame(this, m_form, helpTopic, [this] { btnRogzitClick(); });
    btnRogzit = b.save;
    btnMegse = b.cancel;
    btnSugo = b.help;
    widgets::ApplyFormConventions(this);
}

void CodeTableEdit::setEntryOrder(std::vector<QWidget*> order)
{
    // The save button is appended so the entry order always ends on it.
    order.push_back(btnRogzit);
    widgets::SetEntryOrder(order);
}

void CodeTableEdit::show(Mode mode, const QString& caption)
{
    // The mode is set first, because prepareNew, loadCurrent and btnRogzitClick all depend on it.
    m_mode = mode;
    setWindowTitle(caption);
    if (mode == Mode::New)
        prepareNew();
    else
        loadCurrent();
    widgets::ExecModal(this);
}

void CodeTableEdit::ShowNew()
{
    show(Mode::New, QStringLiteral("Új adat felvitele"));
}

void CodeTableEdit::ShowModify()
{
    show(Mode::Modify, QStringLiteral("Adat módosítása"));
}

void CodeTableEdit::btnRogzitClick()
{
    // A field holding more than it can store is refused, never cut.
    if (!widgets::CheckFields(this))
        return;
    // Modify closes the dialog after a successful save. New either resets for the next entry or
    // closes, as staysOpenAfterNew decides.
    if (m_mode == Mode::Modify) {
        if (!saveModify())
            return;
        if (m_ctx.GetDisplayModify())
            Information(msg::ModositasSikeres);
        accept();
        return;
    }
    if (!saveNew())
        return;
    if (m_ctx.GetDisplayNew())
        Information(msg::UjAdatBekerult);
    if (staysOpenAfterNew())
        btnUjfelvitelClick();
    else
        accept();
}

// Always returns false, so a check can end with return refuse(...).
bool CodeTableEdit::refuse(QWidget* focus, const QString& text)
{
    ErrorMessage(text);
    // Focus is moved only to an enabled control; a disabled modify-mode key is skipped.
    if (focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    return false;
}

void CodeTableEdit::writeRow(bool insert, const std::function<void(db::Table&)>& fill)
{
    // Insert for a new row, Edit for the current row of m_tbl.
    if (insert)
        m_tbl.Insert();
    else
        m_tbl.Edit();
    // Any exception from fill or Post cancels the pending insert or edit before being rethrown, so
    // m_tbl never stays in edit state.
    try {
        fill(m_tbl);
        m_tbl.Post();
    } catch (...) {
        // A key taken meanwhile by another workstation: the engine's message, no half row.
        if (m_tbl.state() == db::DataSet::State::Edit || m_tbl.state() == db::DataSet::State::Insert)
            m_tbl.Cancel();
        throw;
    }
}

void CodeTableEdit::setKeyEditable(QWidget* edit, bool editable)
{
    edit->setEnabled(editable);
    QPalette pal = edit->palette();
    // A locked key gets the button colour in every colour group, so it looks read-only even when
    // inactive. An editable key gets white.
    const QColor base = editable ? QColor(Qt::white) : pal.color(QPalette::Active, QPalette::Button);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Base, base);
    edit->setPalette(pal);
}


bool KeyedFieldsEdit::saveNew()
{
    // newRowKey supplies the key data. checkFields is attached as the check, so it runs only after
    // the key is valid and free.
    KeyedInsert key = newRowKey();
    key.check = [this] { return checkFields(); };
    return insertKeyed(key, [this](db::Table& t) { fill(t); });
}

bool KeyedFieldsEdit::saveModify()
{
    // Modify mode runs only the field checks, because the key is not rewritten.
    if (!checkFields())
        return false;
    writeRow(false, [this](db::Table& t) { fill(t); });
    return true;
}

// ---------------------------------------------------------------- key and name

KeyNameEdit::KeyNameEdit(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent, KeyNameDef def)
    : CodeTableEdit(ctx, torzs, parent, def.objectName, def.helpTopic), m_def(std::move(def))
{
    // Default message for numeric keys: with 3 digits the range reads "0 és 999".
    if (m_def.keyError.isEmpty() && m_def.digits > 0)
        m_def.keyError = QStringLiteral("Hibás számot adott meg!\rA szám 0 és %1 közötti lehet")
                             .arg(QString(m_def.digits, QChar(u'9')));
    // keyMaxLength also caps the edit's length here.
    keyEdit = widgets::FieldEdit(this, m_def.keyEdit, m_def.keyMaxLength);
    // A numeric key too long is out of its range; any other is refused naming its length.
    if (m_def.keyMaxLength > 0)
        widgets::SetFieldLength(keyEdit, m_def.keyMaxLength, m_def.digits > 0 ? m_def.keyError : QString());
    edtMegnev = widgets::FieldEdit(this, QStringLiteral("edtMegnev"), m_def.nameMaxLength);
    edtMegnev->setMinimumWidth(280);
    form()->addRow(m_def.keyLabel, keyEdit);
    form()->addRow(m_def.nameLabel, edtMegnev);
}

void KeyNameEdit::btnUjfelvitelClick()
{
    // Only the key and name are cleared here; resetExtra decides what the extra fields keep.
    keyEdit->clear();
    edtMegnev->clear();
    resetExtra();
    keyEdit->setFocus(Qt::OtherFocusReason);
}

void KeyNameEdit::prepareNew()
{
    // Unlocks the key that a previous modify-mode load locked.
    setKeyEditable(keyEdit, true);
    keyEdit->setFocus(Qt::OtherFocusReason);
}

void KeyNameEdit::loadCurrent()
{
    // Reads the row the browse positioned tblTorzs on before opening the dialog.
    keyEdit->setText(Torzs().FieldByName(m_def.keyField).AsString());
    edtMegnev->setText(Torzs().FieldByName(m_def.nameField).AsString());
    loadExtra();
    // The key is locked because saveModify writes only the name and the extras.
    setKeyEditable(keyEdit, false);
    edtMegnev->setFocus(Qt::OtherFocusReason);
}

bool CodeTableEdit::insertKeyed(const KeyedInsert& key, const std::function<void(db::Table&)>& fill)
{
    // Order of checks: key valid, key free, field checks, then the write. The first failure ends
    // the save.
    const auto padded = ZeroPad(key.text, key.digits);
    if (!padded)
        return refuse(key.focus, key.badKey);
    // The lookup uses the padded key, the same form that is stored.
    if (Torzs().Locate(key.keyField, *padded))
        return refuse(key.focus, key.takenKey);
    if (key.check && !key.check())
        return false;
    writeRow(true, [&](db::Table& t) {
        // The key is written before fill, so fill cannot leave it unset.
        t.FieldByName(key.keyField).SetString(*padded);
        fill(t);
    });
    return true;
}

std::optional<QString> KeyNameEdit::newKey()
{
    // On failure the refusal message is shown and nullopt is returned to the caller.
    const auto key = ZeroPad(keyEdit->text(), m_def.digits);
    if (!key)
        refuse(keyEdit, m_def.keyError);
    return key;
}

bool KeyNameEdit::saveNew()
{
    // The name is stored as typed and only checked trimmed. " a " trims to "a", length 1, and is
    // refused.
    const QString name = edtMegnev->text();
    if (name.trimmed().size() < 2)  // blanks alone are no name
        return refuse(edtMegnev, msg::MegnevezesKotelezo);
    const auto key = newKey();
    if (!key)
        return false;
    // A duplicate key is refused with focus on the key, before anything is written.
    if (Torzs().Locate(m_def.keyField, *key))
        return refuse(keyEdit, m_def.duplicateError);
    writeRow(true, [&](db::Table& t) {
        t.FieldByName(m_def.keyField).SetString(*key);
        t.FieldByName(m_def.nameField).SetString(name);
        fillExtra(t);
    });
    return true;
}

bool KeyNameEdit::saveModify()
{
    const QString name = edtMegnev->text();
    if (name.trimmed().size() < 2)  // blanks alone are no name
        return refuse(edtMegnev, msg::MegnevezesKotelezo);
    writeRow(false, [&](db::Table& t) {
        // Only the name and the extras change; the key field is not written.
        t.FieldByName(m_def.nameField).SetString(name);
        fillExtra(t);
    });
    return true;
}

}  // namespace gabrolix::master
