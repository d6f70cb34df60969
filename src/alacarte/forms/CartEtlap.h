#pragma once
// The daily à la carte menu: the browse over the day's lines (or every day's) in
// the connection's own view, the line dialog offering only priced dishes and
// materials, the copy of a day, and the menu list.

#include "alacarte/CartAr.h"
#include "alacarte/CartEtlap.h"
#include "alacarte/forms/CartTetel.h"
#include "master/forms/CodeTable.h"
#include "master/forms/Reports.h"
#include "menu/forms/Etlap.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QDateEdit;

namespace gabrolix::alacarte {

using widgets::EntryDateBox;

class TqrpCartEtlap : public menu::EtlapListReport {
public:
    TqrpCartEtlap();
    // QRLabel4: the day, or "összes dátum"; a single day leaves the date column empty.
    void SetDatum(const QDate& day, bool allDates);
};

class TfrmTallozasCartEtlap : public menu::EtlapNapBrowse {
public:
    explicit TfrmTallozasCartEtlap(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmTallozasCartEtlap() override;

    // Refills the view for the picker's day (or every day) and shows its first row.
    void BuildTmpCartEtlap();

    void btnTorolClick() override;
    void btnMasolClick() override;
    void btnPrintClick() override;

    db::Table& tblTmp() const { return *m_tmp; }

protected:
    void openView() override;
    void refill() override { BuildTmpCartEtlap(); }
    bool lineMayChange(bool deleting, qint64& azon) override;
    void newLines(const QDate& day) override;
    void modifyLine(qint64 azon) override;

private:
    bool refused(CartEtlapRefusal r, bool deleting);

    std::unique_ptr<db::Table> m_tmp;
};

class TfrmUjCartEtlap : public CartTetelDialog {
public:
    TfrmUjCartEtlap(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmUjCartEtlap() override;

    // New lines for `day` (no earlier than the first open day).
    void ShowNew(const QDate& day);
    // The line `etlapAzon`, under the same earliest day; false when it is gone.
    bool ShowModify(qint64 etlapAzon);

    void dbcAnyagClick() override;
    void btnRogzitClick();
    void btnUjfelvitelClick() override;

    EntryDateBox* dtpEtlap = nullptr;
    QComboBox* dbcEtkTip = nullptr;
    widgets::FlEdit* edtMennyiseg = nullptr;
    QLabel* lblMertegys = nullptr;
    widgets::FlEdit* edtFo = nullptr;
    QPushButton *btnRogzit = nullptr, *btnMegse = nullptr, *btnSugo = nullptr;

protected:
    // The unit and the decimals of the item chosen.
    void showItem() override;

private:
    int exec(Mode mode, const QString& caption);

    qint64 m_azon = 0;
};

}  // namespace gabrolix::alacarte
