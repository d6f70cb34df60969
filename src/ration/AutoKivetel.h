#pragma once
// The automatic issue document: one issue document posted to the stock ledger
// of the store room on behalf of a program driver (the menu ration issue with
// movement type "07", the à la carte issue with "08"), line by line, through
// the stock-ledger engine. Every row it writes carries Stat = True.
//
// Driver protocol:
//   TfrmRaktarAutoKivetel doc(db, ctx);
//   doc.headerDialog = ...;   // the form shows the header; true: "&Rögzít" pressed
//   doc.showMessage = ...;    // the shared message box
//   doc.SetMozgnem("07"); doc.SetPartner("00001"); doc.SetBizDatum(datum);
//   for each line with a quantity above 0, while doc.PostOk():
//       doc.AddLine(fokSzam, nyilvSzam, mennyiseg);   // SetTetel + GetAfaKod + AddTetel
//       (let the event loop run once)
//   if (doc.PostOk()) { bizSzam = doc.edtBizSorsz(); own bookkeeping; doc.Commit(); }
//   else { doc.RollbackBizonylat(); own failure message; }
//
// Transaction: the lines are posted inside one transaction that opens at the
// first posting and stays open until Commit(). The driver writes its own
// bookkeeping (headcounts, archive) before Commit(), so the document and the
// bookkeeping become durable together. RollbackBizonylat() undoes every posted
// line at once; destroying the document without Commit() (an exception passing)
// rolls back as well. A database error inside a posting propagates as
// db::DbError with PostOk false; RollbackBizonylat() or the destruction then
// undoes every line posted before it.
//
// Document number: proposed at the first AddTetel and shown in the header; the
// first line's posting decides it inside the transaction. When another document
// took the proposal on that date meanwhile, the document gets the next free number
// (a message says which); a number the user typed in the header is kept.
//
// Identifier: reserved at the first AddTetel (the date is known then) in its own
// short transaction, so the header dialog holds no lock; given back by
// RollbackBizonylat only while the year's counter still holds the reserved
// number + 1 (another workstation may have numbered a document since). Lines that
// join a document already in the ledger carry that document's identifier; the
// reserved one is then given back the same way at Commit().

#include "stock/Messages.h"
#include "stock/StockLedger.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace gabrolix::db {
class Database;
class Transaction;
}  // namespace gabrolix::db

namespace gabrolix::ration {

class TfrmRaktarAutoKivetel {
public:
    // Context: loginUser, kiadAr, displayTetelWarning, storeRoom and munkaEv (no line
    // before the work year) are used.
    TfrmRaktarAutoKivetel(db::Database& db, const stock::Context& context);
    ~TfrmRaktarAutoKivetel();  // rolls back postings not committed
    TfrmRaktarAutoKivetel(const TfrmRaktarAutoKivetel&) = delete;
    TfrmRaktarAutoKivetel& operator=(const TfrmRaktarAutoKivetel&) = delete;

    // Form caption while lines are added.
    static QString AutoCaption();  // "Kiadási bizonylat automatikus felvitele"

    // Hooks. headerDialog: shows the document header modally at the first
    // AddTetel; the user may change the number (edtBizSorsz, leave it through
    // edtBizSorszExit) and the movement type; returns true when "&Rögzít" closed
    // it (the hook must not post; AddTetel posts after it). Unset: the header is
    // accepted as it stands. showMessage: every message
    // of the document (refusals, minimum/maximum notes), in order. Unset: kept
    // only in messages().
    std::function<bool(TfrmRaktarAutoKivetel&)> headerDialog;
    std::function<void(const stock::Message&)> showMessage;

