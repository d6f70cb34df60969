#include "ration/AutoKivetel.h"
#include "db/RoomTable.h"

#include "db/Database.h"
#include "master/Afa.h"

namespace gabrolix::ration {

using db::Statement;

TfrmRaktarAutoKivetel::TfrmRaktarAutoKivetel(db::Database& db, const stock::Context& context)
    : m_db(db), m_ledger(db, context)
{
}

TfrmRaktarAutoKivetel::~TfrmRaktarAutoKivetel()
{
    if (!m_tx)
        return;
    // Postings never committed (an exception passed): none of them stays.
    try {
        m_tx->rollback();
        m_tx.reset();
        if (!m_reserved.isEmpty())
            m_ledger.ReleaseSorszam(m_reserved);
    } catch (...) {
    }
}

QString TfrmRaktarAutoKivetel::AutoCaption()
{
    return QStringLiteral("Kiadási bizonylat automatikus felvitele");
}

QString TfrmRaktarAutoKivetel::t(const char* file) const
{
    return db::QuotedRoomTable(m_ledger.context().storeRoom, file);
}

void TfrmRaktarAutoKivetel::say(const stock::Message& message)
{
    m_messages.push_back(message);
    if (showMessage)
        showMessage(message);
}

// ---------------------------------------------------------------- header

void TfrmRaktarAutoKivetel::SetMozgnem(const QString& mozgnemKod)
{
    m_mozgnem = mozgnemKod;
}

void TfrmRaktarAutoKivetel::SetPartner(const QString& partAzon)
{
    m_partAzon = partAzon;
    dbcPartnerClick();
}

void TfrmRaktarAutoKivetel::dbcPartnerClick()
{
    Statement st(m_db, QStringLiteral("SELECT Irszam, Telepules, Utca FROM %1 WHERE PartAzon = :p").arg(t("Partner.DB")));
    st.bind(QStringLiteral(":p"), m_partAzon);
    m_cim = st.step() ? st.value(0).toString() + u' ' + st.value(1).toString() + QStringLiteral(", ")
                            + st.value(2).toString()
                      : QString();
}

void TfrmRaktarAutoKivetel::SetBizDatum(const QDate& datum)
{
    m_datum = datum;
}

QDate TfrmRaktarAutoKivetel::MinBizDatum()
{
    const std::optional<QDate> closed = m_ledger.LastClosedDate();
    return stock::FirstPostingDate(closed.value_or(QDate()), m_ledger.context().munkaEv);
}

void TfrmRaktarAutoKivetel::edtBizSorszExit()
{
    m_bizSzam = stock::StockLedger::CheckBizSzam(m_bizSzam, 1, m_proposed);
}

// ---------------------------------------------------------------- line

bool TfrmRaktarAutoKivetel::SetTetel(const QString& fokSzam, const QString& nyilvSzam, double mennyiseg)
{
    m_fokSzam = fokSzam;
    m_nyilvSzam = nyilvSzam;
    m_mennyiseg = mennyiseg;
    Statement st(m_db, QStringLiteral("SELECT AfaCsoport FROM %1 WHERE FokonyviSzam = :f AND NyilvSzam = :n")
                           .arg(t("Anyag.DB")));
    st.bind(QStringLiteral(":f"), fokSzam).bind(QStringLiteral(":n"), nyilvSzam);
    // A material that is not there fails its line; no other material stands in for it.
    m_materialFound = st.step();
    m_afaCsoport = m_materialFound ? st.value(0).toString() : QString();
    return m_materialFound;
}

QString TfrmRaktarAutoKivetel::GetAfaKod()
{
    if (!m_materialFound)
        return QString();
    return master::AfaKodInForce(m_db, m_ledger.context().storeRoom, m_afaCsoport, m_datum);
}

// ---------------------------------------------------------------- posting

void TfrmRaktarAutoKivetel::AddTetel()
{
    m_mode = 2;
    m_postOk = false;
    if (m_headerShown) {
        btnRogzitClick();
        return;
    }
    m_sorszam = m_reserved = m_ledger.ReserveSorszam(m_datum);
    m_proposed = m_ledger.ProposeBizSzam();
    m_bizSzam = m_proposed;
    m_headerShown = true;
    const bool confirmed = headerDialog ? headerDialog(*this) : true;
    if (confirmed)
        btnRogzitClick();
}

bool TfrmRaktarAutoKivetel::AddLine(const QString& fokSzam, const QString& nyilvSzam, double mennyiseg)
{
    SetTetel(fokSzam, nyilvSzam, mennyiseg);
    SetAfaKod(GetAfaKod());
    AddTetel();
    return m_postOk;
}

void TfrmRaktarAutoKivetel::btnRogzitClick()
{
    if (m_mode != 2)
        return;
    m_postOk = false;
    stock::TetelInput in;
    in.mode = stock::Mode::New;
    in.origin = stock::Origin::Automatic;
    in.bizSzam = m_bizSzam;
    in.datum = m_datum;
    in.mozgnem = m_mozgnem;
    in.partAzon = m_partAzon;
    in.fokSzla = m_fokSzam;
    in.nyilvSzam = m_nyilvSzam;
    in.tetelMenny = m_mennyiseg;
    in.afaKod = m_afaKod;
    in.sorszam = m_sorszam;
    // The proposal shown in the header is only settled by the first line's posting:
    // a document another workstation numbered so meanwhile is never joined.
    in.proposedNumber = m_posted.empty() && m_bizSzam == m_proposed;
    // Every line of the document goes into one transaction, held until Commit().
    if (!m_tx)
        m_tx = std::make_unique<db::Transaction>(m_db, std::vector<int>{m_ledger.context().storeRoom});
    m_last = m_ledger.PostRaktarTetel(in);
    for (const stock::Message& m : m_last.messages)
        say(m);
    if (m_last.posted) {
        if (m_last.bizSzam != m_bizSzam)
            m_bizSzam = m_proposed = m_last.bizSzam;
        m_sorszam = m_last.sorszam;  // a document in the ledger keeps its own identifier
        m_postOk = true;
        m_rogzitEnabled = false;
        m_posted.push_back(m_last.raktAzon);
        return;
    }
    // Only the walk's refusal comes after the button was disabled; a failed check leaves it as it was.
    if (m_last.refusal == stock::Refusal::Negative)
        m_rogzitEnabled = true;
    if (m_last.refusal == stock::Refusal::BadBizSzam)
        m_bizSzam = m_proposed;
    if (m_last.refusal == stock::Refusal::PartnerDiffers && !m_last.partAzon.isEmpty()) {
        m_partAzon = m_last.partAzon;
        dbcPartnerClick();
    }
}

void TfrmRaktarAutoKivetel::RollbackBizonylat()
{
    if (m_tx) {
        m_tx->rollback();
        m_tx.reset();
        m_rolledBack = true;
        if (!m_reserved.isEmpty())
            m_ledger.ReleaseSorszam(m_reserved);
        m_reserved.clear();
        return;
    }
    if (m_rolledBack || (m_posted.empty() && m_reserved.isEmpty()))
        return;
    m_rolledBack = true;
    // Already committed: delete the rows through the ledger, and give back the reservation
    // still held. Each deletion says what the issue form's deletion says (refusal, stock notes).
    for (const stock::DeleteResult& r : m_ledger.RollbackBizonylat(m_posted, m_reserved))
        for (const stock::Message& m : r.messages)
            say(m);
    m_reserved.clear();
}

void TfrmRaktarAutoKivetel::Commit()
{
    if (!m_tx)
        return;
    m_tx->commit();
    m_tx.reset();
    // The lines joined a document of the ledger: the reservation went unused.
    if (!m_reserved.isEmpty() && !m_posted.empty() && m_sorszam != m_reserved) {
        m_ledger.ReleaseSorszam(m_reserved);
        m_reserved.clear();
    }
}

}  // namespace gabrolix::ration
