/*
 * Shows the accounting export settings from the work context in edits, beside a lookup of the
 * active store room's periods and a status log. Each edit is checked as it is left and written
 * back to the context and its ini file only when the check passes. The export button checks all
 * five settings again, asks for a folder and runs admin::ZaqExport, streaming its status lines
 * into the log. It then keeps the net totals and moves the batch number on to the one the export
 * returns. m_kotegLength, set by showKoteg, is the batch length that both checks use.
 */
#include "admin/forms/ZAQexport.h"

#include "admin/Error.h"
#include "base/HuFormat.h"
#include "shell/core/WorkContext.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Lookup.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

namespace gabrolix::adminforms {

namespace {

// No length cut on the edit: what is typed or pasted stays in view and, when the
// setting cannot take it, is refused with its limit as the field is left.
QLineEdit* Edit(QWidget* parent, const char* name, const QString& text)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setText(text);
    return e;
}

}  // namespace

TfrmZAQexport::TfrmZAQexport(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmZAQexport"));
    setWindowTitle(QStringLiteral("ZÁQ adat export"));
    setMinimumSize(284, 325);

    edtCegAzon = Edit(this, "edtCegAzon", ctx.GetCegAzon());
    edtBRenAz = Edit(this, "edtBRenAz", ctx.GetBRendAz());
    edtEgys = Edit(this, "edtEgys", ctx.GetEgys());
    edtAdosz = Edit(this, "edtAdosz", ctx.GetAdosz());
    // Created empty and filled through showKoteg so that m_kotegLength follows the length of the
    // stored batch number.
    edtKoteg = Edit(this, "edtKoteg", QString());
    showKoteg(ctx.GetKoteg());
    dblTablo = widgets::MakeLookup(this, QStringLiteral("dblTablo"), 200);
    memStatus = widgets::Named(new QPlainTextEdit(this), "memStatus");
    memStatus->setReadOnly(true);
    memStatus->setLineWrapMode(QPlainTextEdit::NoWrap);
    memStatus->setPlainText(QStringLiteral("Státusz - ok."));
    btnExport = widgets::Button(this, "btnExport", QStringLiteral("Exportálás"));
    btnExport->setDefault(true);
    btnSugo = widgets::Button(this, "btnSugo", QStringLiteral("Súgó"));

    // The periods of the active store room, the first one chosen.
    m_periods = admin::ZaqPeriods(ctx.Db(), ctx.AktivRaktar);
    // Each row holds the period's number with its opening and closing date, in the order of
    // m_periods, so a lookup index is also an index into m_periods.
    std::vector<QStringList> rows;
    QStringList keys;
    for (const admin::ZaqPeriod& p : m_periods) {
        rows.push_back({p.tabloSzam, hu::DateToStr(p.nyito), hu::DateToStr(p.zaro)});
        keys << p.tabloSzam;
    }
    widgets::FillLookup(dblTablo, rows, keys);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(widgets::FormRows({{QStringLiteral("Cégazonosító:"), edtCegAzon},
                                         {QStringLiteral("Bolti rendszerazonosító:"), edtBRenAz},
                                         {QStringLiteral("Egységszám:"), edtEgys},
                                         {QStringLiteral("Adószám (csak számok):"), edtAdosz},
                                         {QStringLiteral("Kötegszám: "), edtKoteg},
                                         {QStringLiteral("Tablószám:"), dblTablo}}));
    layout->addWidget(memStatus, 1);
    layout->addLayout(widgets::ButtonRow({btnExport}, {btnSugo}));

    // Leaving an edit writes its key at once, when the setting takes the text; otherwise
    // the text stays for the user to mend and nothing is written.
    using Setter = void (shell::WorkContext::*)(const QString&);
    // Each triple ties an edit to the field its check uses and to the context setter that stores
    // it.
    const std::tuple<QLineEdit*, admin::ZaqField, Setter> setters[] = {
        {edtCegAzon, admin::ZaqField::CegAzon, &shell::WorkContext::SetCegAzon},
        {edtBRenAz, admin::ZaqField::BRendAz, &shell::WorkContext::SetBRendAz},
        {edtEgys, admin::ZaqField::Egys, &shell::WorkContext::SetEgys},
        {edtAdosz, admin::ZaqField::Adosz, &shell::WorkContext::SetAdosz},
        {edtKoteg, admin::ZaqField::Koteg, &shell::WorkContext::SetKoteg}};
    for (const auto& [edit, field, setter] : setters)
        connect(edit, &QLineEdit::editingFinished, this, [this, edit = edit, field = field, setter = setter] {
            widgets::Guarded(this, [&] {
                if (const QString why = refusal(field, edit); !why.isEmpty()) {
                    refuse(edit, why);
                    return;
                }
                (m_ctx.*setter)(edit->text());
                m_ctx.FlushIniFile();
            });
        });
    connect(btnExport, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmZAQexport::btnExportClick));
    widgets::ConnectHelpButton(btnSugo, QStringLiteral("ZAQexport.htm"));
    widgets::SetEntryOrder({edtCegAzon, edtBRenAz, edtEgys, edtAdosz, edtKoteg, dblTablo, btnExport});
    widgets::ApplyFormConventions(this);
}

