/*
 * Builds the error-report wizard and its contact dialog, both working from one shell::WorkContext.
 * The wizard appends the memo as a dated entry to the log under ProgramPath, copies that log to a
 * file the user picks, or mails it. btnNetSendClick first stores any pending description through
 * appendEntry. It then asks TfrmSetMail::GetContact for the sender's contact line and the attach
 * choice, zips the active store room when asked, and hands the text, archive and recipients to a
 * TfrmInet. TfrmSetMail only collects and checks the contact fields; GetContact runs it modally
 * and puts its contact line in front of the mail text.
 */
#include "admin/forms/Hibariport.h"

#include "admin/backup/Backup.h"
#include "admin/HibaLog.h"
#include "admin/forms/Inet.h"
#include "shell/Dialog.h"
#include "shell/MainWindow.h"
#include "shell/Symbols.h"
#include "shell/core/WorkContext.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

namespace gabrolix::adminforms {

using shell::frmDialog;

namespace {
// Help topic shared by the Súgó buttons of both dialogs.
const QString kHelp = QStringLiteral("Hibariport.htm");

// Makes a named label; wrap defaults to true, and the step titles, headline and counter pass false
// so they stay on one line.
QLabel* Text(QWidget* parent, const char* name, const QString& text, bool wrap = true)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(wrap);
    return l;
}

// A labelled step: "1. lépés: " in bold beside its text.
QHBoxLayout* Step(QLabel* title, QLabel* text)
{
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // The title gets stretch 0 and keeps its width, while the text gets stretch 1, takes the rest
    // of the row and wraps beside the title.
    auto* row = new QHBoxLayout;
    row->addWidget(title, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return row;
}
}  // namespace

// ---------------------------------------------------------------- TfrmHibariport

TfrmHibariport::TfrmHibariport(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmHibariport"));
    setWindowTitle(QStringLiteral("Programhiba riport varázsló"));
    // A dialog border: narrowed, its wrapped texts would push the buttons out.
    setFixedSize(760, 480);

    Image1 = widgets::Named(new QLabel(this), "Image1");
    // Scaled to fit 48×48 with its aspect ratio kept, so a non-square symbol stays inside that
    // box.
    Image1->setPixmap(QPixmap::fromImage(shell::SymbolImage(QStringLiteral("D15")).scaled(48, 48, Qt::KeepAspectRatio,
                                                                                         Qt::SmoothTransformation)));
    Label3 = Text(this, "Label3", QStringLiteral("Üdvözli a Programhiba riport varázsló!"), false);
    QFont big = Label3->font();
    big.setBold(true);
    // The headline is 1.3 times the inherited point size, set with the floating-point setter so
    // fractional sizes are kept.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    Label3->setFont(big);
    Label3->setAlignment(Qt::AlignCenter);
    Label1 = Text(this, "Label1",
                  QStringLiteral("Ha úgy érzi, hogy hibát talált a programban, vagy valami nem úgy működik ahogy azt Ön "
                                 "elvárná,  akkor kérem szánjon néhány percet rá, hogy megossza velünk tapasztalatait! "));
    Label4 = Text(this, "Label4",
                  QStringLiteral("Ez a program hibáinak javításánál igen nagy segítséget jelent! A folyamat mindössze két "
                                 "egyszerű lépésből áll:"));
    Label2 = Text(this, "Label2", QStringLiteral("1. lépés: "), false);
    Label5 = Text(this, "Label5",
                  QStringLiteral("Kérem írja a jobb oldali mezőbe, hogy pontosan mi a hibajelenség. Minél jobban körülírja, "
                                 "annál könnyebb lesz beazonosítani a hibát. Írja le, hogy pontosan melyik menüben történt a "
                                 "hiba, mely gombok vagy billentyűk leütésénél."));
    Label6 = Text(this, "Label6", QStringLiteral("2. lépés: "), false);
    Label9 = Text(this, "Label9",
                  QStringLiteral("Kattintson a 'Kész' gombra. Ha rendelkezik internet kapcsolattal, akkor azonnal is "
                                 "elküldheti nekünk a hibalistát, ha rákattint az E-mail gombra. Semmilyen beállítást nem "
                                 "igényel, közvetlenül a mi szerverünkre továbbítja."));
    Label7 = Text(this, "Label7",
                  QStringLiteral("Ha nincs internet a gépén, akkor is kimentheti a hibalistát a Mentés gombbal floppyra, "
                                 "vagy pendrive-ra, és elküldheti nekünk egy másik gépről amin van, ha csatolja a lementett "
                                 "fájlt a levélhez, de floppy-n normál postán is feladhatja."));
    // Label8 starts empty; CountEntries fills it at the end of the constructor.
    Label8 = Text(this, "Label8", QString(), false);
    memJelenseg = widgets::Named(new QPlainTextEdit(this), "memJelenseg");
    // With the scroll bar always shown, the memo's text width does not jump when the text grows
    // past its height.
    memJelenseg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btnKesz = widgets::Button(this, "btnKesz", QStringLiteral("&Kész"));
    // Enter outside the memo presses Kész; inside the plain-text memo, Enter still starts a new
    // line.
    btnKesz->setDefault(true);
    btnSave = widgets::Button(this, "btnSave", QStringLiteral("M&entés"));
    btnNetSend = widgets::Button(this, "btnNetSend", QStringLiteral("E-mail"));
    btnSugo = widgets::Button(this, "btnSugo", QStringLiteral("&Súgó"));
    BitBtn2 = widgets::Button(this, "BitBtn2", QStringLiteral("&Bezár"));

    // The left column holds the texts and the right column holds the memo over the counter; both
    // get stretch 1, so they share the width evenly.
    auto* left = new QVBoxLayout;
    auto* head = new QHBoxLayout;
    head->addWidget(Image1, 0, Qt::AlignTop);
    head->addWidget(Label1, 1);
    left->addLayout(head);
    left->addWidget(Label4);
    left->addLayout(Step(Label2, Label5));
    left->addLayout(Step(Label6, Label9));
    left->addWidget(Label7);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(memJelenseg, 1);
    right->addWidget(Label8);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label3);
    layout->addLayout(body, 1);
    // Bezár goes into the separate second group of the button row.
    layout->addLayout(widgets::ButtonRow({btnKesz, btnSave, btnNetSend, btnSugo}, {BitBtn2}));

