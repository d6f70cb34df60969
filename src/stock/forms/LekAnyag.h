#pragma once
// The material card ("Anyagkarton"): every ledger row of one material in a date
// range of one year, in the walk's order with the running quantity and value the
// posting stored on each row; receipt, issue and balance totals, two average
// prices, a print and a CSV export.

#include "report/Report.h"
#include "shell/core/WorkContext.h"
#include "widgets/Lookup.h"

#include <QDate>
#include <QString>
#include <memory>

#include "stock/forms/QueryScreen.h"

namespace gabrolix::db {
class DataSet;
}  // namespace gabrolix::db

namespace gabrolix::stockforms {

// The card query over the tables of a store room (0: the default one): every
// column of Raktar, Anyag, Mertegys, Mozgnem and Partner, a name met again
// suffixed "_1", "_2" (Megnevezes the material's, Megnevezes_1 the unit's,
// Megnevezes_2 the movement type's); parameters :nyilvszam, :fokszla,
// :datumtol, :datumig; ordered as OrderCal orders a material's rows.
QString AnyagKartonSql(int storeRoom);

struct KartonTotals {
    double beErtek = 0, kiErtek = 0;  // sums of TetelErtek
    double beMenny = 0, kiMenny = 0;  // sums of TetelMenny
    int beSorok = 0;                  // receipt rows
    double beArOsszeg = 0;            // sum of BeAr over the receipt rows
    double egyenlegErtek() const { return beErtek - kiErtek; }
    double egyenlegMenny() const { return beMenny - kiMenny; }
    // The plain mean of the receipt prices (opening rows included); 0 without receipts.
    double atlagAr() const { return beSorok > 0 ? beArOsszeg / beSorok : 0; }
};
// Walks every row of the card; the dataset ends on its first row.
KartonTotals SumKarton(db::DataSet& card);

class TqrpAnyagKarton : public report::Report {
public:
    TqrpAnyagKarton();
};

class TfrmLekAnyag : public QueryScreen {
public:
    explicit TfrmLekAnyag(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmLekAnyag() override;

    void BitBtn1Click();
    void btnNyomtatClick() override;
    void cmbEvChange();
    void dbcFokszamClick();
    void dbcAnyagClick();
    void dbcAnyagKeyPress();    // Enter
    void edtAnyagKodKeyPress();  // Enter; leaving the box looks its number up the same way

    // The chosen ledger number and material number.
    QString fokSzam() const;
    QString nyilvSzam() const;
    const KartonTotals& totals() const { return m_totals; }

    QComboBox* cmbEv = nullptr;
    QDateEdit* dtpDatumtol = nullptr;
    QDateEdit* dtpDatumig = nullptr;
    QComboBox* dbcFokszam = nullptr;
    QComboBox* dbcAnyag = nullptr;
    widgets::CodeBox* edtAnyagKod = nullptr;
    QGroupBox* grpAnyag = nullptr;
    QLabel *dbtNyilvSzam = nullptr, *dbtKerekites = nullptr, *dbtMenySzorzo = nullptr, *lblKeszlet = nullptr,
           *dbtKeszletMin = nullptr, *dbtKeszletMax = nullptr;
    QLabel *lblBe = nullptr, *lblBeC = nullptr, *lblKi = nullptr, *lblKiC = nullptr, *lblO = nullptr, *lblOC = nullptr,
           *lblAtlag = nullptr, *lblAtlag2 = nullptr;
    widgets::DataSetModel* dsoKarton = nullptr;
    std::unique_ptr<db::Query> qryKarton;
    std::unique_ptr<db::Table> tblAnyag;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void fillAnyag();  // the materials of the chosen ledger number
    void showProperties();
    // The number in edtAnyagKod among the listed materials: found, it is chosen; else,
    // with `speak`, the not-found warning.
    bool lookUpAnyagKod(bool speak);

    KartonTotals m_totals;
    QString m_mertKod;  // the unit code of the last run's material
    QString m_refusedFrom;  // the material the list named until a refused number blanked it
};

}  // namespace gabrolix::stockforms