admin::ZaqSettings TfrmZAQexport::settings() const
{
    return {edtCegAzon->text(), edtBRenAz->text(), edtEgys->text(), edtAdosz->text(), edtKoteg->text()};
}

void TfrmZAQexport::showKoteg(const QString& koteg)
{
    // A batch past 999 has four digits: the field takes as many as its number has.
    m_kotegLength = std::max<int>(admin::ZaqFieldLength(admin::ZaqField::Koteg), int(koteg.size()));
    edtKoteg->setText(koteg);
}

QString TfrmZAQexport::refusal(admin::ZaqField field, const QLineEdit* edit) const
{
    // Only the batch check gets a length, the one showKoteg last set; the other fields pass 0.
    return admin::CheckZaqField(field, edit->text(), field == admin::ZaqField::Koteg ? m_kotegLength : 0);
}

void TfrmZAQexport::refuse(QLineEdit* edit, const QString& why)
{
    widgets::ErrorMessage(why);
    // Focus goes back to the refused edit with its text selected, so the user can mend it at once.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

void TfrmZAQexport::status(const QString& line)
{
    memStatus->appendPlainText(line);
    // Lets the log repaint during a long export, while user input stays queued until the export
    // returns.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmZAQexport::btnExportClick()
{
    const std::pair<QLineEdit*, admin::ZaqField> fields[] = {{edtCegAzon, admin::ZaqField::CegAzon},
                                                             {edtBRenAz, admin::ZaqField::BRendAz},
                                                             {edtEgys, admin::ZaqField::Egys},
                                                             {edtAdosz, admin::ZaqField::Adosz},
                                                             {edtKoteg, admin::ZaqField::Koteg}};
    QString why;
    // A single field comes back as bad, and only its edit is refused and focused.
    if (const admin::ZaqField bad = admin::CheckZaqSettings(settings(), &why, m_kotegLength); bad != admin::ZaqField::None) {
        for (const auto& [edit, field] : fields)
            if (field == bad)
                refuse(edit, why);
        return;
    }
    const int chosen = dblTablo->currentIndex();
    // The lookup gives -1 when nothing is chosen; the upper bound keeps the index inside
    // m_periods.
    if (chosen < 0 || chosen >= int(m_periods.size())) {
        widgets::Warning(widgets::msg::NincsKivalasztott);
        dblTablo->setFocus();
        return;
    }
    const QString dir = widgets::AskFileName(this, {.caption = QStringLiteral("Exportálás helye"),
                                                    .directory = QDir::homePath(), .chooseFolder = true});
    if (dir.isEmpty())
        return;
    // Keeps the trailing "/" that ExportDir promises, so file names can be appended directly.
    ExportDir = dir.endsWith(u'/') ? dir : dir + u'/';

    // The exporter takes the settings as they stand in the edits, including any that have not yet
    // been written to the context.
    admin::ZaqExport exporter(m_ctx.Db(), m_ctx.AktivRaktar, settings());
    QString next;
    try {
        next = exporter.Run(ExportDir, m_periods[size_t(chosen)], [this](const QString& s) { status(s); });
    } catch (const admin::Error& e) {
        widgets::ErrorMessage(e.message());
        return;
    }
    NettoBe = exporter.NettoBe();
    NettoKi = exporter.NettoKi();
    // The next export must not overwrite these files: the edit moves on with the setting.
    m_ctx.SetKoteg(next);
    m_ctx.FlushIniFile();
    // Also recomputes m_kotegLength, so a batch that grows to more digits is still accepted by the
    // next check.
    showKoteg(next);
}

}  // namespace gabrolix::adminforms
