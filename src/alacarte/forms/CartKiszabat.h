#pragma once
// The à la carte issue: a new issue (date and dish groups from the parameters
// dialog) or the resume of a started one, its four views, the computation that opens
// it for editing and issuing, totals changed or added by hand, the issue from stock,
// the prints and the CSV export of each view. The computing and the issue live in
// alacarte::CartKiszabat; this form reads its controls, calls them, shows the outcome.

#include "ration/forms/KiszabatScreen.h"
#include "ration/forms/UjKiszabat.h"
#include "ration/forms/UjKiszabatMod.h"
#include "shell/core/WorkContext.h"

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <memory>

class QPushButton;

namespace gabrolix::alacarte {

class CartKiszabat;

// The parameters dialog: the groups that have lines not issued yet on the date.
class TfrmUjCartKiszabat : public rationforms::TfrmUjKiszabat {
public:
    explicit TfrmUjCartKiszabat(shell::WorkContext& ctx, QWidget* parent = nullptr);
};

// A total changed or added by hand.
class TfrmUjCartKiszabat_mod : public rationforms::TfrmUjKiszabat_mod {
public:
    TfrmUjCartKiszabat_mod(const shell::WorkContext& ctx, const rationforms::KiszabatOpener& opener,
                           QWidget* parent = nullptr);
};

class TfrmTallozasCartKiszabat : public QDialog, public rationforms::KiszabatLayout {
public:
    explicit TfrmTallozasCartKiszabat(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmTallozasCartKiszabat() override;

    // The menu item: FormShow, then the form modally unless it closed at once.
    int ShowModal();
    // A new issue or the resume of a started one. False: the parameters dialog was
    // cancelled or gave no group, and the form closes without showing a view.
    bool FormShow();

    void btnFelvitelClick();  // "Né&zet"
    void btnTorolClick();     // "&Kiszabat"
    void btnModositClick();
    void btnUjClick();
    void btnKiadasClick();
    void btnPrintClick();
    void btnExportClick();

    void ShowNezet1();
    void ShowNezet2();
    void CalcKiszabat();  // view 3
    void ShowNezet4();

    CartKiszabat& Engine() { return *m_issue; }

    // ---- the issue context
    QDate KiszabatDatum;
    QStringList Csoportok;
    int View = 0;
    bool Shortage = false;
    bool ShortageWarned = false;
    bool Added = false;

    // ---- components (the grid, the norm line and the information box: KiszabatLayout)
    QPushButton *btnFelvitel = nullptr, *btnTorol = nullptr, *btnModosit = nullptr, *btnUj = nullptr,
                *btnKiadas = nullptr, *btnPrint = nullptr, *btnExport = nullptr, *btnSugo = nullptr,
                *btnKilep = nullptr;

    std::unique_ptr<db::DataSet> Query1;  // views 1, 2 and 4
    std::unique_ptr<db::Table> tblTmpKisz2;
    std::unique_ptr<db::Table> tblAnyag, tblFokszam, tblMertegys, tblLeltar;

private:
    // False: the parameters dialog was stopped.
    bool newIssue();
    void resume();
    void applyContext();
    void setInfoLabels();
    void writeIni();
    void reopenLeltar();
    void showQuery(int view, std::unique_ptr<db::DataSet> ds);
    void showTotals(const QStringList& titles, const QString& caption);
    void editingOn();
    void backTo(const QString& fokSzam, const QString& nyilvSzam);
    rationforms::KiszabatOpener opener();

    shell::WorkContext& m_ctx;
    std::unique_ptr<CartKiszabat> m_issue;
};

}  // namespace gabrolix::alacarte