    // Each handler is wrapped by widgets::GuardedSlot. Bezár goes straight to reject, so closing
    // never touches the log.
    connect(btnKesz, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmHibariport::btnKeszClick));
    connect(btnSave, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmHibariport::btnSaveClick));
    connect(btnNetSend, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmHibariport::btnNetSendClick));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    widgets::ConnectHelpButton(btnSugo, kHelp);
    widgets::ApplyFormConventions(this);
    // Runs only once Label8 exists, since it writes there; focus then goes to the memo so typing
    // can start at once.
    CountEntries();
    memJelenseg->setFocus();
}

QString TfrmHibariport::LogFile() const
{
    // The log is kHibaFileName inside ProgramPath, and every caller rebuilds this path, so a
    // changed ProgramPath is followed.
    return QDir(m_ctx.ProgramPath).filePath(QString::fromLatin1(admin::kHibaFileName));
}

void TfrmHibariport::CountEntries()
{
    // The count is taken from the file as it is now, so appendEntry calls this again after each
    // stored entry.
    Label8->setText(QStringLiteral("Bejegyzések száma: ") + QString::number(admin::CountEntries(LogFile())));
}

bool TfrmHibariport::appendEntry()
{
    // Refusals come in order: an empty description first, then characters the log cannot hold.
    // Only after both checks is a header built, so nothing is written for a refused memo.
    const QString text = memJelenseg->toPlainText();
    if (!admin::HasDescription(text)) {
        widgets::Warning(QStringLiteral("Kérem töltse ki a mezőket, ne hagyja üresen!"));
        return false;
    }
    // The log is Windows-1250 text: what it cannot hold is refused, not turned into "?".
    const QString bad = admin::UnstorableChars(text);
    if (!bad.isEmpty()) {
        widgets::Warning(QStringLiteral("A leírásban olyan jel van, amelyet a hibanapló nem tud tárolni: ") + bad
                         + QStringLiteral("\rKérem cserélje le ezeket szövegre!"));
        // Focus goes back to the memo so the offending characters can be edited at once.
        memJelenseg->setFocus();
        return false;
    }
    // Each entry is stamped with the current time, the program version, the minimum database
    // version and the active and highest store room numbers.
    const admin::HibaHeader header{QDateTime::currentDateTime(), m_ctx.ProgVer, m_ctx.DbMinVer, m_ctx.AktivRaktar,
                                   m_ctx.MaxRaktar};
    // An empty string from AppendEntry means success; any other text is the error, shown as it is,
    // and the memo keeps its text for another try.
    const QString error = admin::AppendEntry(LogFile(), header, text);
    if (!error.isEmpty()) {
        widgets::ErrorMessage(error);
        return false;
    }
    // The counter is refreshed and the memo cleared only after a stored entry, so a failure never
    // loses what was typed.
    widgets::Information(QStringLiteral("A hiba bekerült az adatbázisba."));
    CountEntries();
    memJelenseg->clear();
    return true;
}

