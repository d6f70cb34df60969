#pragma once
// The movement summary ("Mozgás összesítő"): a period's ledger summed per
// document, the receipt and issue totals and their balance, its print and
// export; and the numbered summary periods saved in Tablo.DB.

#include "report/Report.h"
#include "stock/MozgOssz.h"

#include <memory>
#include <vector>

#include "stock/forms/QueryScreen.h"

namespace gabrolix::stockforms {

class TqrpMozgOssz : public report::Report {
public:
    TqrpMozgOssz();
    // The parameter block and the nine totals (qrlNbe, qrlAbe, qrlBbe, qrlNki, ... qrlBegy) as the screen shows them.
    void Fill(const QString& datum, const QString& tablo, const QStringList& totals);
};

class TfrmLekMozgOssz : public QueryScreen {
public:
    explicit TfrmLekMozgOssz(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmLekMozgOssz() override;

    // Handlers.
    void BitBtn1Click();
    void cmbTabloChange(int entry);
    void SpeedButton2Click();  // "Tabló mentése"
    void btnNyomtatClick() override;

    const stock::MozgOsszSums& sums() const { return m_sums; }

    QDateEdit *dtpDatumtol = nullptr, *dtpDatumig = nullptr;
    QComboBox* cmbTablo = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QCheckBox* chkNyito = nullptr;
    widgets::DataSetModel* dsoMozgOssz = nullptr;
    QLabel *lblNbe = nullptr, *lblNki = nullptr, *lblNegy = nullptr;
    QLabel *lblAbe = nullptr, *lblAki = nullptr, *lblAegy = nullptr;
    QLabel *lblBbe = nullptr, *lblBki = nullptr, *lblBegy = nullptr;
    std::unique_ptr<db::Query> qryMozgOssz;

private:
    void fillTablo(const QString& select);  // "Új tabló" + every saved number
    void propose();                          // the period of a new summary
    void setPeriod(const QDate& lowest, const QDate& from, const QDate& to);
    void showSums();

    std::vector<stock::Tablo> m_tablok;
    stock::MozgOsszSums m_sums;
};

}  // namespace gabrolix::stockforms
