/*
 * Two dialogs over stock::WorkYear for the active warehouse. TfrmMunkaEv::GetEv classifies the
 * stored active year against the clock: it returns the year silently, shows a read-only warning,
 * or prompts for a year to open. BitBtn1Click validates that year, opens it, and leaves it in
 * m_opened for GetEv to return. The m_opening and m_mayClose flags, set by GetEv before the modal
 * run, decide what OK does and whether a close or Esc is let through. The other TfrmMunkaEv
 * methods are thin wrappers, and TfrmNapzaras closes the work year's months up to the chosen one.
 */
#include "stock/forms/MunkaEv.h"

#include "db/Database.h"
#include "shell/Dialog.h"
#include "shell/core/WorkContext.h"
#include "stock/WorkYear.h"
#include "stock/forms/EvRange.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gabrolix::stockforms {

using shell::frmDialog;
using stock::WorkYear;

namespace {

// A fresh WorkYear for each call, bound to the current database and the active warehouse.
stock::WorkYear OpenWorkYear(shell::WorkContext& ctx)
{
    return WorkYear(ctx.Db(), ctx.AktivRaktar);
}

}  // namespace

// ---------------------------------------------------------------- TfrmMunkaEv

TfrmMunkaEv::TfrmMunkaEv(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmMunkaEv"));
    setWindowTitle(QStringLiteral("Aktív munkaév beállítása"));
    // Nothing but "OK" ends it.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint
                   & ~Qt::WindowContextHelpButtonHint);

    lblUzenet = widgets::Named(new QLabel(this), "lblUzenet");
    lblUzenet->setWordWrap(true);
    lblUzenet->setMinimumWidth(420);

    auto* label = new QLabel(QStringLiteral("Aktív év :"), this);
    label->setObjectName(QStringLiteral("Label1"));
    edtDatum = widgets::Named(new QLineEdit(this), "edtDatum");
    edtDatum->setFixedWidth(60);
    label->setBuddy(edtDatum);

    BitBtn1 = widgets::Named(new QPushButton(QStringLiteral("OK"), this), "BitBtn1");
    BitBtn1->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblUzenet);
    layout->addLayout(QueryRow({label, edtDatum, kStretch}));
    layout->addLayout(widgets::ButtonRow({}, {BitBtn1}));

    connect(BitBtn1, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmMunkaEv::BitBtn1Click));
    widgets::SetEntryOrder({edtDatum, BitBtn1});
    widgets::ApplyFormConventions(this);
}

void TfrmMunkaEv::setMessage(const QString& text)
{
    // The messages use \r as their line break, and the label shows \n.
    lblUzenet->setText(QString(text).replace(u'\r', u'\n'));
}

QString TfrmMunkaEv::GetEv()
{
    WorkYear wy = OpenWorkYear(m_ctx);
    const std::optional<QString> active = wy.ActiveYear();
    // The stored active year is compared with the clock's calendar year.
    switch (WorkYear::Classify(active, QDate::currentDate().year())) {
    case stock::GetEvMode::Silent:
        return *active;
    case stock::GetEvMode::Warning:
        // Warning mode: the year is only shown, and OK simply closes, because m_opening is false.
        m_opening = false;
        m_mayClose = false;
        edtDatum->setText(*active);
        edtDatum->setEnabled(false);
        setMessage(QStringLiteral("Figyelem! Az aktív év nem egyezik a gép órájával!\rHa rosszul jár a gép órája kérem "
                                  "állítsa be!\rHa nem zárta még le a a tavalyi évet, kérem tegye meg!"));
        // Whatever happens in the dialog, the stored active year is returned unchanged.
        widgets::ExecModal(this);
        return *active;
    case stock::GetEvMode::Opening:
        break;
    }
    m_opening = true;
    m_mayClose = false;
    // Cleared so that BitBtn1Click knows no year has been opened yet in this run.
    m_opened.clear();
    // The clock's year is proposed, and it stays editable.
    edtDatum->setText(QString::number(QDate::currentDate().year()));
    edtDatum->setEnabled(true);
    setMessage(QStringLiteral("Figyelem! Nincs beállítva aktív év. \rKérem írja be az aktuális évet az alábbi mezőbe!\r"
                              "Ha eltérő a benne lévőtől, kérem állítsa be a gép óráját is!"));
    widgets::ExecModal(this);
    if (!m_opened.isEmpty())
        return m_opened;
    // Only a test's answer can leave the dialog without an opening.
    return OpenWorkYear(m_ctx).ActiveYear().value_or(QString());
}

