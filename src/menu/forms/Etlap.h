#pragma once
// The daily menu screen (lines per person of every meal, from dishes and raw
// materials), its line dialog, the copy of a day to another date or store room,
// and the menu list print.

#include "master/forms/CodeTable.h"
#include "master/forms/Reports.h"
#include "menu/EtlapOps.h"
#include "shell/core/WorkContext.h"
#include "widgets/EntryDateBox.h"
#include "widgets/Lookup.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace gabrolix::db {
class Database;
class Table;
}  // namespace gabrolix::db
namespace gabrolix::widgets {
class DataSetModel;
class FlEdit;
}

namespace gabrolix::menu {

using widgets::EntryDateBox;

// The " Étel " box of the dialogs that take a dish or a raw material (the daily menus, the
// sale prices): the two kinds (a dish at first), the ledger number and the item list.
// `rows` holds the kinds and "Főkönyvi szám:"; the caller adds its own rows ("Étel:" ...).
// Enter on a kind moves to the ledger number for a material, to the item for a dish.
struct EtelValaszto {
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* rbRecept = nullptr;
    QRadioButton* rbAnyag = nullptr;
    QComboBox* dbcFokszam = nullptr;
    QComboBox* dbcAnyag = nullptr;
    QFormLayout* rows = nullptr;
};
// The handlers of a click on a kind, of a ledger number and of an item chosen (each guarded).
struct EtelKezelok {
    std::function<void()> recept, anyag, fokszam, tetel;
};
EtelValaszto MakeEtelValaszto(QWidget* parent, const EtelKezelok& kezelok);

// The meal (or group) list of a menu line dialog.
QComboBox* MakeEtkTipBox(QWidget* parent);
// The day of a menu line dialog: a day before its earliest stays as typed and is refused
// with the closed-month message.
widgets::EntryDateBox* MakeEtlapDateBox(QWidget* parent);
// `edit` with its unit after it, on the left of a row.
QHBoxLayout* WithUnit(QWidget* edit, QLabel* unit);
// The rows of a menu line dialog: "Dátum:", "Étkezés típusa:", the dish box, `quantityCaption` with
// the quantity and its unit, then the bold red `notice` (object name `noticeName`).
QFormLayout* EtlapSorRows(QWidget* parent, QDateEdit* day, QComboBox* meal, QGroupBox* dish,
                          const QString& quantityCaption, QWidget* quantity, QLabel* unit, const QString& notice,
                          const char* noticeName);

// The grid columns of a menu line view: day, meal, dish name, quantity and unit, with
// `extra` put in at `at`.
std::vector<widgets::GridColumn> EtlapSorColumns(size_t at, widgets::GridColumn extra);

// A browse of menu lines over a view of one day or of every day: "Étlap dátuma:" with
// dtpEtlap and "Minden bejegyzést mutasson" on the control row, the "Másol" button.
class EtlapNapBrowse : public master::CodeTableBrowse {
public:
    // The picker or the box changed: the view again; the copy only for a single day.
    virtual void chkDatumClick();
    // New lines from the picker's day, when that day is open.
    void btnFelvitelClick() override;
    void btnModositClick() override;
    virtual void btnMasolClick() = 0;

    QDateEdit* dtpEtlap = nullptr;
    QCheckBox* chkDatum = nullptr;
    QPushButton* btnMasol = nullptr;

protected:
    EtlapNapBrowse(shell::WorkContext& ctx, const master::BrowseDef& def, QWidget* parent);
    // Opens the browse, then follows the picker and the box.
    void openDays();
    // New and modify run newLines and modifyLine, not the code-table dialogs.
    void openNew() override {}
    void openModify() override {}

    // Refills the view for the picker's day (or every day) and shows its first row.
    virtual void refill() = 0;
    // The current line may be changed (deleted): false with the refusal shown.
    virtual bool lineMayChange(bool deleting, qint64& azon) = 0;
    // The line dialog: new lines from `day`, or the line `azon`.
    virtual void newLines(const QDate& day) = 0;
    virtual void modifyLine(qint64 azon) = 0;