void TfrmHibariport::btnKeszClick()
{
    // The result is not needed here, because appendEntry shows its own messages.
    appendEntry();
}

void TfrmHibariport::btnSaveClick()
{
    QFile log(LogFile());
    // Without a log there is nothing to copy; this check comes before the file dialog so no target
    // is asked for in vain.
    if (!log.exists()) {
        widgets::Warning(QStringLiteral("A mentést nem lehet elkészíteni, mert még nincs bejegyzés!"));
        return;
    }
    // The dialog opens at the file-system root, offers the log's own name, and adds the .txt
    // suffix when none is typed.
    const QString target = widgets::AskFileName(this, {.save = true, .directory = QDir::rootPath(),
                                                       .fileName = QString::fromLatin1(admin::kHibaFileName),
                                                       .filter = QStringLiteral("Szövegfájlok (.TXT)|*.txt"),
                                                       .defaultSuffix = QStringLiteral("txt")});
    // An empty name means the user cancelled the dialog.
    if (target.isEmpty())
        return;
    // Byte for byte, replacing the file only once the copy is whole.
    QSaveFile out(target);
    // The chain stops at the first failing step: the log cannot be read, the target cannot be
    // opened, the write fails, or the commit fails. An uncommitted QSaveFile discards its
    // temporary file, so an existing target stays as it was.
    if (!log.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || out.write(log.readAll()) < 0
        || !out.commit()) {
        widgets::ErrorMessage(QStringLiteral("A mentés nem sikerült: ") + target + u'\r'
                              + (log.error() != QFileDevice::NoError ? log.errorString() : out.errorString()));
        return;
    }
    widgets::Information(QStringLiteral("A mentés sikerült!"));
}