QString TfrmMunkaEv::GetHo()
{
    // WorkYear::GetHo gets the last closing, which may be none.
    return WorkYear::GetHo(OpenWorkYear(m_ctx).LastClosing());
}

QDate TfrmMunkaEv::GetHoDat()
{
    // An invalid QDate when no month has been closed yet.
    return OpenWorkYear(m_ctx).LastClosing().value_or(QDate());
}

void TfrmMunkaEv::ZaroLeltar()
{
    const shell::ProgressMessage progress;  // while the book stock is computed
    OpenWorkYear(m_ctx).ZaroLeltar(m_ctx.WorkYear());
}

bool TfrmMunkaEv::EvZaras()
{
    // The closing computes the year-end stock itself, before its check: once is enough.
    WorkYear wy = OpenWorkYear(m_ctx);
    const shell::ProgressMessage progress;  // while the book stock is computed
    return wy.EvZaras(m_ctx.WorkYear(), m_ctx.LoginUser);
}

void TfrmMunkaEv::BitBtn1Click()
{
    // In the warning mode, or once a year is opened, OK only ends the dialog.
    if (!m_opening || !m_opened.isEmpty()) {
        m_mayClose = true;
        accept();
        return;
    }
    const QString text = edtDatum->text();
    WorkYear wy = OpenWorkYear(m_ctx);
    // The last year, which the typed year is checked against and which the carry-forward note
    // names; there may be none.
    const std::optional<int> last = wy.LastYear();
    // Back in the box, the text kept for mending: the keys go on there.
    const auto backToBox = [this] {
        edtDatum->setFocus(Qt::OtherFocusReason);
        edtDatum->selectAll();
    };
    const auto refuse = [&] {
        frmDialog->ShowMessage(QStringLiteral("HIBA!"), 2,
                               QStringLiteral("A beírt dátum hibás! Régebbi, vagy azonos a már lezárt évvel, vagy a "
                                              "formátuma hibás!"),
                               QStringLiteral("OK"));
        backToBox();
    };
    // A rejected year gets the same message and return to the box as a BadYear answer from
    // OpenYear.
    const std::optional<int> year = WorkYear::AcceptYear(text, last);
    if (!year) {
        refuse();
        return;
    }

    const QString before = lblUzenet->text();
    // Both are disabled during the opening, so OK cannot start a second one.
    edtDatum->setEnabled(false);
    BitBtn1->setEnabled(false);
    QString note = QStringLiteral("A ") + QString::number(*year) + QStringLiteral(". év nyitása megtörtént.");
    // Only when a previous year exists is there a stock to carry forward, so only then is it
    // mentioned.
    if (last)
        note += u'\r' + QString::number(*last) + QStringLiteral(". évi készletből a nyitótétel átfordítása folyamatban...");
    setMessage(note);
    // Lets the message paint before the opening runs; the progress callback below keeps the window
    // responsive while it runs.
    widgets::LetEventsRun();

    stock::YearOpening r;
    try {
        r = wy.OpenYear(text, m_ctx.LoginUser, [](int, int) { widgets::LetEventsRun(); });
    } catch (...) {
        // Nothing was written: the year can be typed again, the keys going on in its box
        // (disabled, it lost the focus, and nothing but "OK" ends the prompt).
        lblUzenet->setText(before);
        edtDatum->setEnabled(true);
        BitBtn1->setEnabled(true);
        backToBox();
        // Rethrown after the dialog is restored, so the caller still sees the failure.
        throw;
    }
    BitBtn1->setEnabled(true);
    // A refusal from OpenYear itself restores the previous message and the box, as a bad entry
    // does.
    if (r.refusal == stock::OpenRefusal::BadYear) {
        lblUzenet->setText(before);
        edtDatum->setEnabled(true);
        refuse();
        return;
    }
    // Set even when this call opened nothing, so GetEv returns the year that is now open.
    m_opened = r.year;
    if (r.opened)
        frmDialog->ShowMessage(QStringLiteral("Információ"), 3,
                               QStringLiteral("Az aktív év sikeresen be lett állítva, és elkészültek az új nyitótételek. "
                                              "Dolgozhat a programban."),
                               QStringLiteral("OK"));
    // Otherwise another workstation has opened a year meanwhile: work in that one.
    m_mayClose = true;
    accept();
}

