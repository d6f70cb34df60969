/*
 * Builds the issue form on DocumentForm, adding a book-stock display with its warning, and locking
 * the price fields when the context has no KiadAr. The stock shown comes from Leltar.db, filled by
 * RefreshLeltar through CalcLeltar at the document date. Because that calculation is not rerun
 * after each posting, m_issuedSince keeps what this form has issued since, and showKeszlet
 * subtracts it. Changing the document date only raises the warning; spdNew reruns the calculation.
 * Closing on movement kind "06" offers to print a report before the base class closes.
 */
#include "stock/forms/RaktarKivetel.h"

#include "widgets/EntryDateBox.h"

#include "base/HuFormat.h"
#include "db/Database.h"
#include "shell/Dialog.h"
#include "shell/Editbox.h"
#include "shell/core/WorkContext.h"
#include "stock/Leltar.h"
#include "stock/PriceEntry.h"
#include "stock/forms/EvRange.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace gabrolix::stockforms {

using shell::frmDialog;

TfrmRaktarKivetel::TfrmRaktarKivetel(shell::WorkContext& ctx, QWidget* parent)
    : DocumentForm(ctx, Kind::Issue, {"fleNEar", "fleBrEar", "fleKiadAr", "fleBroar", nullptr}, parent)
{
    setObjectName(QStringLiteral("frmRaktarKivetel"));
    setWindowTitle(QStringLiteral("Kiadási bizonylat"));
    fleNEar = m_netUnit;
    fleBrEar = m_grossUnit;
    fleKiadAr = m_netTotal;
    fleBroar = m_grossTotal;

    lblLeltar = widgets::Named(new QLabel(grpTetel), "lblLeltar");
    lblLeltar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblMertegys2 = widgets::Named(new QLabel(grpTetel), "lblMertegys2");
    lblFigyelmeztet = widgets::Named(new QLabel(QStringLiteral("Leltár újrakalkuláció szükséges!"), grpTetel), "lblFigyelmeztet");
    lblFigyelmeztet->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lblFigyelmeztet->setVisible(false);
    m_itemGrid->addWidget(new QLabel(QStringLiteral("Készlet:"), grpTetel), 3, 3);
    // The stock row sits in row 3: caption in column 3, then stock, unit, refresh button and
    // warning in column 4.
    m_itemGrid->addLayout(QueryRow({lblLeltar, lblMertegys2, spdNew, lblFigyelmeztet, kStretch}), 3, 4);

    // Without KiadAr the ledger values the issue: the prices are only shown.
    m_kiadAr = m_ctx.GetKiadAr();
    // Without KiadAr, each price field becomes read-only and unfocusable, and its background takes
    // the window colour.
    if (!m_kiadAr)
        for (widgets::FlEdit* f : {fleNEar, fleBrEar, fleKiadAr, fleBroar}) {
            f->setReadOnly(true);
            f->setFocusPolicy(Qt::NoFocus);
            QPalette p = f->palette();
            p.setColor(QPalette::Base, p.color(QPalette::Window));
            f->setPalette(p);
        }
    // The price fields join the Tab order only when they can be edited.
    std::vector<QWidget*> after{edtMennyiseg, dbcAfa};
    if (m_kiadAr)
        after.insert(after.end(), {fleNEar, fleBrEar, fleKiadAr, fleBroar});
    after.push_back(btnRogzit);
    setEntryOrder({edtBizSorsz, dtpBizDatum, dbcMozgnem, dbcPartner, dbcFokszam, dbcAnyag, edtAnyagKod}, after);
    widgets::ConnectHelpButton(btnSugo, helpTopic());

    // Under AutoLeltar the stock is calculated at opening. Otherwise Leltar.db is emptied so that
    // no earlier result shows, and the warning is raised. m_leltarDatum then stays invalid, and
    // showKeszlet shows "-".
    if (m_ctx.GetAutoLeltar()) {
        RefreshLeltar();
    } else {
        database().exec(QStringLiteral("DELETE FROM \"%1\"").arg(table(QStringLiteral("Leltar.db"))));
        lblFigyelmeztet->setVisible(true);
    }
    showKeszlet();
}

void TfrmRaktarKivetel::PrepareNew()
{
    // A new issue starts with movement code "03" and partner "00001".
    prepareNew(QStringLiteral("Kiadási bizonylat felvitele"), QStringLiteral("03"), QStringLiteral("00001"));
}

