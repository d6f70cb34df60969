#pragma once
// Dish pricing: the price browse over TmpBear.db (every price with its cost, VAT and
// profit figures, rebuilt on opening and after every change), the price dialog in
// which the margin and the gross price follow each other as the user types, and the
// price list.

#include "alacarte/CartAr.h"
#include "alacarte/forms/CartTetel.h"
#include "master/forms/CodeTable.h"
#include "master/forms/Reports.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

namespace gabrolix::alacarte {

class TqrpCartAr : public master::ListReport {
public:
    TqrpCartAr();
};

class TfrmTallozasCartAr : public master::CodeTableBrowse {
public:
    explicit TfrmTallozasCartAr(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmTallozasCartAr() override;

    // Refills TmpBear.db and shows it from its first row.
    void BuildTmpBear();

    void btnModositClick() override;
    void btnTorolClick() override;

    db::Table& tblTmp() const { return *m_tmp; }

protected:
    void openView() override;
    void refreshView() override;
    void openNew() override;
    void openModify() override;
    std::unique_ptr<report::Report> makeReport() override { return std::make_unique<TqrpCartAr>(); }

private:
    // The price row of the list's current row: its ledger number and item code.
    bool current(QString& fokSzam, QString& etelkod);

    std::unique_ptr<db::Table> m_tmp;
};

class TfrmUjCartAr : public CartTetelDialog {
public:
    TfrmUjCartAr(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmUjCartAr() override;

    void ShowNew();
    // The price of (fokSzam, etelkod); false when it is gone.
    bool ShowModify(const QString& fokSzam, const QString& etelkod);

    void dbcAnyagClick() override;
    void dbcAfaClick();
    void fleHaszonChange();  // the margin typed: the price follows
    void fleFixarClick();    // the price typed: the margin follows
    void btnRogzitClick();
    void btnUjfelvitelClick() override;

    const AfaValasztas& ChosenAfa() const { return m_afa; }
    // N of the item now chosen.
    double Netto() const;

    QLabel* lblMertegys = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    widgets::FlEdit* fleHaszon = nullptr;
    widgets::FlEdit* fleFixar = nullptr;
    QLabel* lblCurr1 = nullptr;
    QLabel* lblCurr2 = nullptr;
    QComboBox* dbcAfa = nullptr;
    QLabel* lblAfa = nullptr;
    QLabel* lblNetto = nullptr;
    QLabel* lblENetto = nullptr;
    QLabel* lblHaszon = nullptr;
    QPushButton *btnRogzit = nullptr, *btnMegse = nullptr, *btnSugo = nullptr;

protected:
    void showItem() override;

private:
    void setAfa(const AfaValasztas& afa);
    // The other box and the figures emptied: none stands for a text `typed` cannot take.
    void clearFollowers(const widgets::FlEdit* typed);
    void showFigures(double eladottNetto, double haszon);
    int room() const;

    AfaValasztas m_afa;
    QString m_fokSzam, m_etelkod;  // the price modified
};

}  // namespace gabrolix::alacarte
