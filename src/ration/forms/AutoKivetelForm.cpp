/*
 * Builds the modal header dialog of an automatic issue document and the functions that run such a
 * document from the user interface. The dialog takes its starting values from the
 * TfrmRaktarAutoKivetel it is given. It writes the document number and the movement type back into
 * it, and m_confirmed tells ShowHeader whether "&Rögzít" closed it. RunAutoKivetel points the
 * document's header hook at this dialog and its message hook at a local list, then runs the
 * driver. It shows the collected messages after the document is gone, whether the driver returned
 * or threw. The other functions are the fixed message boxes around a ration issue and the print of
 * its issue document.
 */
#include "ration/forms/AutoKivetelForm.h"
#include "master/forms/Lookups.h"

#include "db/DataSet.h"
#include "master/forms/CodeTable.h"
#include "ration/AutoKivetel.h"
#include "ration/KiszabatKiadas.h"
#include "shell/Dialog.h"
#include "shell/ReportFrame.h"
#include "stock/Messages.h"
#include "stock/forms/BizReports.h"
#include "shell/core/WorkContext.h"
#include "stock/Context.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Lookup.h"
#include "widgets/Modal.h"

#include <QComboBox>
#include <QCoreApplication>
#include <algorithm>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

namespace gabrolix::rationforms {


TfrmAutoKivetelFejlec::TfrmAutoKivetelFejlec(shell::WorkContext& ctx, ration::TfrmRaktarAutoKivetel& doc,
                                             QWidget* parent)
    : QDialog(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("frmRaktarAutoKivetel"));
    setWindowTitle(ration::TfrmRaktarAutoKivetel::AutoCaption());

    auto* group = widgets::Named(new QGroupBox(QStringLiteral("Kiadási bizonylat fejléc"), this), "GroupBox1");
    auto* form = new QFormLayout(group);

    edtBizSorsz = widgets::Named(new QLineEdit(group), "edtBizSorsz");
    dtpBizDatum = widgets::DateBox(group, "dtpBizDatum");
    // The date only shows m_doc.BizDatum(); nothing here writes a date back to the document.
    dtpBizDatum->setEnabled(false);
    dbcMozgnem = widgets::MakeLookup(group, QStringLiteral("dbcMozgnem"));
    dbcPartner = widgets::MakeLookup(group, QStringLiteral("dbcPartner"), 440);
    // The partner is shown but cannot be changed; btnRogzitClick hands back only the number and
    // the movement type.
    dbcPartner->setEnabled(false);
    lblCim = widgets::Named(new QLabel(group), "lblCim");
    QFont bold = lblCim->font();
    bold.setBold(true);
    lblCim->setFont(bold);
    // The starting text is replaced by m_doc.lblSorszam() further down.
    lblSorszam = widgets::Named(new QLabel(QStringLiteral("2000/00000"), group), "lblSorszam");
    lblSorszam->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    form->addRow(QStringLiteral("Bizonylat sorszáma:"), edtBizSorsz);
    form->addRow(QStringLiteral("Bizonylat kiállítási dátuma:"), dtpBizDatum);
    form->addRow(QStringLiteral("Mozgásnem:"), dbcMozgnem);
    form->addRow(QStringLiteral("Szállító adatai:"), dbcPartner);
    form->addRow(QString(), lblCim);
    form->addRow(QStringLiteral("Azonosító:"), lblSorszam);

    btnRogzit = widgets::Named(new QPushButton(QStringLiteral("&Rögzít"), this), "btnRogzit");
    btnRogzit->setDefault(true);
    btnSugo = widgets::Button(this, "btnSugo", QStringLiteral("&Súgó"));
    auto* buttons = widgets::ButtonRow({}, {btnRogzit, btnSugo});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The dialog takes the size of its layout and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The lists: issue movement types, partners by name.
    db::Database& db = ctx.Db();
    master::FillLookup(dbcMozgnem, master::MozgnemLookup(db, ctx.AktivRaktar, QStringLiteral("KI")), {1});
    master::FillLookup(dbcPartner, master::PartnerLookup(db, ctx.AktivRaktar), {0, 1, 2});

    // A date in a closed month is shown as it is; the posting refuses it with its reason.
    const QDate earliest = m_doc.MinBizDatum();
    // If the document date lies before MinBizDatum, the minimum is lowered to that date. Otherwise
    // setDate would move the shown date up to the minimum. An invalid earliest date leaves the
    // widget's own minimum in place.
    if (earliest.isValid())
        dtpBizDatum->setMinimumDate(m_doc.BizDatum().isValid() ? std::min(earliest, m_doc.BizDatum()) : earliest);
    dtpBizDatum->setDate(m_doc.BizDatum());
    edtBizSorsz->setText(m_doc.edtBizSorsz());
    widgets::SelectLookupKey(dbcMozgnem, m_doc.Mozgnem());
    widgets::SelectLookupKey(dbcPartner, m_doc.Partner());
    lblCim->setText(m_doc.lblCim());
    lblSorszam->setText(m_doc.lblSorszam());

    // editingFinished fires on Enter and when focus leaves the box, so the number goes through the
    // document as soon as the user leaves the field.
    connect(edtBizSorsz, &QLineEdit::editingFinished, this, [this] { widgets::Guarded(this, [this] { edtBizSorszExit(); }); });
    connect(btnRogzit, &QPushButton::clicked, this, [this] { widgets::Guarded(this, [this] { btnRogzitClick(); }); });
    widgets::ConnectHelpButton(btnSugo, QStringLiteral("RaktarAutoKivetel.htm"));
    widgets::ApplyFormConventions(this);
}

