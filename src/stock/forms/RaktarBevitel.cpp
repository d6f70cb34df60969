/*
 * Builds the receipt form on DocumentForm's shared item entry, adding the expiry date and exposing
 * the five price fields under their own names. PrepareNew and PrepareModify set the form up for a
 * new document or an existing item; the modify path reads the item back from Raktar.DB. fillInput
 * hands the typed prices and the expiry to the posting, and after each new posting afterNewPost
 * resets the item fields through btnUjfelvitelClick. spdNewClick runs the static
 * OpenMaterialBrowse hook and then restores the material choice.
 */
#include "stock/forms/RaktarBevitel.h"

#include "widgets/CaptionGrid.h"
#include "widgets/Controls.h"
#include "widgets/EntryDateBox.h"

#include "db/Database.h"
#include "shell/core/WorkContext.h"
#include "stock/PriceEntry.h"
#include "widgets/FormConventions.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace gabrolix::stockforms {


// Stays empty until the program assigns it; spdNewClick checks for that before calling it.
std::function<void(QWidget* owner, shell::WorkContext& ctx)> TfrmRaktarBevitel::OpenMaterialBrowse;

TfrmRaktarBevitel::TfrmRaktarBevitel(shell::WorkContext& ctx, QWidget* parent)
    : DocumentForm(ctx, Kind::Receipt, {"edtNeEar", "edtBrEar", "edtNeOar", "edtBrOar", "edtOAfa"}, parent)
{
    setObjectName(QStringLiteral("frmRaktarBevitel"));
    setWindowTitle(QStringLiteral("Bevételi bizonylat"));
    edtNeEar = m_netUnit;
    edtBrEar = m_grossUnit;
    edtNeOar = m_netTotal;
    edtBrOar = m_grossTotal;
    edtOAfa = m_vat;

    // The expiry starts at today and sits in row 7, column 0 of the item grid.
    dtpLejarat = widgets::DateBox(grpTetel, "dtpLejarat");
    dtpLejarat->setDate(QDate::currentDate());
    widgets::AddCaptioned(m_itemGrid, {{QStringLiteral("Lejárat dátuma:"), dtpLejarat, 7, 0}});

    // The expiry comes between the unit prices and the totals, so Tab reaches it before the totals
    // and the posting button.
    setEntryOrder(
        {edtBizSorsz, dtpBizDatum, dbcMozgnem, dbcPartner, dbcFokszam, edtAnyagKod},
        {dbcAnyag, edtMennyiseg, dbcAfa, edtNeEar, edtBrEar, dtpLejarat, edtNeOar, edtBrOar, edtOAfa, btnRogzit});
    widgets::ConnectHelpButton(btnSugo, helpTopic());
}

void TfrmRaktarBevitel::PrepareNew()
{
    dtpLejarat->setDate(QDate::currentDate());
    // A new receipt starts with the movement code "01" and the context's default partner.
    prepareNew(QStringLiteral("Bevételi bizonylat felvitele"), QStringLiteral("01"), m_ctx.GetDefaultPartner());
}

bool TfrmRaktarBevitel::PrepareModify(qint64 raktAzon)
{
    if (!prepareModify(QStringLiteral("Bevételi bizonylat módosítása"), raktAzon))
        return false;
    // The gross unit price is not among the columns read, so it is derived from Brutto and the
    // quantity below.
    db::Statement st(database(),
                     QStringLiteral("SELECT TetelMenny, TetelErtek, BeAr, Brutto, AfaErtek, Lejarat FROM \"%1\" "
                                    "WHERE RaktAzon = :id")
                         .arg(table(QStringLiteral("Raktar.DB"))));
    st.bind(QStringLiteral(":id"), raktAzon);
    st.step();
    const double menny = st.real(0);
    edtNeOar->SetValue(st.real(1));
    edtNeEar->SetValue(st.real(2));
    edtBrOar->SetValue(st.real(3));
    // For example, Brutto 254 with quantity 2 gives 127. A quantity of 0 or less gives 0 instead
    // of a division.
    edtBrEar->SetValue(menny > 0 ? stock::R2(st.real(3) / menny) : 0);
    edtOAfa->SetValue(st.real(4));
    // m_afa keeps the stored VAT value alongside the field that shows it.
    m_afa = st.real(4);
    // A null Lejarat falls back to today.
    dtpLejarat->setDate(st.isNull(5) ? QDate::currentDate() : st.value(5).toDate());
    RefreshBizonylat();
    return true;
}

void TfrmRaktarBevitel::btnUjfelvitelClick()
{
    chooseDefaultFokszam();
    clearPrices();
    dtpLejarat->setDate(QDate::currentDate());
    RefreshBizonylat();
    dbcFokszam->setFocus();
}

void TfrmRaktarBevitel::spdNewClick()
{
    if (!OpenMaterialBrowse)
        return;
    OpenMaterialBrowse(this, m_ctx);
    // A material just created must be selectable at once; the chosen one stays chosen,
    // and a number typed and not looked up yet (perhaps the new one's) stays for its look-up.
    const QString kept = NyilvSzam();
    // An empty QString() means there is nothing to restore. Otherwise the text survives the list
    // reload below.
    const QString typed = edtAnyagKod->Agrees() ? QString() : edtAnyagKod->text();
    // The material lists are reloaded. The form keeps its chosen account, or the combo's current
    // one when none is chosen yet.
    chooseFokszam(FokSzla().isEmpty() ? dbcFokszam->currentData(Qt::UserRole).toString() : FokSzla());
    // The former material is selected again only when chooseAnyag still finds it. Its click
    // handler then fills the fields that depend on it.
    if (!kept.isEmpty() && chooseAnyag(kept))
        dbcAnyagClick();
    if (!typed.isNull()) {
        edtAnyagKod->setText(typed);
        // Marked as modified, so the restored number still counts as typed and not yet looked up.
        edtAnyagKod->setModified(true);
    }
    // After the reload, the totals are recomputed from the net unit price.
    recomputeFromNetUnit();
}

void TfrmRaktarBevitel::fillInput(stock::TetelInput& in) const
{
    // The receipt passes all four price values and the expiry; the quantity and other fields are
    // filled elsewhere.
    in.beAr = edtNeEar->Value();
    in.tetelErtek = edtNeOar->Value();
    in.brutto = edtBrOar->Value();
    in.afaErtek = edtOAfa->Value();
    in.lejarat = dtpLejarat->date();
}

void TfrmRaktarBevitel::afterNewPost()
{
    // After each new item is posted, the item fields are reset and focus goes back to the account.
    btnUjfelvitelClick();
}

}  // namespace gabrolix::stockforms
