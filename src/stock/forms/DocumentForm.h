#pragma once
// What the receipt and the issue document forms share: the document header, the
// choice of the item's material with its VAT code, the four price fields, the
// document view (totals, items, identifier), the save through the stock ledger
// and the print. TfrmRaktarBevitel and TfrmRaktarKivetel are its two kinds.

#include "stock/PriceEntry.h"
#include "stock/StockLedger.h"

#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

namespace gabrolix::db {
class Database;
class Query;
class Table;
}  // namespace gabrolix::db

namespace gabrolix::widgets {
class DataSetModel;
}

namespace gabrolix::stockforms {

// A decimal edit: a number with a fixed count of decimals within +-MaxValue.
// Input it cannot take is refused with "Hibás a bevitt adat!" when the field is left.
class FlEdit : public QLineEdit {
public:
    FlEdit(QWidget* parent, const QString& objectName, int digits = 2);

    double Value() const { return m_value; }
    // Set by the program: shown with the digits, no change handler runs.
    void SetValue(double value);
    int Digits() const { return m_digits; }
    void SetDigits(int digits);
    double MaxValue = 10000000;
    // Runs whenever the user has typed a value the field takes.
    std::function<void()> OnChange;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void edited(const QString& text);
    bool parse(const QString& text, double* value) const;
    void show();

    double m_value = 0;
    int m_digits = 2;
    bool m_bad = false;
};

// A lookup box: a list of several columns, one of them shown in the box; each
// row's key (and an extra text) ride in that column's user data.
QComboBox* MakeLookup(QWidget* parent, const char* objectName, int popupWidth = 0);
void FillLookup(QComboBox* box, const std::vector<QStringList>& rows, const QStringList& keys, int shown,
                const QStringList& extra = {});
QString LookupKey(const QComboBox* box);  // "" without a current row
// Makes the row of `key` current without the box's signals; false (nothing current) when absent.
bool SelectLookupKey(QComboBox* box, const QString& key);

class DocumentForm : public QDialog {
public:
    static constexpr int kModify = 1;
    static constexpr int kNew = 2;

    ~DocumentForm() override;

    // 1 modify, 2 new.
    int Mode = kNew;
    // The proposal of ProposeBizSzam when the form opened in new mode (empty in modify mode).
    QString Proposal;
    // The shown document has no rows yet: its identifier is the year's next one.
    bool UjBizonylat = false;

    // The document view: totals, items and identifier of the shown number, date and direction.
    void RefreshBizonylat();
    // The VAT code of the current material in force at the document date; the VAT box goes to it.
    QString GetAfaKod();

    // Handlers.
    void btnRogzitClick();
    void btnPrintClick();
    void dbcPartnerClick();
    void dbcFokszamClick();
    void dbcAnyagClick();
    void dbcAfaClick();
    void dtpBizDatumChange();
    void edtBizSorszExit();
    void edtAnyagKodKeyPress();  // Enter
    void edtMennyisegChange();
    virtual void spdNewClick() = 0;

    // Removes one item of the ledger and refreshes the document view.
    void DeleteRaktarTetel(qint64 raktAzon);

    // Header.
    QGroupBox* grpFejlec = nullptr;
    QLineEdit* edtBizSorsz = nullptr;
    QDateEdit* dtpBizDatum = nullptr;
    QComboBox* dbcMozgnem = nullptr;
    QComboBox* dbcPartner = nullptr;
    QLabel* lblCim = nullptr;
    QLabel* lblSorszam = nullptr;
    QLabel *lblNetto = nullptr, *lblAfa = nullptr, *lblBrutto = nullptr;
    // Item.
    QComboBox* dbcFokszam = nullptr;
    QLineEdit* edtAnyagKod = nullptr;
    QToolButton* spdNew = nullptr;
    QComboBox* dbcAnyag = nullptr;
    FlEdit* edtMennyiseg = nullptr;
    QLabel* lblMertegys = nullptr;
    QComboBox* dbcAfa = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton *btnRogzit = nullptr, *btnMegse = nullptr, *btnSugo = nullptr, *btnPrint = nullptr;

