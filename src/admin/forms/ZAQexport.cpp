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

namespace gabrolix::adminforms {

namespace {

QLineEdit* Edit(QWidget* parent, const char* name, int maxLength, const QString& text)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    e->setText(text);
    return e;
}

}  // namespace

TfrmZAQexport::TfrmZAQexport(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmZAQexport"));
    setWindowTitle(QStringLiteral("ZÁQ adat export"));
    setMinimumSize(284, 325);

    edtCegAzon = Edit(this, "edtCegAzon", 1, ctx.GetCegAzon());
    edtBRenAz = Edit(this, "edtBRenAz", 1, ctx.GetBRendAz());
    edtEgys = Edit(this, "edtEgys", 4, ctx.GetEgys());
    edtAdosz = Edit(this, "edtAdosz", 11, ctx.GetAdosz());
    edtKoteg = Edit(this, "edtKoteg", 3, QString());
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

    // Leaving an edit writes its key at once.
    const std::pair<QLineEdit*, void (shell::WorkContext::*)(const QString&)> setters[] = {
        {edtCegAzon, &shell::WorkContext::SetCegAzon}, {edtBRenAz, &shell::WorkContext::SetBRendAz},
        {edtEgys, &shell::WorkContext::SetEgys},       {edtAdosz, &shell::WorkContext::SetAdosz},
        {edtKoteg, &shell::WorkContext::SetKoteg}};
    for (const auto& [edit, setter] : setters)
        connect(edit, &QLineEdit::editingFinished, this, [this, edit = edit, setter = setter] {
            widgets::Guarded(this, [&] {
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
    // A batch past 999 has four digits; the edit shows it whole.
    edtKoteg->setMaxLength(std::max<int>(3, int(koteg.size())));
    edtKoteg->setText(koteg);
}

void TfrmZAQexport::status(const QString& line)
{
    memStatus->appendPlainText(line);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmZAQexport::btnExportClick()
{
    QString why;
    QLineEdit* const fields[] = {nullptr, edtCegAzon, edtBRenAz, edtEgys, edtAdosz, edtKoteg};
    if (const admin::ZaqField bad = admin::CheckZaqSettings(settings(), &why); bad != admin::ZaqField::None) {
        widgets::ErrorMessage(why);
        fields[int(bad)]->setFocus();
        fields[int(bad)]->selectAll();
        return;
    }
    const int chosen = dblTablo->currentIndex();
    if (chosen < 0 || chosen >= int(m_periods.size())) {
        widgets::Warning(widgets::msg::NincsKivalasztott);
        dblTablo->setFocus();
        return;
    }
    const QString dir = widgets::AskFileName(this, {.caption = QStringLiteral("Exportálás helye"),
                                                    .directory = QDir::homePath(), .chooseFolder = true});
    if (dir.isEmpty())
        return;
    ExportDir = dir.endsWith(u'/') ? dir : dir + u'/';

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
    showKoteg(next);
}

}  // namespace gabrolix::adminforms
