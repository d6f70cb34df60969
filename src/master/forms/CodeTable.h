#pragma once
// The code-table pattern, built once: a browse form over one table of the active
// store room (grid, search by key or name, sort choice, new, modify, delete refused
// while another table uses the code, print, CSV export, help) and a small edit
// dialog with its two modes. Each code table is a short specialisation of both.

#include "report/Report.h"
#include "widgets/DataSetModel.h"
#include "widgets/Messages.h"
#include "shell/core/WorkContext.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace gabrolix::db {
class Database;
class Table;
}  // namespace gabrolix::db

namespace gabrolix::master {

// The shared messages and texts, as the code-table screens have always named them.
using widgets::ErrorMessage;
using widgets::Information;
using widgets::OnEnter;
using widgets::Warning;
namespace msg = widgets::msg;

// One entry of the search combo.
struct SearchEntry {
    enum class Match {
        KeyPrefix,   // a whole number of at most `width` digits, located as typed as a prefix of the key
        KeyExact,    // that number zero-padded to `width`, located exactly
        TextPrefix,  // the beginning of the text, ignoring case
        TextExact,   // the whole text, case-sensitive
        Date,        // a short date: the first row of that day
        Rate,        // a number 0 to 100 with either separator: the first row of exactly that value
    };
    QString caption = {};
    QString field = {};
    Match match = Match::TextPrefix;
    int width = 0;
    QString error = {};  // the refusal of a text the entry does not accept; empty: the shared one
};

// One entry of the sort combo: a field-list order or a named index.
struct OrderEntry {
    QString caption = {};
    QString fieldNames = {};
    QString indexName = {};
    QString orderBy = {};  // a query's ORDER BY (a browse over a query applies it itself)
};

// Rows of another table that refer to a code: while one exists the code is not deleted.
struct UsageRef {
    QString table = {};        // a store-room table, "Anyag.DB"
    QString field = {};        // its field holding the code
    QString sourceField = {};  // the browse's field it holds; empty: the key
};

struct BrowseDef {
    QString objectName = {};  // "frmTallozasFokszam"
    QString caption = {};
    QString table = {};           // "Fokszam.DB": opened in the active store room; empty: no table of its own
    bool rootTable = false;  // the table lives at the alias root instead
    QString filter = {};          // an active filter, if any
    QString keyField = {};
    std::vector<widgets::GridColumn> columns = {};  // none: every field by its name
    std::vector<SearchEntry> searches = {};         // none: no search
    std::vector<OrderEntry> orders = {};            // none: no sort
    QString searchHint = QStringLiteral("Kereséshez üsse le az ENTER-t");
    std::vector<UsageRef> usage = {};
    // Codes the program keeps (factory or built-in rows): never modified (this message
    // says why) nor deleted.
    std::function<bool(const QString& key)> fixedKey = {};
    QString fixedMessage = {};
    QString csvFile = {};
    QString helpTopic = {};
    bool canInsert = true;
    bool canDelete = true;
    bool canPrint = true;
    bool canExport = true;
    int firstOrder = 0;      // the order chosen when the browse opens
    bool openLater = false;  // the subclass calls open() once its own controls and datasets exist
};

// The browse of a code and its name: the code column yellow, a search and an order by
// each ("<code title> szerint rendez", "Megnevezés szerint rendez"). A caller whose table
// has more adds it to the definition returned.
struct KeyNameBrowse {
    QString objectName = {};
    QString caption = {};
    QString table = {};
    QString keyField = {};
    QString keyTitle = {};  // the column's title and the search's caption
    int keyWidth = 0;
    int keyDigits = 0;  // a number of so many digits: right-aligned, searched as a prefix
    SearchEntry::Match keyMatch = SearchEntry::Match::TextPrefix;  // a text code's search
    QString nameField = QStringLiteral("Megnevezes");
    int nameWidth = 0;
    std::vector<UsageRef> usage = {};
    QString csvFile = {};
    QString helpTopic = {};
};
BrowseDef KeyNameBrowseDef(const KeyNameBrowse& b);

class CodeTableBrowse : public QDialog {
public:
    ~CodeTableBrowse() override;

    const BrowseDef& def() const { return m_def; }
    // The table the dialogs edit, and what the grid shows: that table, or a dataset of the
    // subclass (a query, a work table) set by setView.
    db::Table& Torzs() const { return *tblTorzs; }
    db::DataSet& View() const { return *m_view; }
    shell::WorkContext& ctx() const { return m_ctx; }

