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

class TfrmUjRecept : public QDialog {
public:
    enum class Mode { New, Modify };

    explicit TfrmUjRecept(TfrmTallozasRecept& browse);
    ~TfrmUjRecept() override;

    void ShowNew();
    void ShowModify();
    void btnRogzitClick();
    void btnUjfelvitelClick();

    Mode mode() const { return m_mode; }

    QLineEdit* edtEtelkod = nullptr;
    QLineEdit* edtEtelnev = nullptr;
    QComboBox* dblcNorma = nullptr;
    QComboBox* dblcEtelfeleseg = nullptr;
    QPlainTextEdit* memRecept = nullptr;
    QPushButton *btnRogzit = nullptr, *btnMegse = nullptr, *btnSugo = nullptr;

private:
    void FormClose();
    bool refuse(QWidget* focus, const QString& text);
    ReceptFejInput input() const;

    TfrmTallozasRecept& m_browse;
    Mode m_mode = Mode::New;
};

class TfrmUjReceptA : public QDialog {
public:
    enum class Mode { New, Modify };

    explicit TfrmUjReceptA(TfrmTallozasRecept& browse);
    ~TfrmUjReceptA() override;

    void ShowNew();
    void ShowModify(qint64 receptAzon);
    void dbcFokszamClick();
    void dbcAnyagClick();
    void btnRogzitClick();
    void btnUjfelvitelClick();

    Mode mode() const { return m_mode; }
    // Decimals the quantity edit takes (the material's rounding digits).
    int digits() const { return m_digits; }

    QComboBox* dbcFokszam = nullptr;
    QComboBox* dbcAnyag = nullptr;
    widgets::FlEdit* edtMennyiseg = nullptr;
    QLabel* lblMertegys = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton *btnRogzit = nullptr, *btnMegse = nullptr, *btnSugo = nullptr;

private:
    void FormClose();
    void showModify(qint64 receptAzon);
    void fillAnyag(const QString& fokszam);
    void showUnit();
    void setDigits(int digits);

    TfrmTallozasRecept& m_browse;
    Mode m_mode = Mode::New;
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