void TfrmMunkaEv::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // In the opening mode the year box takes the keys, and in the warning mode OK does.
    if (edtDatum->isEnabled()) {
        edtDatum->setFocus(Qt::OtherFocusReason);
        edtDatum->selectAll();
    } else {
        BitBtn1->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmMunkaEv::closeEvent(QCloseEvent* event)
{
    // Closing the window is ignored until BitBtn1Click allows it.
    if (!m_mayClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmMunkaEv::reject()
{
    // Esc and other rejects are swallowed in the same way until then.
    if (m_mayClose)
        QDialog::reject();
}

// ---------------------------------------------------------------- TfrmNapzaras

TfrmNapzaras::TfrmNapzaras(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmNapzaras"));
    setWindowTitle(QStringLiteral("Havi zárás"));

    Label1 = widgets::Named(new QLabel(QStringLiteral("Lezárandó hónap:"), this), "Label1");
    Label3 = widgets::Named(new QLabel(this), "Label3");
    cmbHonap = widgets::Named(new QComboBox(this), "cmbHonap");
    cmbHonap->setMinimumWidth(150);
    Label1->setBuddy(cmbHonap);
    Label2 = widgets::Named(new QLabel(this), "Label2");
    Label2->setWordWrap(true);
    Label2->setMinimumWidth(360);
    BitBtn1 = widgets::Named(new QPushButton(QStringLiteral("OK"), this), "BitBtn1");
    BitBtn2 = widgets::Named(new QPushButton(QStringLiteral("Mégse"), this), "BitBtn2");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(QueryRow({Label1, Label3, cmbHonap, kStretch}));
    layout->addWidget(Label2);
    layout->addLayout(widgets::ButtonRow({}, {BitBtn1, BitBtn2}));
    // A small dialog of its own size: made smaller, its wrapped text would cut the buttons.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmNapzaras::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    widgets::ApplyFormConventions(this);
    FormCreate();
}

void TfrmNapzaras::FormCreate()
{
    static const char16_t* const months[] = {u"1   - január",     u"2   - február", u"3   - március",  u"4   - április",
                                             u"5   - május",      u"6   - június",  u"7   - július",   u"8   - augusztus",
                                             u"9   - szeptember", u"10 - október",  u"11 - november", u"12 - december"};
    for (const char16_t* m : months)
        cmbHonap->addItem(QString::fromUtf16(m));
    // The month before this one; January in January.
    cmbHonap->setCurrentIndex(std::max(0, QDate::currentDate().month() - 2));
    // The work year, shown as a label before the month.
    Label3->setText(m_ctx.MunkaEv + u'.');
    Label2->setText(QStringLiteral("A havi zárás lezárja a munkaévben a kiválasztott, és az az előtti hónapokat. A "
                                   "lezárt hónapokon anyagmozgás nem lehetséges!"));
}

void TfrmNapzaras::BitBtn1Click()
{
    // Index 0 is January, so the index plus one is the month number.
    const stock::MonthClosing r =
        OpenWorkYear(m_ctx).CloseMonth(m_ctx.WorkYear(), cmbHonap->currentIndex() + 1, m_ctx.LoginUser);
    // A month that is refused, according to its message, has already been closed once.
    if (r.closed)
        frmDialog->ShowMessage(QStringLiteral("Információ"), 3, QStringLiteral("A havi zárás sikeresen végre lett hajtva"),
                               QStringLiteral("OK"));
    else
        frmDialog->ShowMessage(QStringLiteral("Figyelmeztetés!"), 1,
                               QStringLiteral("A megadott hóban már zárt egyszer!\rEgy hóban csak egyszer lehet zárni! "
                                              "Nincs zárás."),
                               QStringLiteral("OK"));
    // The dialog ends after either message.
    accept();
}

}  // namespace gabrolix::stockforms