// The document gets the trimmed text and works on it in its own edtBizSorszExit. The box then
// shows the document's result, so the box and the document hold the same number.
void TfrmAutoKivetelFejlec::edtBizSorszExit()
{
    m_doc.SetBizSorsz(edtBizSorsz->text().trimmed());
    m_doc.edtBizSorszExit();
    edtBizSorsz->setText(m_doc.edtBizSorsz());
}

void TfrmAutoKivetelFejlec::btnRogzitClick()
{
    // Repeats the hand-over so the document holds the box's current text even if editingFinished
    // has not fired for the last edit.
    edtBizSorszExit();
    const QString mozgnem = widgets::LookupKey(dbcMozgnem);
    // With no movement type selected, the document keeps the one it already had.
    if (!mozgnem.isEmpty())
        m_doc.SetMozgnem(mozgnem);
    // Set before accept(), so ShowHeader reads true once ExecModal returns.
    m_confirmed = true;
    accept();
}

bool TfrmAutoKivetelFejlec::ShowHeader()
{
    // Reset on every showing, so any close other than "&Rögzít" returns false even if an earlier
    // showing was confirmed.
    m_confirmed = false;
    widgets::ExecModal(this);
    return m_confirmed;
}

bool ShowAutoKivetelFejlec(shell::WorkContext& ctx, ration::TfrmRaktarAutoKivetel& doc, QWidget* owner)
{
    // The dialog lives on the stack and is destroyed on return; the document it refers to belongs
    // to the caller.
    TfrmAutoKivetelFejlec header(ctx, doc, owner);
    return header.ShowHeader();
}

ration::KiadasResult RunAutoKivetel(shell::WorkContext& ctx, QWidget* owner, const AutoKivetelDriver& drive)
{
    // The document's notes (a refused line, minimum and maximum stock) wait until its
    // transaction is over: a box read while the store room is locked would keep the
    // other workstations waiting.
    std::vector<stock::Message> notes;
    // Captures the list by reference, so it shows whatever the document has reported by the time
    // it runs, in the order reported.
    const auto showNotes = [&notes] {
        for (const stock::Message& m : notes)
            shell::frmDialog->ShowMessage(m.caption, m.kind, m.text, QStringLiteral("OK"));
    };
    ration::KiadasResult r;
    try {
        // The document is scoped to the try block, so its destructor has run before either call of
        // showNotes.
        ration::TfrmRaktarAutoKivetel doc(ctx.Db(), stock::ContextFrom(ctx));
        doc.headerDialog = [&ctx, owner](ration::TfrmRaktarAutoKivetel& d) { return ShowAutoKivetelFejlec(ctx, d, owner); };
        doc.showMessage = [&notes](const stock::Message& m) { notes.push_back(m); };
        // widgets::LetEventsRun is passed as the afterLine callback the driver calls after each
        // line.
        r = drive(doc, widgets::LetEventsRun);
    } catch (...) {
        // On any exception the collected notes are still shown, and the exception is then rethrown
        // unchanged for the caller.
        showNotes();
        throw;
    }
    showNotes();
    return r;
}

bool KiadasMehet(bool shortage)
{
    // With a shortage the user only gets the warning; no question is asked and the issue does not
    // go ahead.
    if (shortage) {
        shell::frmDialog->ShowMessage(QStringLiteral("Figyelmeztetés"), 1,
                                      QStringLiteral("Figyelem! A raktárban nincs elég anyag a kiadáshoz!\rA kiadáshoz "
                                                     "módosítania kell a mennyiségeket vagy új kiszabatot készíteni."),
                                      QStringLiteral("OK"));
        return false;
    }
    // True only when ShowMessage returns 6; any other return value gives false.
    return shell::frmDialog->ShowMessage(QStringLiteral("Kérdés"), 4,
                                         QStringLiteral("A kiszabat utólag nem módosítható! Biztos benne hogy a "
                                                        "kiszabatot kiadja a raktárból?"),
                                         QStringLiteral("Igen"), QStringLiteral("Nem"))
           == 6;
}

void KiadasHiba()
{
    shell::frmDialog->ShowMessage(QStringLiteral("Hiba"), 2,
                                  QStringLiteral("Hiba történt az automatikus kiadás során! Nem lett kivételezve semmi! "
                                                 "Folytathatja a munkát."),
                                  QStringLiteral("OK"));
}

// Up to three boxes in a fixed order. The VAT-code box appears only when unknownAfaKod has
// entries, and the print question always comes last.
bool KiadasSikeres(const QString& successText, const QStringList& unknownAfaKod)
{
    shell::frmDialog->ShowMessage(QStringLiteral("Információ"), 3, successText, QStringLiteral("OK"));
    if (!unknownAfaKod.isEmpty()) {
        const stock::Message m = stock::UnknownAfaKodMessage(unknownAfaKod);
        shell::frmDialog->ShowMessage(m.caption, m.kind, m.text, QStringLiteral("OK"));
    }
    return shell::frmDialog->ShowMessage(QStringLiteral("Kérdés"), 4, QStringLiteral("Kívánja a kiadási bizonylatot kinyomtatni?"),
                                         QStringLiteral("Igen"), QStringLiteral("Nem"))
           == 6;
}

void PrintAutoKivetel(shell::WorkContext& ctx, QWidget* owner, const QDate& datum, const QString& bizSzam)
{
    // rows is declared before rep, so it is destroyed after it; the report holds only rows.get()
    // and must not outlive the query.
    std::unique_ptr<db::Query> rows = ration::KibizQuery(ctx.Db(), ctx.AktivRaktar, datum, bizSzam);
    stockforms::TqrpKibiz rep;
    shell::FillReportHeader(rep, ctx);
    rep.BindDataSet(rows.get());
    shell::ShowReport(rep, ctx, owner);
}

}  // namespace gabrolix::rationforms
