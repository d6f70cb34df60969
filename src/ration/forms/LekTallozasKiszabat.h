#pragma once
// The usage planning ("Anyagfelhasználás tervezés"): the range and meals from
// TfrmLekUjKiszabat, then three views of what that menu will take from stock —
// the menu with headcounts, the dishes, the materials with their stock and the
// norm line — and their prints. It posts nothing; the computing lives in
// ration::KiszabatTerv, on work tables of its own.

#include <QDate>
#include "ration/forms/KiszabatScreen.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QPushButton;

namespace gabrolix::ration {
class KiszabatTerv;
}

namespace gabrolix::rationforms {

class TfrmLekTallozasKiszabat : public QDialog, public KiszabatLayout {
public:
    explicit TfrmLekTallozasKiszabat(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmLekTallozasKiszabat() override;

    // The menu item: FormShow, then the form modally unless it closed at once.
    int ShowModal();
    // The range dialog, then view 1. False: cancelled or no meal chosen; the form closes.
    bool FormShow();

    void btnFelvitelClick();  // "Né&zet": 1 -> 2 -> 3 -> 1
    void btnPrintClick();     // the view on show

    QDate KezdDatum, VegDatum;
    QStringList EtkKodok;
    int View = 0;
    bool Shortage = false;
    bool ShortageWarned = false;

    QPushButton* btnFelvitel = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnSugo = nullptr;
    QPushButton* btnKilep = nullptr;

    // The dataset of views 1 and 2, and the totals of view 3.
    std::unique_ptr<db::DataSet> Query1;
    std::unique_ptr<db::DataSet> Table1;

private:
    void ShowNezet1();
    void ShowNezet2();
    void ShowNezet3();
    void bindGrid(db::DataSet* ds);

    shell::WorkContext& m_ctx;
    std::unique_ptr<ration::KiszabatTerv> m_terv;
};

}  // namespace gabrolix::rationforms
