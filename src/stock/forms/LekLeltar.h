#pragma once
// The inventory list ("Anyagleltár lista"): the book stock of the active store
// room at a date, computed by CalcLeltar into Leltar.db and listed with filters,
// totals, a print and a CSV export; in empty-sheet mode the print leaves the
// quantity and value columns blank for counting by hand.

#include "report/Report.h"
#include "shell/core/WorkContext.h"

#include <QString>
#include <memory>

#include "stock/forms/QueryScreen.h"

namespace gabrolix::db {
class PrivateTable;
}

namespace gabrolix::stockforms {

// The printed inventory list of the rows of Leltar.db.
class TqrpLeltar : public report::Report {
public:
    TqrpLeltar();
    // qrlDatum; the empty sheet hides the price, quantity and value columns and
    // the value sums; without ShowAFA the VAT and gross columns go altogether.
    void Fill(const QString& datum, bool emptySheet, bool showAfa);
};

class TfrmLekLeltar : public QueryScreen {
public:
    explicit TfrmLekLeltar(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmLekLeltar() override;

    // Empty-sheet mode, shown modally.
    void ShowEmptyLeltarIv();
    bool emptySheet() const { return m_emptySheet; }

    // "Indít": the book stock at dtpDatum into Leltar.db, then the list.
    void CalcLeltar();
    void chkNullasClick();
    void comOrderChange(int entry);
    void cmbEvChange();
    void btnNyomtatClick() override;

    // The shown sums (over the visible rows) of the last chkNullasClick.
    double keszletErtek() const { return m_ertek; }
    double keszletAfa() const { return m_afa; }
    double keszletBrutto() const { return m_brutto; }

    QComboBox* cmbEv = nullptr;
    QDateEdit* dtpDatum = nullptr;
    QCheckBox* chkNullas = nullptr;
    QCheckBox* chkFokSzam = nullptr;
    QComboBox* dbcFokSzam = nullptr;
    QComboBox* comOrder = nullptr;
    widgets::DataSetModel* dsoLeltar = nullptr;
    QLabel* pnlStatus = nullptr;
    // This screen's last run, private to the connection: Leltar.db is rewritten by
    // every book-stock run of the store room, also another workstation's.
    std::unique_ptr<db::PrivateTable> m_result;
    db::Table* tblLeltar = nullptr;

    // Grid columns of the VAT and gross values.
    static constexpr int kColAfa = 7;
    static constexpr int kColBrutto = 8;

private:
    void FormCreate();
    void setDatumForYear(int year);
    int visibleRows();

    bool m_emptySheet = false;
    double m_ertek = 0, m_afa = 0, m_brutto = 0;
};

}  // namespace gabrolix::stockforms
