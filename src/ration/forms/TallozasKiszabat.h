#pragma once

#include "shell/core/WorkContext.h"
// The ration issue by menu: a new ration (date and meals from the parameters
// dialog) or the resume of a started one, its four views, ration mode with the
// edits of totals and lines, materials added by hand, the issue from stock, the
// prints and the CSV export of each view. The computing lives in ration::Kiszabat,
// the issue in ration::KiadKiszabat; this form reads its controls, calls them and
// shows the outcome.

#include <QDate>
#include "ration/forms/KiszabatScreen.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QPushButton;

namespace gabrolix::db {
class Database;
}
namespace gabrolix::ration {
class Kiszabat;
}

namespace gabrolix::rationforms {

struct KiszabatOpener;

class TfrmTallozasKiszabat : public QDialog, public KiszabatLayout {
public:
    explicit TfrmTallozasKiszabat(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmTallozasKiszabat() override;

    // The menu item: FormShow, then the form modally unless it closed at once.
    int ShowModal();
    // A new ration or the resume of a started one. False: the parameters dialog was
    // cancelled or gave no meal, and the form closes without showing a view.
    bool FormShow();

    void btnFelvitelClick();  // "Né&zet"
    void btnTorolClick();     // "&Kiszabat": ration mode
    void btnModositClick();
    void btnKiadasClick();
    void btnUjClick();
    void btnPrintClick();
    void btnExportClick();
    void btnTapClick();
    void btnTapCsClick();

    // ---- the ration context
    QDate KiszabatDatum;
    QStringList EtkKodok;
    bool KiszabatMode = false;
    bool Shortage = false;
    bool ShortageWarned = false;
    int View = 0;
    QString ModeText;
    bool Added = false;
    bool LinesReady() const;
    ration::Kiszabat& Engine() { return *m_kiszabat; }

    // ---- components
    QPushButton* btnFelvitel = nullptr;
    QPushButton* btnTorol = nullptr;
    QPushButton* btnModosit = nullptr;
    QPushButton* btnKiadas = nullptr;
    QPushButton* btnUj = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnTap = nullptr;
    QPushButton* btnTapCs = nullptr;
    QPushButton* btnSugo = nullptr;
    QPushButton* btnKilep = nullptr;

    // The tables the line dialogs use; Query1 and Table1 hold the datasets of views 1-2 and 3.
    std::unique_ptr<db::DataSet> Query1;
    std::unique_ptr<db::DataSet> Table1;
    std::unique_ptr<db::Table> tblTmpKisz;
    std::unique_ptr<db::Table> tblTmpKisz2;
    std::unique_ptr<db::Table> tblAnyag;
    std::unique_ptr<db::Table> tblMertegys;
    std::unique_ptr<db::Table> tblFokszam;
    std::unique_ptr<db::Table> tblLeltar;
    std::unique_ptr<db::Table> tblKiszabat;

    // The colour of Panel1 in ration mode (12639424).
    static QColor RationModeColour();

private:
    db::Database& database() const;
    // False: the user stopped it.
    bool newRation();
    // The started ration the record showed under `valtozat`.
    void resume(qint64 valtozat);
    // Tells the user when the other workstations cannot see that this screen holds the tables.
    void warnIfUnseen();
    void setInfoLabels();
    void writeIni();
    void enterRationMode();
    void applyContext();

    void showView(int view);
    // Views 1 and 2: `ds` on the grid.
    void showQuery(int view, std::unique_ptr<db::DataSet> ds);
    void ShowNezet1();
    void ShowNezet2();
    void ShowNezet3();
    void ShowNezet4();
    // View 4 on the totals as they stand: grid, caption, shortage label and warning.
    void showTotals(bool resumed);
    void bindGrid(db::DataSet* ds, QStringList titles);
    void setCaption();
    void setTapButtons(bool enabled);
    void updateShortageLabel();
    void CalcNorma();
    void redistribute();
    void reloadTotals(const QString& fokSzam, const QString& nyilvSzam);
    void reopenLines();

    // The meal chooser of "Új an&yag": the chosen items' texts (empty: stopped).
    QStringList chooseMeals(bool single);
    // The total and line dialogs' tables, writing into `target`.
    KiszabatOpener opener(db::Table* target);
    // A write of the form's own on the work tables, refused inside its transaction
    // when another workstation took them since this screen did.
    void writeHeld(const std::function<void()>& write);
    // In ration mode: `totals` on view 4, `lines` on view 3.
    void onTotalsOrLines(void (TfrmTallozasKiszabat::*totals)(), void (TfrmTallozasKiszabat::*lines)());
    void addTotal();
    void addLine();
    void modifyTotal();
    void modifyLine();
    void printIssueDocument(const QString& bizSzam);
    // Another screen took the work tables since: the grid shows nothing of them and
    // nothing is left to change or issue.
    void tablesTaken();

    std::unique_ptr<ration::Kiszabat> m_kiszabat;
    // The ration was issued in this opening: nothing is left to issue again.
    bool m_issued = false;
    shell::WorkContext& m_ctx;
};

// The ration form's global, while one is open (the edit dialogs and reports reach it).
extern TfrmTallozasKiszabat* frmTallozasKiszabat;

}  // namespace gabrolix::rationforms
