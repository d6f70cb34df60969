#pragma once
// The dish screens: the recipe browse with its two grids, the dish header dialog,
// the ingredient dialog and the code prompt of a copy. The computations are in
// ReceptCalc.h; these read the controls, call them, show the messages, refresh.

#include "db/DataSet.h"
#include "menu/ReceptCalc.h"
#include "widgets/DataSetModel.h"
#include "widgets/FlEdit.h"
#include "shell/core/WorkContext.h"

#include <QDialog>
#include <QString>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace gabrolix::widgets {
class DataSetModel;
}

namespace gabrolix::menu {

class TfrmTallozasRecept : public QDialog {
public:
    explicit TfrmTallozasRecept(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmTallozasRecept() override;

    // The recipes of the active store room, today.
    ReceptContext Context() const;
    shell::WorkContext& ctx() const { return m_ctx; }

    // Recalculates one dish and leaves tblReceptfej on it. The grids stay detached:
    // the caller attaches them again.
    void RecalcRecept(int etelKod);
    // Every dish, behind the progress box; attaches the grids at the end. TapValt stays.
    void RecalcAllRecept();

    // The one switch of the detail refresh and the two grids.
    void DetachGrids();
    void AttachGrids();
    // Both grids still for a scope; then attached, the headers read again when asked.
    widgets::GridFreeze FreezeGrids(bool refreshHeaders);
    // Re-runs the ingredient query for the current dish and shows its text.
    void tblReceptfejAfterScroll();
    // Reads the headers again (keeping the current one) and shows them.
    void RefreshReceptfej();

    // Handlers (public: the menu and the tests drive them like the buttons do).
    void btnFelvitelClick();
    void btnModositClick();
    void btnTorolClick();
    void btnMasolClick();
    void btnFelvitelAClick();
    void btnModositAClick();
    void btnTorolAClick();
    void btnFreshClick();
    void btnPrintClick();
    void BitBtn1Click();
    void comOrderChange(int entry);
    void edtSearchKeyPress();
    // Finds a dish by the search entry (0 code, 1 name); false with the message shown.
    bool Search(int entry, const QString& text);

    bool SyncDetail = true;

    std::unique_ptr<db::Table> tblReceptfej, tblRecept, tblAnyag, tblFokszam, tblMertegys;
    std::unique_ptr<db::Query> Query1;
    widgets::DataSetModel* dsoReceptfej = nullptr;
    widgets::DataSetModel* dsoRecept = nullptr;

    QTableView* DBGrid1 = nullptr;
    QTableView* DBGrid2 = nullptr;
    QPlainTextEdit* memRecept = nullptr;
    QComboBox* comOrder = nullptr;
    QComboBox* comSearch = nullptr;
    QLineEdit* edtSearch = nullptr;
    QPushButton *btnFelvitel = nullptr, *btnModosit = nullptr, *btnTorol = nullptr, *btnMasol = nullptr;
    QPushButton *btnFelvitelA = nullptr, *btnModositA = nullptr, *btnTorolA = nullptr, *BitBtn1 = nullptr,
                *btnFresh = nullptr, *btnPrint = nullptr, *btnKilep = nullptr, *btnSugo = nullptr;

private:
    void FormCreate();
    bool noDish();
    // The dish dialog, new or on the current dish; then the list again.
    void runDishDialog(bool modify);
    QString currentEtelKod();

    int m_storeRoom = 0;
    shell::WorkContext& m_ctx;
};

// The browse while it is open; the dialogs work on its tables.
extern TfrmTallozasRecept* frmTallozasRecept;

// A dialog over the recipe browse's tables, new or modify; the browse's grids are
// detached while it is open.
class ReceptDialog : public QDialog {
public:
    enum class Mode { New, Modify };

    Mode mode() const { return m_mode; }
    // Ready for the next new row.
    virtual void btnUjfelvitelClick() = 0;

protected:
    ReceptDialog(TfrmTallozasRecept& browse, const char* name);
    // The grids attached again.
    virtual void FormClose();
    // Runs the dialog; the grids are attached again however it ends.
    void execAttached();
    // A modification saved (`found` false: the row went away at another workstation): the notice, then closed.
    void modified(bool found);
    // A new row saved: the notice, then ready for the next.
    void added();

    TfrmTallozasRecept& m_browse;
    Mode m_mode = Mode::New;
};

class TfrmUjRecept : public ReceptDialog {
public:
    explicit TfrmUjRecept(TfrmTallozasRecept& browse);
    ~TfrmUjRecept() override;

    void ShowNew();
    void ShowModify();
    void btnRogzitClick();
    void btnUjfelvitelClick() override;

    QLineEdit* edtEtelkod = nullptr;
    QLineEdit* edtEtelnev = nullptr;
    QComboBox* dblcNorma = nullptr;
    QComboBox* dblcEtelfeleseg = nullptr;
    QPlainTextEdit* memRecept = nullptr;
    QPushButton *btnRogzit = nullptr, *btnMegse = nullptr, *btnSugo = nullptr;

private:
    bool refuse(QWidget* focus, const QString& text);
    ReceptFejInput input() const;
};

class TfrmUjReceptA : public ReceptDialog {
public:
    explicit TfrmUjReceptA(TfrmTallozasRecept& browse);
    ~TfrmUjReceptA() override;

    void ShowNew();
    void ShowModify(qint64 receptAzon);
    void dbcFokszamClick();
    void dbcAnyagClick();
    void btnRogzitClick();
    void btnUjfelvitelClick() override;

    // Decimals the quantity edit takes (the material's rounding digits).
    int digits() const { return m_digits; }

    QComboBox* dbcFokszam = nullptr;
    QComboBox* dbcAnyag = nullptr;
    widgets::FlEdit* edtMennyiseg = nullptr;
    QLabel* lblMertegys = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton *btnRogzit = nullptr, *btnMegse = nullptr, *btnSugo = nullptr;

protected:
    // The dish recalculated, then the grids attached again.
    void FormClose() override;

private:
    void showModify(qint64 receptAzon);
    void fillAnyag(const QString& fokszam);
    void showUnit();
    void setDigits(int digits);

    qint64 m_receptAzon = 0;
    QString m_etelKod;  // the dish the dialog works on
    int m_digits = 0;
};

// "Recept azonosító": the code a copy gets.
class TfrmTallozasReceptEdit : public QDialog {
public:
    explicit TfrmTallozasReceptEdit(QWidget* parent = nullptr);
    // Shows `azon`, and hands back what the edit holds however the prompt closed.
    void GetAzon(QString& azon);

    QLineEdit* Edit1 = nullptr;
    QPushButton* btnOK = nullptr;
};

}  // namespace gabrolix::menu