void TfrmHibariport::btnNetSendClick()
{
    // A filled memo is stored first so the mail carries it; an empty memo skips this, and the log
    // is sent as it stands.
    if (admin::HasDescription(memJelenseg->toPlainText()) && !appendEntry())
        return;  // the description stays in the memo, nothing is sent without it
    // The button is disabled and pending events other than user input run, so it is drawn disabled
    // before the long work. The scope guard re-enables it on every return below.
    btnNetSend->setEnabled(false);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const auto enable = qScopeGuard([this] { btnNetSend->setEnabled(true); });

    // Checked after the append above, so a first description stored just now already counts as a
    // log.
    if (!QFile::exists(LogFile())) {
        widgets::Warning(QStringLiteral("A levelet nem lehet elküldeni, mert még nincs bejegyzés!"));
        return;
    }
    // A blank or whitespace-only address setting stops the send before the contact dialog opens.
    const QString recipients = m_ctx.GetMailaddr().trimmed();
    if (recipients.isEmpty()) {
        widgets::Warning(QStringLiteral("A levelet nem lehet elküldeni, mert nincs megadva a hibajelentések "
                                        "e-mail címe!\r(Beállítások -> Működési paraméterek)"));
        return;
    }
    // The mail body is built from the current time, the program version, the company's name, town
    // and address, and the whole log read back from the file.
    QString mailText = admin::MailText(QDateTime::currentDateTime(), m_ctx.ProgVer, m_ctx.CegNev, m_ctx.CegVaros,
                                       m_ctx.CegCim, admin::ReadLog(LogFile()));
    bool attach = false;
    // Cancelling the contact dialog ends here. On acceptance, mailText has the contact line in
    // front and attach holds the store-room checkbox.
    if (!TfrmSetMail::GetContact(m_ctx, this, mailText, attach))
        return;
    // When the parent is not a TFormMain the cast yields null, and the TfrmInet then has no main
    // window to end.
    auto* main = dynamic_cast<shell::TFormMain*>(parentWidget());
    TfrmInet inet(m_ctx, main, this);
    QString archive;
    if (attach) {
        QString why;
        {
            // The progress message lives only for the compression block, so it is gone before any
            // notice is shown.
            shell::ProgressMessage progress(QStringLiteral("Az aktív raktár tömörítése..."));
            archive = admin::ZipActiveRaktar(m_ctx.ProgramPath, m_ctx.DbPath, m_ctx.AktivRaktar, &why);
        }
        // A report of a fault matters most when the store room cannot go with it (a full disk):
        // the mail goes without it, saying why, and the user is told first.
        if (archive.isEmpty()) {
            // An empty archive path means the zip failed, with why holding the reason used both in
            // the notice and in the mail text.
            const admin::Notice n = admin::StoreRoomNotAttached(m_ctx.AktivRaktar, why);
            frmDialog->ShowMessage(n.caption, n.kind, n.text, QStringLiteral("OK"));
            mailText = admin::WithoutStoreRoom(mailText, m_ctx.AktivRaktar, why);
        }
    }
    // archive stays empty when no attachment was asked for or the zip failed, and SendMail then
    // sends the text alone.
    inet.SendMail(mailText, archive, recipients);
}

// ---------------------------------------------------------------- TfrmSetMail

