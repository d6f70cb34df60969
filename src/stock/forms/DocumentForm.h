#pragma once
// What the receipt and the issue document forms share: the document header, the
// choice of the item's material with its VAT code, the four price fields, the
// document view (totals, items, identifier), the save through the stock ledger
// and the print. TfrmRaktarBevitel and TfrmRaktarKivetel are its two kinds.

#include "stock/PriceEntry.h"
#include "stock/StockLedger.h"
#include "widgets/FlEdit.h"
#include "widgets/Lookup.h"
#include "shell/core/WorkContext.h"

#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "stock/forms/ScreenFwd.h"

class QGridLayout;

namespace gabrolix::db {
class Database;
}  // namespace gabrolix::db

namespace gabrolix::widgets {
class EntryDateBox;
}

namespace gabrolix::stockforms {

// The numeric edit of a ledger item: a text it cannot take is refused as it is left, the
// text kept and the focus held, and a value the program sets keeps money's four decimals.
widgets::FlEdit* ItemNumberEdit(QWidget* parent, const QString& objectName, int digits = 2);

// The date of a stock movement: no day up to the last closed one (`lezart`), none before
// the work year `munkaEv` (0: no such bound), none after `latest` (invalid: no limit). A
// date typed outside stays and is refused with the posting's own message: the closed
// month, or the work year's naming the first day allowed.
void LimitLedgerDate(widgets::EntryDateBox* box, const QDate& lezart, int munkaEv, const QDate& latest = QDate());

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
    void edtAnyagKodKeyPress();  // Enter; leaving the box looks its number up the same way
    void edtMennyisegChange();
    virtual void spdNewClick() = 0;

    // Removes one item of the ledger and refreshes the document view; the ledger's
    // verdict (deleted, or refused and why) for the caller.
    stock::DeleteResult DeleteRaktarTetel(qint64 raktAzon);

    // New mode: a series of items; modify mode on one ledger row, closing after the
    // save's verdict. Both shown modally.
    void ShowNew();
    void ShowModify(qint64 raktAzon);
    // The preparations of the two modes without showing the form; PrepareModify is
    // false (with the message shown) when the row is gone.
    virtual void PrepareNew() = 0;
    virtual bool PrepareModify(qint64 raktAzon) = 0;

    // Header.
    QGroupBox* grpFejlec = nullptr;
    QLineEdit* edtBizSorsz = nullptr;
    widgets::EntryDateBox* dtpBizDatum = nullptr;
    QComboBox* dbcMozgnem = nullptr;
    QComboBox* dbcPartner = nullptr;
    QLabel* lblCim = nullptr;
    QLabel* lblSorszam = nullptr;
    QLabel *lblNetto = nullptr, *lblAfa = nullptr, *lblBrutto = nullptr;
    // Item.
    QComboBox* dbcFokszam = nullptr;
    widgets::CodeBox* edtAnyagKod = nullptr;
    QToolButton* spdNew = nullptr;
    QComboBox* dbcAnyag = nullptr;
    widgets::FlEdit* edtMennyiseg = nullptr;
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

    // Esc, "&Mégse" and the window's close: with an item typed but not posted, asked first.
    void reject() override;

protected:
    enum class Kind { Receipt, Issue };
    struct PriceNames {
        const char* netUnit;
        const char* grossUnit;
        const char* netTotal;
        const char* grossTotal;
        const char* vat;  // nullptr: the form shows no VAT total
    };
    DocumentForm(shell::WorkContext& ctx, Kind kind, const PriceNames& names, QWidget* parent);

    Kind kind() const { return m_kind; }
    QString bk() const;
    db::Database& database() const;
    QString table(const QString& file) const;  // of the active store room
    stock::StockLedger ledger() const;

    // The material list of a ledger number, its first material chosen (number, unit, VAT code, decimals).
    void chooseFokszam(const QString& fokszam);
    // A material of the list by its number; false when it is not listed.
    bool chooseAnyag(const QString& nyilvSzam);
    // The number in edtAnyagKod sought among the materials of the chosen ledger number:
    // found, it is chosen (as dbcAnyagClick); else, with `speak`, the search's message.
    bool lookUpAnyagKod(bool speak);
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
    // What both kinds' PrepareNew do: new mode, the caption, the proposed number,
    // today, the movement type and the partner, the default ledger number, the view.
    void prepareNew(const QString& caption, const QString& mozgnem, const QString& partAzon);
    // What both kinds' PrepareModify do first: modify mode on the row, loaded by loadRow;
    // false with the warning when the row is gone.
    bool prepareModify(const QString& caption, qint64 raktAzon);
    // The Enter order of the two parts of the entry, around the material-number search.
    void setEntryOrder(const std::vector<QWidget*>& beforeSearch, const std::vector<QWidget*>& afterSearch);

    // The price rules: the typed field recomputes the others.
    void netUnitChange();
    void grossUnitChange();
    void netTotalChange();
    void grossTotalChange();
    void recomputeFromNetUnit();
    void clearPrices();
    // The issue form with KiadAr: the net total the form computes is what the row stores.
    virtual bool issueValueStored() const { return false; }

    widgets::FlEdit *m_netUnit = nullptr, *m_grossUnit = nullptr, *m_netTotal = nullptr, *m_grossTotal = nullptr;
    widgets::FlEdit* m_vat = nullptr;   // receipt only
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

    shell::WorkContext& m_ctx;

private:
    void build(const PriceNames& names);
    void loadLists();
    // Shows the rule's result in every price field but the typed one.
    void applyPrices(const stock::PriceFields& p, const widgets::FlEdit* typed);
    // Every price field but the typed one emptied: nothing stands for a text a field cannot take.
    void clearPricesFrom(const widgets::FlEdit* typed);
    // The quantity and the typed field both hold a value; else the other prices are emptied.
    bool pricesTaken(const widgets::FlEdit* typed);
    void showMessages(const std::vector<stock::Message>& messages);
    void warnUnknownAfaKod(const QStringList& codes);
    void focusOn(stock::Focus focus);

    Kind m_kind;
    // An item field was typed into since the form was prepared or the last posting.
    bool m_itemTyped = false;
    // What decides whether an item starts a document under the proposal.
    bool m_bizSzamTyped = false;  // the user typed the number (perhaps of an existing document)
    QSet<QDate> m_proposalDates;  // the dates this form has posted a document under Proposal
    QSet<QString> m_warnedAfaKod;  // unknown VAT codes already reported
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