    // Handlers (public: the menu and the tests drive them like the buttons do).
    virtual void btnFelvitelClick();
    virtual void btnModositClick();
    virtual void btnTorolClick();
    virtual void btnPrintClick();
    void btnExportClick();
    void edtSearchKeyPress();  // Enter in the search edit
    void comOrderChange(int entry);

    // Finds `text` by the search entry in the view; false with the message shown when
    // refused or not found.
    bool Search(int entry, const QString& text);
    // Any row of the usage tables refers to the current row.
    bool IsUsed();
    // Reads the table and the view again and shows them.
    void RefreshTorzs();

    QTableView* DBGrid1 = nullptr;
    widgets::DataSetModel* dsoTorzs = nullptr;
    std::unique_ptr<db::Table> tblTorzs;
    QLineEdit* edtSearch = nullptr;
    QComboBox* comSearch = nullptr;
    QComboBox* comOrder = nullptr;
    QLabel* lblSearch = nullptr;
    QLabel* lblOrder = nullptr;
    QPushButton *btnFelvitel = nullptr, *btnModosit = nullptr, *btnTorol = nullptr, *btnPrint = nullptr,
                *btnExport = nullptr, *btnSugo = nullptr, *btnKilep = nullptr;

protected:
    CodeTableBrowse(shell::WorkContext& ctx, BrowseDef def, QWidget* parent);

    // Opens the table and the view in the first order; the constructor calls it unless
    // the definition says openLater.
    void open();
    // The view of a browse that shows more than its table: set by the subclass's openView.
    virtual void openView();
    void setView(db::DataSet* view, const std::vector<widgets::GridColumn>& columns);
    // The view read again after a change (a query view runs again).
    virtual void refreshView() {}
    // Applies an order entry: to the view when it is a table; a query view overrides.
    virtual void applyOrder(const OrderEntry& order);
    // What the print lists: the view.
    virtual db::DataSet& printSet() { return View(); }
    // Puts the table on the view's row (by the key field); false, with the warning and the
    // view read again, when another workstation deleted it meanwhile.
    bool positionTorzs();

    // The dialog of the table, in its two modes.
    virtual void openNew() = 0;
    virtual void openModify() = 0;
    // After the empty-table check: a message and true when this row may not be modified.
    virtual bool modifyRefused();
    // After the empty-table check: true when the row may not be deleted (the caller warns).
    virtual bool deleteRefused();
    bool isFixed();
    // The list report of the table; nullptr: no print.
    virtual std::unique_ptr<report::Report> makeReport() { return nullptr; }

    // Runs an edit dialog: the grid stands still meanwhile, then the table is read again.
    void runDialog(const std::function<void()>& show);
    bool isEmpty();
    QString currentKey();
    db::Database& database() const;

    // A button of the screen's own in the left group, before "&Nyomtat".
    QPushButton* addButton(const char* name, const QString& caption, std::function<void()> handler);

    QHBoxLayout* controlRow = nullptr;  // the screen's own controls, above the search
    QHBoxLayout* buttonRow = nullptr;

private:
    shell::WorkContext& m_ctx;
    BrowseDef m_def;
    db::DataSet* m_view = nullptr;
};

// A code table whose dialog is Edit (constructed from the context, the table and the
// owner) and whose list is List (none: void): the browse opens Edit in its two modes
// and prints List.
template <class Edit, class List = void>
class CodeTableOf : public CodeTableBrowse {
protected:
    CodeTableOf(shell::WorkContext& ctx, BrowseDef def, QWidget* parent) : CodeTableBrowse(ctx, std::move(def), parent)
    {
    }
    void openNew() override { openEdit(false); }
    void openModify() override { openEdit(true); }
    std::unique_ptr<report::Report> makeReport() override
    {
        if constexpr (std::is_void_v<List>)
            return nullptr;
        else
            return std::make_unique<List>();
    }
    void openEdit(bool modify)
    {
        Edit dialog(ctx(), Torzs(), this);
        if (modify)
            dialog.ShowModify();
        else
            dialog.ShowNew();
    }
};

// The edit dialog frame: the two modes, the save flow with its messages, the help.
class CodeTableEdit : public QDialog {
public:
    enum class Mode { New, Modify };

    Mode mode() const { return m_mode; }
    db::Table& Torzs() const { return m_tbl; }
    const shell::WorkContext& ctx() const { return m_ctx; }