    // The rows of the shown document: the grid and the print.
    std::unique_ptr<db::Query> qryBizonylat;

    // The chosen material ("" when the ledger number has none).
    QString FokSzla() const;
    QString NyilvSzam() const;
    // The rate of the VAT row in the VAT box; 0 without one.
    double AfaRate() const;

protected:
    enum class Kind { Receipt, Issue };
    struct PriceNames {
        const char* netUnit;
        const char* grossUnit;
        const char* netTotal;
        const char* grossTotal;
        const char* vat;  // nullptr: the form shows no VAT total
    };
    DocumentForm(Kind kind, const PriceNames& names, QWidget* parent);

    Kind kind() const { return m_kind; }
    QString bk() const;
    db::Database& database() const;
    QString table(const QString& file) const;  // of the active store room
    stock::StockLedger ledger() const;

    // The material list of a ledger number, its first material chosen (number, unit, VAT code, decimals).
    void chooseFokszam(const QString& fokszam);
    // A material of the list by its number; false when it is not listed.
    bool chooseAnyag(const QString& nyilvSzam);
    void chooseDefaultFokszam();
    void choosePartner(const QString& partAzon);
    bool selectMozgnem(const QString& kod);
    void setDate(QDate date);
    // After a material was chosen: the subclass shows what else it shows.
    virtual void materialChosen() {}
    // The issue form's stock label after a search.
    virtual void materialShown() {}
    // After the document date changed and the view followed.
    virtual void dateChanged() {}
    // The receipt fills its prices and expiry; the issue only its typed value.
    virtual void fillInput(stock::TetelInput& in) const = 0;
    // After a new item was posted.
    virtual void afterNewPost() = 0;
    virtual QString helpTopic() const = 0;
    // The issue form's Verbose; the receipt form always speaks.
    virtual bool verbose() const { return true; }
    // Loads the form from the ledger row; false when there is none.
    bool loadRow(qint64 raktAzon);
    // The Enter order of the two parts of the entry, around the material-number search.
    void setEntryOrder(const std::vector<QWidget*>& beforeSearch, const std::vector<QWidget*>& afterSearch);

    // The price rules: the typed field recomputes the others.
    void netUnitChange();
    void grossUnitChange();
    void netTotalChange();
    void grossTotalChange();
    void recomputeFromNetUnit();
    void clearPrices();

    FlEdit *m_netUnit = nullptr, *m_grossUnit = nullptr, *m_netTotal = nullptr, *m_grossTotal = nullptr;
    FlEdit* m_vat = nullptr;            // receipt only
    double m_afa = 0;                   // the VAT total, shown or not
    qint64 m_raktAzon = 0;              // modify mode: the row being changed
    QGridLayout* m_itemGrid = nullptr;  // the item area, for the subclass's own rows
    QGroupBox* grpTetel = nullptr;

    struct AnyagRow {
        QString nyilvSzam, megnevezes, mertekegyseg, afaCsoport;
        int kerekites = 0;
        double nyilvAr = 0;
    };
    const AnyagRow* anyag() const;

private:
    void build(const PriceNames& names);
    void loadLists();
    // Shows the rule's result in every price field but the typed one.
    void applyPrices(const stock::PriceFields& p, const FlEdit* typed);
    void showMessages(const std::vector<stock::Message>& messages);
    void focusOn(stock::Focus focus);

    Kind m_kind;
    std::vector<AnyagRow> m_anyagok;
    struct AfaRow {
        QString kod;
        double rate = 0;
    };
    std::vector<AfaRow> m_afaRows;
    std::unique_ptr<db::Table> tblAfa;
    widgets::DataSetModel* dsBizonylat = nullptr;
};

}  // namespace gabrolix::stockforms