    // ---- header (dbcMozgnem, dbcPartner, dtpBizDatum, edtBizSorsz, lblSorszam, lblCim)
    void SetMozgnem(const QString& mozgnemKod);  // its Irany gives BK
    const QString& Mozgnem() const { return m_mozgnem; }
    // Sets the partner and fills lblCim (dbcPartnerClick).
    void SetPartner(const QString& partAzon);
    const QString& Partner() const { return m_partAzon; }
    void dbcPartnerClick();
    const QString& lblCim() const { return m_cim; }
    void SetBizDatum(const QDate& datum);
    const QDate& BizDatum() const { return m_datum; }
    // The earliest document date: the day after the last closed month, not before the work
    // year (invalid: neither bounds it).
    QDate MinBizDatum();
    const QString& edtBizSorsz() const { return m_bizSzam; }
    void SetBizSorsz(const QString& text) { m_bizSzam = text; }
    // Leaving edtBizSorsz: 1..99999999 becomes 8 digits, anything else the proposal.
    void edtBizSorszExit();
    const QString& ProposedBizSzam() const { return m_proposed; }
    // The identifier of the document's lines: the one reserved, or, when the lines join a
    // document that has rows already (a number typed in the header), that document's.
    const QString& lblSorszam() const { return m_sorszam; }

    // ---- line (dbcFokszam, dbcAnyag, edtMennyiseg, dbcAfa)
    // Positions the line on a material; false when Anyag.DB has no such material
    // (the posting then fails with "Nem adott meg anyagnevet!").
    bool SetTetel(const QString& fokSzam, const QString& nyilvSzam, double mennyiseg);
    void SetAfaKod(const QString& afaKod) { m_afaKod = afaKod; }
    const QString& AfaKod() const { return m_afaKod; }
    // The VAT code of the line's material in force at the document date: the code
    // of its group's Afa.DB row with the latest start not after the date; empty when
    // none (the line is then posted with rate 0 and an empty code).
    QString GetAfaKod();

    // The first call reserves the identifier, proposes the number, shows the header
    // (headerDialog) and posts the line when it was confirmed; later calls post at
    // once. PostOk() tells the outcome.
    void AddTetel();
    // SetTetel, SetAfaKod(GetAfaKod()), AddTetel; returns PostOk().
    bool AddLine(const QString& fokSzam, const QString& nyilvSzam, double mennyiseg);
    // Checks and posts the prepared line (only after AddTetel has set Mode 2).
    void btnRogzitClick();

    // Undoes every posted line and gives the identifier back (see above). Reports nothing
    // of its own; after Commit() the ledger deletes the rows and their messages are shown.
    void RollbackBizonylat();
    // Makes the posted lines (and whatever the driver wrote since the first
    // posting) durable. Nothing to do when nothing was posted.
    void Commit();

    // ---- state
    bool PostOk() const { return m_postOk; }
    int Mode() const { return m_mode; }
    bool HeaderShown() const { return m_headerShown; }
    bool btnRogzitEnabled() const { return m_rogzitEnabled; }
    const std::vector<qint64>& PostedAzon() const { return m_posted; }
    int PostedLast() const { return int(m_posted.size()) - 1; }
    // The result of the last posting attempt, and every message so far.
    const stock::PostResult& lastResult() const { return m_last; }
    const std::vector<stock::Message>& messages() const { return m_messages; }

private:
    void say(const stock::Message& message);
    QString t(const char* file) const;

    db::Database& m_db;
    stock::StockLedger m_ledger;
    std::unique_ptr<db::Transaction> m_tx;

    QString m_mozgnem, m_partAzon, m_cim, m_bizSzam, m_proposed, m_sorszam;
    QDate m_datum;
    QString m_fokSzam, m_nyilvSzam, m_afaKod, m_afaCsoport;
    double m_mennyiseg = 0;
    bool m_materialFound = false;

    bool m_postOk = true;
    int m_mode = 0;
    bool m_headerShown = false;
    bool m_rogzitEnabled = true;
    QString m_reserved;  // the reservation while it is held: given back when unused or undone
    bool m_rolledBack = false;
    std::vector<qint64> m_posted;
    stock::PostResult m_last;
    std::vector<stock::Message> m_messages;
};

}  // namespace gabrolix::ration