    // Refilled, on the line `azon` again (0: the first).
    void refillAt(qint64 azon);
    void returnTo(qint64 azon);
    // The day a copy goes to.
    QDate askTargetDay();
};

// A list of menu lines: the day on the title's line (QRLabel4, bold `dayPoints` in `dayBox`),
// the column titles over a rule, the lines, and the summary with the signatures.
class EtlapListReport : public master::ListReport {
protected:
    EtlapListReport(const QString& name, const QString& title, const report::RectMm& dayBox, double dayPoints,
                    const std::vector<report::Column>& columns, const report::ColumnLayout& layout);
    // QRLabel4: the day printed, or "összes dátum".
    void showDay(const QDate& day, bool allDates);
};

// The menu list over TmpEtlap.db in its current order.
class TqrpEtlap : public EtlapListReport {
public:
    TqrpEtlap();
    // QRLabel4: the day printed, or "összes dátum"; a single day drops the date column.
    void SetDatum(const QDate& day, bool allDates);
};

class TfrmTallozasEtlap : public EtlapNapBrowse {
public:
    explicit TfrmTallozasEtlap(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmTallozasEtlap() override;

    // Refills the view for the picker's day (or every day) and shows its first row.
    void BuildTmpEtlap();
    // The picker or the box changed: the view again; the copies only for a single day.
    void chkDatumClick() override;

    void btnTorolClick() override;
    void btnMasolClick() override;
    void btnRaktMasolClick();
    void btnPrintClick() override;

    db::Table& View() const { return *tblTmpEtlap; }
    int StoreRoom() const;

    widgets::DataSetModel* dsoTmpEtlap = nullptr;  // the browse's model over the view
    QPushButton* btnRaktMasol = nullptr;

protected:
    void openView() override;
    void refill() override { BuildTmpEtlap(); }
    bool lineMayChange(bool deleting, qint64& azon) override;
    void newLines(const QDate& day) override;
    void modifyLine(qint64 azon) override;

private:
    // The view's current line: its identifier, day and meal code; false when the view is empty.
    bool currentLine(qint64& azon, QDate& datum, QString& etkKod);
    void copyDone(const CopyResult& result);

    std::unique_ptr<db::Table> tblTmpEtlap;
};

class TfrmUjEtlap : public QDialog {
public:
    TfrmUjEtlap(const shell::WorkContext& ctx, db::Database& db, int storeRoom, QWidget* parent = nullptr);
    ~TfrmUjEtlap() override;

    enum class Mode { New, Modify };

    // New lines for `day` (no earlier than the day after the last closed one).
    void ShowNew(const QDate& day);
    // The line `etlapAzon`, under the same earliest day.
    void ShowModify(qint64 etlapAzon);

    void rbReceptClick();
    void rbAnyagClick();
    void dbcFokszamClick();
    void dbcAnyagClick();
    // Enter in edtAzon: the typed key in the current list (leaving the box looks it up the same way).
    void edtAzonKeyPress();
    void btnRogzitClick();
    void btnUjfelvitelClick();

    Mode mode() const { return m_mode; }
    // After every saved new line (the screen refills its view).
    std::function<void()> onSaved;

    EntryDateBox* dtpEtlap = nullptr;
    QComboBox* dbcEtkTip = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* rbRecept = nullptr;
    QRadioButton* rbAnyag = nullptr;
    QComboBox* dbcFokszam = nullptr;
    widgets::CodeBox* edtAzon = nullptr;
    QComboBox* dbcAnyag = nullptr;
    widgets::FlEdit* edtMennyiseg = nullptr;
    QLabel* lblMertegys = nullptr;
    QPushButton *btnRogzit = nullptr, *btnMegse = nullptr, *btnSugo = nullptr;

private:
    void FormCreate();
    void setEarliest();
    void fillDishes();
    void fillMaterials();
    void showUnit();
    bool materialMode() const;
    // The key in edtAzon in the current list: found, it is chosen; else, with `speak`, the error.
    bool lookUpAzon(bool speak);
    int exec(Mode mode, const QString& caption);

    db::Database& m_db;
    int m_room;
    Mode m_mode = Mode::New;
    qint64 m_azon = 0;
    const shell::WorkContext& m_ctx;
};

}  // namespace gabrolix::menu