    void ShowNew();
    void ShowModify();
    void btnRogzitClick();
    // Empties the dialog for the next new row.
    virtual void btnUjfelvitelClick() = 0;

    QPushButton *btnRogzit = nullptr, *btnMegse = nullptr, *btnSugo = nullptr;

protected:
    CodeTableEdit(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent, const QString& objectName,
                  const QString& helpTopic);

    // Rows of edits go here, in entry order.
    QFormLayout* form() const { return m_form; }
    // Called by ShowNew / ShowModify before the dialog shows.
    virtual void prepareNew() {}
    virtual void loadCurrent() = 0;
    // Checks and writes; false when refused (the message is shown).
    virtual bool saveNew() = 0;
    virtual bool saveModify() = 0;
    // The new mode goes on with an empty dialog after a save, unless this says no.
    virtual bool staysOpenAfterNew() const { return true; }
    // Called at the end of the subclass constructor: the Enter order, ending on btnRogzit.
    void setEntryOrder(std::vector<QWidget*> order);

    // The error message, the focus on `focus`; always false.
    bool refuse(QWidget* focus, const QString& text);
    // Inserts a row (or edits the current one), fills it, posts; a failed post leaves no pending row.
    void writeRow(bool insert, const std::function<void(db::Table&)>& fill);
    // A new row keyed by `text` written with `digits` digits into `keyField`: refused on `focus`
    // with `badKey` when it is no such number, with `takenKey` when the table has it, or when
    // `check` says no; `fill` writes the other fields.
    struct KeyedInsert {
        QWidget* focus;
        QString text;
        int digits;
        QString keyField, badKey, takenKey;
        std::function<bool()> check = {};
    };
    bool insertKeyed(const KeyedInsert& key, const std::function<void(db::Table&)>& fill);
    // The key edit of the modes: white and enabled for new, grey and disabled otherwise.
    static void setKeyEditable(QWidget* edit, bool editable);

private:
    void show(Mode mode, const QString& caption);

    const shell::WorkContext& m_ctx;
    db::Table& m_tbl;
    Mode m_mode = Mode::New;
    QFormLayout* m_form = nullptr;
};

// A dialog whose new row is keyed by a number typed in it and whose other fields are
// written alike in both modes, after the same check.
class KeyedFieldsEdit : public CodeTableEdit {
protected:
    using CodeTableEdit::CodeTableEdit;

    // The key of a new row (its check is checkFields).
    virtual KeyedInsert newRowKey() = 0;
    // The fields beyond the key.
    virtual void fill(db::Table& t) = 0;
    // False when a field is refused (the message shown).
    virtual bool checkFields() { return true; }

    bool saveNew() override;
    bool saveModify() override;
};

// The dialog of a table of a key and a name (ledger numbers, movement types, units,
// store rooms): the name is checked first, then the new key, then its uniqueness.
struct KeyNameDef {
    QString objectName = {};
    QString helpTopic = {};
    QString keyEdit = {};   // "edtFokszam"
    QString keyLabel = {};  // "Főkönyvi szám:"
    QString keyField = {};
    int keyMaxLength = 0;
    QString nameField = QStringLiteral("Megnevezes");
    QString nameLabel = QStringLiteral("Megnevezés:");
    int nameMaxLength = 50;
    int digits = 0;  // a new key is a whole number written with this many digits
    // The refusal of a key that is no such number; empty: the range of the digits
    // ("Hibás számot adott meg!\rA szám 0 és 99 közötti lehet").
    QString keyError = {};
    // The refusal of a key already in the table.
    QString duplicateError = QStringLiteral("Az azonosító már létezik!\rMég nem létező számot adhat meg csak");
};

class KeyNameEdit : public CodeTableEdit {
public:
    void btnUjfelvitelClick() override;

    QLineEdit* keyEdit = nullptr;
    QLineEdit* edtMegnev = nullptr;

protected:
    KeyNameEdit(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent, KeyNameDef def);

    // The key a new row gets from the key edit; nothing when refused (message shown).
    virtual std::optional<QString> newKey();
    // Fields beyond the key and the name.
    virtual void fillExtra(db::Table&) {}
    virtual void resetExtra() {}
    virtual void loadExtra() {}

    void prepareNew() override;
    void loadCurrent() override;
    bool saveNew() override;
    bool saveModify() override;

    KeyNameDef m_def;
};

}  // namespace gabrolix::master