TfrmSetMail::TfrmSetMail(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetMail"));
    setWindowTitle(QStringLiteral("E-mail küldő"));
    resize(340, 300);
    // Creates a line edit into the given member and gives it the object name.
    auto edit = [this](QLineEdit*& e, const char* name) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
    };
    edit(edtKapcs, "edtKapcs");
    edit(edtMail, "edtMail");
    edit(edtTel, "edtTel");
    chkRaktar = widgets::Named(new QCheckBox(QStringLiteral("Aktív raktár csatolása az e-mailhez"), this), "chkRaktar");
    chkAltalany = widgets::Named(new QCheckBox(QStringLiteral("Átalánydíjas szerződése van"), this), "chkAltalany");
    // The store room holds partners, tax numbers and prices: never by default, never unencrypted.
    if (!admin::InetClient(InetSettingsOf(ctx)).IsHttps()) {
        chkRaktar->setEnabled(false);
        chkRaktar->setToolTip(QStringLiteral("A raktár adatai csak titkosított (https:) kapcsolaton küldhetők el."));
    }

    // The attachment panel is filled white; its icons show what goes with the mail.
    auto* group = widgets::Named(new QGroupBox(QStringLiteral("Csatolt állományok"), this), "GroupBox1");
    auto* panel = new QWidget(group);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    // Returns a layout with a 32-pixel standard icon above its caption. The icon label is stored
    // in the given member, so chkRaktarClick can reach the archive's icon.
    auto icon = [&](QLabel*& label, const char* name, QStyle::StandardPixmap pixmap, const QString& caption) {
        label = new QLabel(panel);
        label->setObjectName(QLatin1String(name));
        label->setPixmap(style()->standardIcon(pixmap).pixmap(32, 32));
        label->setToolTip(caption);
        auto* box = new QVBoxLayout;
        auto* text = new QLabel(caption, panel);
        text->setAlignment(Qt::AlignCenter);
        box->addWidget(label, 0, Qt::AlignCenter);
        box->addWidget(text);
        return box;
    };
    auto* icons = new QHBoxLayout(panel);
    auto* adat = icon(imgAdat, "imgAdat", QStyle::SP_DriveHDIcon,
                      QStringLiteral("DBRaktar_%1.zip").arg(ctx.AktivRaktar));
    auto* log = icon(Image2, "Image2", QStyle::SP_FileIcon, QString::fromLatin1(admin::kHibaFileName));
    // The archive's icon and caption sit in their own widget, pnlAdat, so hiding imgAdat's parent
    // hides both while the log's icon stays.
    auto* adatBox = widgets::Named(new QWidget(panel), "pnlAdat");
    adatBox->setLayout(adat);
    icons->addWidget(adatBox);
    icons->addLayout(log);
    icons->addStretch();
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(panel);

    BitBtn1 = widgets::Button(this, "BitBtn1", QStringLiteral("Küldés"));
    BitBtn1->setDefault(true);
    BitBtn2 = widgets::Button(this, "BitBtn2", QStringLiteral("Mégse"));
    btnSugo = widgets::Button(this, "btnSugo", QStringLiteral("&Súgó"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Az Ön neve:"), edtKapcs);
    form->addRow(QStringLiteral("E-mail címe:"), edtMail);
    form->addRow(QStringLiteral("Telefonszáma:"), edtTel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(chkRaktar);
    layout->addWidget(chkAltalany);
    layout->addWidget(group, 1);
    layout->addLayout(widgets::ButtonRow({BitBtn1, btnSugo}, {BitBtn2}));

    // Any toggle, by the user or by code, updates the archive icon's visibility.
    connect(chkRaktar, &QCheckBox::toggled, this, [this] { chkRaktarClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmSetMail::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    widgets::ConnectHelpButton(btnSugo, kHelp);
    // Fixes the order in which the three fields and Küldés are entered.
    widgets::SetEntryOrder({edtKapcs, edtMail, edtTel, BitBtn1});
    widgets::ApplyFormConventions(this);

    // Called once here so the archive icon starts matching the unchecked box.
    chkRaktarClick();
    // The question is asked while the dialog is being built, before it shows; chkAltalany is
    // checked only when ShowMessage returns 6.
    chkAltalany->setChecked(frmDialog->ShowMessage(QStringLiteral("Kérdés"), 3,
                                                   QStringLiteral("Rendelkezik Ön átalánydíjas szerződéssel?"),
                                                   QStringLiteral("Igen"), QStringLiteral("Nem"))
                            == 6);
}

void TfrmSetMail::chkRaktarClick()
{
    // imgAdat's parent is pnlAdat, the widget that holds both the archive's icon and its caption.
    imgAdat->parentWidget()->setVisible(chkRaktar->isChecked());
}

void TfrmSetMail::BitBtn1Click()
{
    // Only the e-mail and phone texts are judged; the name field is not passed and may stay empty.
    if (!admin::ContactSufficient(edtMail->text(), edtTel->text())) {
        widgets::ErrorMessage(QStringLiteral("A telefonszámot, vagy e-mail címet kötelező megadni a könnyebb "
                                             "kapcsoaltfelvétel miatt!"));
        return;
    }
    // The mail goes as Windows-1250 text: what it cannot hold is refused, not sent as "?".
    for (QLineEdit* field : {edtKapcs, edtMail, edtTel}) {
        const QString bad = admin::UnstorableChars(field->text());
        if (bad.isEmpty())
            continue;
        widgets::Warning(QStringLiteral("A mezőben olyan jel van, amelyet a levél nem tud továbbítani: ") + bad
                         + QStringLiteral("\rKérem cserélje le ezeket szövegre!"));
        field->setFocus();
        return;
    }
    accept();
}

bool TfrmSetMail::GetContact(shell::WorkContext& ctx, QWidget* parent, QString& mailText, bool& attach)
{
    // The dialog lives on the stack for this call only, so its fields are read here, before it is
    // destroyed.
    TfrmSetMail dialog(ctx, parent);
    if (widgets::ExecModal(&dialog) != QDialog::Accepted)
        return false;
    // The contact line goes in front of the text the caller passed in, so the contact details head
    // the mail.
    mailText = admin::ContactLine(dialog.edtKapcs->text(), dialog.edtMail->text(), dialog.edtTel->text(),
                                  dialog.chkAltalany->isChecked())
               + mailText;
    attach = dialog.chkRaktar->isChecked();
    return true;
}

}  // namespace gabrolix::adminforms