bool TfrmRaktarKivetel::PrepareModify(qint64 raktAzon)
{
    if (!prepareModify(QStringLiteral("Kiadási bizonylat módosítása"), raktAzon))
        return false;
    db::Statement st(database(),
                     QStringLiteral("SELECT TetelMenny, TetelErtek, Brutto FROM \"%1\" WHERE RaktAzon = :id")
                         .arg(table(QStringLiteral("Raktar.DB"))));
    st.bind(QStringLiteral(":id"), raktAzon);
    st.step();
    // The unit prices come from the row too: a new quantity then recomputes the
    // value from them instead of from 0.
    const double menny = st.real(0), ertek = st.real(1), brutto = st.real(2);
    fleKiadAr->SetValue(ertek);
    fleBroar->SetValue(brutto);
    fleNEar->SetValue(menny > 0 ? stock::R2(ertek / menny) : 0);
    fleBrEar->SetValue(menny > 0 ? stock::R2(brutto / menny) : 0);
    m_afa = brutto - ertek;
    RefreshBizonylat();
    return true;
}

void TfrmRaktarKivetel::RefreshLeltar()
{
    // The progress message lives for the length of the calculation.
    const shell::ProgressMessage progress;
    stock::LeltarParams p;
    p.datum = dtpBizDatum->date();
    p.munkaEv = m_ctx.WorkYear();
    p.storeRoom = m_ctx.AktivRaktar;
    stock::CalcLeltar(database(), p);
    // The new calculation already counts this form's earlier issues, so their running totals start
    // again from zero.
    m_leltarDatum = p.datum;
    m_issuedSince.clear();
}

void TfrmRaktarKivetel::spdNewClick()
{
    RefreshLeltar();
    showKeszlet();
    lblFigyelmeztet->setVisible(false);
    dbcMozgnem->setFocus();
}

void TfrmRaktarKivetel::showKeszlet()
{
    const QString nyilv = NyilvSzam();
    QVariant v;
    if (!nyilv.isEmpty())
        v = database().scalar(QStringLiteral("SELECT KeszletMenny FROM \"%1\" WHERE FokSzam = :f AND NyilvSzam = :n")
                                  .arg(table(QStringLiteral("Leltar.db"))),
                              {{QStringLiteral(":f"), FokSzla()}, {QStringLiteral(":n"), nyilv}});
    // The key is "FokSzla/NyilvSzam"; a material issued nothing since the calculation gives 0.
    const double issued = m_issuedSince.value(FokSzla() + u'/' + nyilv);
    // For example, a stock of 10 with 3 issued since shows 7 to two decimals. No row, or a null
    // quantity, shows "-".
    lblLeltar->setText(v.isValid() && !v.isNull() ? hu::FormatFloat(u"0.00", v.toDouble() - issued) : QStringLiteral("-"));
    const AnyagRow* a = anyag();
    lblMertegys2->setText(a ? a->mertekegyseg : QString());
}

void TfrmRaktarKivetel::materialChosen()
{
    // The base class may call this before the constructor has made the stock labels.
    if (!lblLeltar)
        return;  // still being built
    showKeszlet();
    const AnyagRow* a = anyag();
    // The net unit price is preset from the material's nyilvAr, or 0 when no material is chosen.
    fleNEar->SetValue(a ? a->nyilvAr : 0);
}

void TfrmRaktarKivetel::dateChanged()
{
    // The stock is not recalculated for the new date; the warning asks for spdNew instead.
    lblFigyelmeztet->setVisible(true);
    dtpBizDatum->setFocus();
}

void TfrmRaktarKivetel::fillInput(stock::TetelInput& in) const
{
    // Only the net total is passed; issueValueStored tells the posting whether to use it.
    in.tetelErtek = fleKiadAr->Value();  // taken only with KiadAr
}

void TfrmRaktarKivetel::afterNewPost()
{
    // The item fields keep their values for the next item; the stock shown loses what went out.
    if (m_leltarDatum.isValid() && dtpBizDatum->date() <= m_leltarDatum)
        m_issuedSince[FokSzla() + u'/' + NyilvSzam()] += edtMennyiseg->Value();
    RefreshBizonylat();
    showKeszlet();
}

void TfrmRaktarKivetel::done(int result)
{
    // The question runs inside Guarded, and the base done is called after it whatever the answer.
    widgets::Guarded(this, [this] {
        // 6 is the answer "Igen", as kIgen in RaktarMod.
        if (dbcMozgnem->currentIndex() >= 0 && dbcMozgnem->currentData(Qt::UserRole).toString() == QLatin1String("06")
            && frmDialog->ShowMessage(QStringLiteral("Kérdés"), 4,
                                      QStringLiteral("Kívánja a veszteségi jegyzőkönyvet kinyomtatni?"),
                                      QStringLiteral("Igen"), QStringLiteral("Nem"))
                   == 6) {
            shell::TfrmEditbox editor(m_ctx, this);
            widgets::ExecModal(&editor);
        }
    });
    DocumentForm::done(result);
}

}  // namespace gabrolix::stockforms
