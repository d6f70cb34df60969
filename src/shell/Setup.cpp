/*
 * The program settings dialog: tab pages that load their values from the WorkContext settings when
 * shown and write them back on their own OK. The constructor sets fixed context values (database
 * alias, directory count, printer count) and then builds the pages. ShowPage selects a page, runs
 * its show handler once and enters the modal loop. Each OK validates its fields, writes one
 * settings section, flushes the file and accepts, so only the page it sits on is stored. The
 * start-up helpers SelectRaktar and RefreshMunkaEv set the active store room and the work year in
 * the same context.
 */
#include "shell/Setup.h"

#include "base/Rounding.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/EngineConfig.h"
#include "shell/Dialog.h"
#include "shell/MainWindow.h"
#include "shell/RaktarKiv.h"
#include "widgets/Controls.h"
#include "widgets/FlEdit.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVariant>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace gabrolix::shell {

TfrmSetup* frmSetup = nullptr;

namespace {

const QString kHelpTopic = QStringLiteral("setup.htm");
// Key for the database engine's shared network directory. It is read by TabSheet6Show and read
// again by btnBezar6Click, which compares it against the edit before writing.
const QString kNetDir = QStringLiteral("\\DRIVERS\\PARADOX\\INIT\\;NET DIR");

using namespace ini;
// References to the ini section names rather than copies, so these short names always match the
// sections the getters read.
const QString& sDialog = DialogSettings;
const QString& sDefault = DefaultValues;
const QString& sPrint = PrintSettings;
const QString& sMukodes = Mukodes;
const QString& sSzamitas = Szamitas;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = widgets::Named(new QPushButton(caption, parent), name);
    // Enter in an edit must not press a button that happens to be the default one.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* e = widgets::Named(new QLineEdit(parent), name);
    // A longer text stays whole and is refused on saving, naming the limit.
    if (maxLength > 0)
        widgets::SetFieldLength(e, maxLength);
    return e;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption)
{
    return widgets::Named(new QCheckBox(caption, parent), name);
}

// Each edit shows its text, each check box its state: what a page's OK writes back.
void Fill(std::initializer_list<std::pair<QWidget*, QVariant>> values)
{
    // Precondition: every widget that is not a check box must be a QLineEdit, since its text is
    // set through that cast.
    for (const auto& [widget, value] : values) {
        if (auto* check = qobject_cast<QCheckBox*>(widget))
            check->setChecked(value.toBool());
        else
            qobject_cast<QLineEdit*>(widget)->setText(value.toString());
    }
}

// The row of page buttons at the bottom right.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    // The leading stretch pushes the buttons to the right edge of the page.
    row->addStretch(1);
    for (QPushButton* b : buttons) {
        // A common minimum width keeps OK, Mégse and Súgó the same size on every page.
        b->setMinimumWidth(90);
        row->addWidget(b);
    }
    return row;
}

}  // namespace

TfrmSetup::TfrmSetup(WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Program beállítások"));
    // Set on every construction, overwriting whatever the context held before.
    m_ctx.BDEalias = QStringLiteral("GabrolixDemo");
    m_ctx.RaktarDirCount = 20;
    // The printer count, not a flag: ShowReport warns only when this is zero or less.
    m_ctx.IsPrinter = int(QPrinterInfo::availablePrinterNames().size());
    Icon = QApplication::windowIcon();
    setWindowIcon(Icon);

    // Called before ApplyFormConventions, so the conventions run over the finished widget tree of
    // every page.
    buildPages();
    widgets::ApplyFormConventions(this);
}

TfrmSetup::~TfrmSetup() = default;

// ---------------------------------------------------------------- pages

void TfrmSetup::buildPages()
{
    // The tab order sets the indices that onPageShown's switch maps to show handlers, so pages
    // must be added in the order 0 to 5.
    pgcSetup = widgets::Named(new QTabWidget(this), "pgcSetup");
    auto* top = new QVBoxLayout(this);
    top->addWidget(pgcSetup);

    // Each call appends a tab, so the first page is index 0, the next index 1, and so on in the
    // order of the calls.
    auto newPage = [this](const char* name, const QString& caption) {
        auto* page = new QWidget(pgcSetup);
        page->setObjectName(QString::fromLatin1(name));
        pgcSetup->addTab(page, caption);
        return page;
    };
    // Closes page `n`'s layout with its row "&OK" (runs `onOk`), "&Mégse" where the page has
    // one, "&Súgó"; gives the OK button back.
    auto closePage = [this](QWidget* page, QVBoxLayout* v, int n, void (TfrmSetup::*onOk)(), bool cancel) {
        // n is the number put into the names, not the tab index: n 1 gives btnBezar1, btnMegse1
        // and btnSugo1, and the operation page at index 5 uses 6.
        const auto name = [n](const char* stem) { return QByteArray(QByteArray(stem) + QByteArray::number(n)); };
        QPushButton* ok = MakeButton(page, name("btnBezar").constData(), QStringLiteral("&OK"));
        QPushButton* no = cancel ? MakeButton(page, name("btnMegse").constData(), QStringLiteral("&Mégse")) : nullptr;
        QPushButton* help = MakeButton(page, name("btnSugo").constData(), QStringLiteral("&Súgó"));
        widgets::ConnectHelpButton(help, kHelpTopic);
        v->addStretch(1);
        v->addLayout(no ? ButtonRow({ok, no, help}) : ButtonRow({ok, help}));
        // onOk is a member pointer, so each page passes its own btnBezar handler into the same
        // closing code.
        connect(ok, &QPushButton::clicked, this, [this, onOk] { (this->*onOk)(); });
        if (no)
            connect(no, &QPushButton::clicked, this, [this] { btnMegse1Click(); });
        return ok;
    };

    // Page 0: default codes of the entry forms.
    {
        QWidget* page = newPage("TabSheet1", QStringLiteral("Alapértelmezett értékek"));
        // The limits are 5, 3, 4, 2 and 2 characters; the loss code has no limit, and CheckFields
        // on OK enforces the limits.
        edtPartnerAl = MakeEdit(page, "edtPartnerAl", 5);
        edtFokszamAl = MakeEdit(page, "edtFokszamAl", 3);
        edtMertegysAl = MakeEdit(page, "edtMertegysAl", 4);
        edtCsoportAl = MakeEdit(page, "edtCsoportAl", 2);
        edtAfaAl = MakeEdit(page, "edtAfaAl", 2);
        edtVesztesegAl = MakeEdit(page, "edtVesztesegAl");
        QLayout* form = widgets::FormRows({
            {QStringLiteral("Partner kód alapértelmezett értéke:"), edtPartnerAl},
            {QStringLiteral("Főkönyvi szám alapértelmezett értéke:"), edtFokszamAl},
            {QStringLiteral("Mértékegység kód alapértelmezett értéke:"), edtMertegysAl},
            {QStringLiteral("Anyagcsoport kód alapértelmezett értéke:"), edtCsoportAl},
            {QStringLiteral("ÁFA csoport alapértelmezett értéke:"), edtAfaAl},
            {QStringLiteral("Veszteségi kód alapértelmezett értéke:"), edtVesztesegAl}
        });
        for (QLineEdit* e : {edtPartnerAl, edtFokszamAl, edtMertegysAl, edtCsoportAl, edtAfaAl})
            e->setMaximumWidth(80);
        auto* v = new QVBoxLayout(page);
        v->addLayout(form);
        // The returned OK button ends the entry order, so Tab moves from the last edit to OK.
        QPushButton* ok = closePage(page, v, 1, &TfrmSetup::btnBezar1Click, true);
        widgets::SetEntryOrder({edtPartnerAl, edtFokszamAl, edtMertegysAl, edtCsoportAl, edtAfaAl, edtVesztesegAl, ok});
    }

    // Page 1: printing.
    {
        QWidget* page = newPage("TabSheet2", QStringLiteral("Nyomtatás"));

        auto* grpLogo = widgets::Named(new QGroupBox(QStringLiteral("Logó"), page), "grpLogo");
        edtLogoPath = MakeEdit(grpLogo, "edtLogoPath");
        QPushButton* pick = MakeButton(grpLogo, "SpeedButton1", QStringLiteral("..."));
        pick->setMinimumWidth(0);
        pick->setFixedWidth(28);
        auto* note = new QLabel(QStringLiteral("A logó egy 150x50 pixel méretű képfájl lehet"), grpLogo);
        imgLogoPreview = widgets::Named(new QLabel(grpLogo), "imgLogoPreview");
        // Fixed at the 150x50 size the note names; showLogoPreview scales every picture into this
        // box.
        imgLogoPreview->setFixedSize(150, 50);
        imgLogoPreview->setFrameShape(QFrame::StyledPanel);
        imgLogoPreview->setAlignment(Qt::AlignCenter);
        auto* logoGrid = new QGridLayout(grpLogo);
        logoGrid->addWidget(new QLabel(QStringLiteral("Logófájl:"), grpLogo), 0, 0);
        logoGrid->addWidget(edtLogoPath, 0, 1);
        logoGrid->addWidget(pick, 0, 2);
        logoGrid->addWidget(note, 1, 1, 1, 2);
        // The preview spans both grid rows in column 3, beside the path row and the note.
        logoGrid->addWidget(imgLogoPreview, 0, 3, 2, 1);
        logoGrid->setColumnStretch(1, 1);

        auto* grpFooter = widgets::Named(new QGroupBox(QStringLiteral("Lábléc"), page), "grpLablec");
        chkLablec = MakeCheck(grpFooter, "chkLablec", QStringLiteral("Nyomtasson láblécet az összesítés után"));
        // Each footer text is limited to 20 characters, checked when the page's OK is pressed.
        edtLab11 = MakeEdit(grpFooter, "edtLab11", 20);
        edtLab12 = MakeEdit(grpFooter, "edtLab12", 20);
        edtLab21 = MakeEdit(grpFooter, "edtLab21", 20);
        edtLab22 = MakeEdit(grpFooter, "edtLab22", 20);
        edtLab31 = MakeEdit(grpFooter, "edtLab31", 20);
        edtLab32 = MakeEdit(grpFooter, "edtLab32", 20);
        edtLab41 = MakeEdit(grpFooter, "edtLab41", 20);
        edtLab42 = MakeEdit(grpFooter, "edtLab42", 20);
        auto* footerGrid = new QGridLayout;
        // Laid out like the printed footer: a dotted signature line over the two texts.
        QLineEdit* const columns[4][2] = {
            {edtLab11, edtLab12}, {edtLab21, edtLab22}, {edtLab31, edtLab32}, {edtLab41, edtLab42}};
        for (int c = 0; c < 4; ++c) {
            // A decoration only; it mirrors the dotted line that AddSignatureBand prints above
            // each pair of texts.
            auto* dots = new QLabel(QStringLiteral("........................"), grpFooter);
            dots->setAlignment(Qt::AlignCenter);
            footerGrid->addWidget(dots, 0, c);
            footerGrid->addWidget(columns[c][0], 1, c);
            footerGrid->addWidget(columns[c][1], 2, c);
        }
        for (QLineEdit* e : {edtLab11, edtLab12, edtLab21, edtLab22, edtLab31, edtLab32, edtLab41, edtLab42})
            e->setAlignment(Qt::AlignCenter);
        auto* footerBox = new QVBoxLayout(grpFooter);
        footerBox->addWidget(chkLablec);
        footerBox->addLayout(footerGrid);

        auto* grpWeekly = widgets::Named(new QGroupBox(QStringLiteral("Heti étlap lábléc"), page), "grpHetiLablec");
        // The weekly menu footer allows up to 200 characters.
        edtHetiLab = MakeEdit(grpWeekly, "edtHetiLab", 200);
        auto* weeklyBox = new QVBoxLayout(grpWeekly);
        weeklyBox->addWidget(edtHetiLab);

        auto* v = new QVBoxLayout(page);
        v->addWidget(grpLogo);
        v->addWidget(grpFooter);
        v->addWidget(grpWeekly);
        // The OK button returned here is not needed, because this page sets no entry order.
        closePage(page, v, 2, &TfrmSetup::btnBezar2Click, true);
        connect(pick, &QPushButton::clicked, this, [this] { widgets::Guarded(this, [this] { SpeedButton1Click(); }); });
    }

    // Page 2: computations.
    {
        QWidget* page = newPage("TabSheet3", QStringLiteral("Számítások"));
        // The range 1 to 10000 matches the range that TabSheet3Show clamps a stored value into.
        fleRecept = new widgets::FlEdit(page, QStringLiteral("fleRecept"), 0, 1, 10000);
        fleRecept->SetEmptyIsZero(false);
        // A number out of range stays as typed for OK to refuse, never the last value instead.
        fleRecept->SetRefusal(widgets::FlEdit::Refusal::AtSave);
        // Starts at 100, the same value TabSheet3Show uses when no valid value is stored.
        fleRecept->SetValue(100);
        fleRecept->setMaximumWidth(100);
        auto* note = new QLabel(QStringLiteral("(Figyelem! Az átlagáras számítások pontosságát befolyásolja!)"), page);
        chkKiadAr = MakeCheck(page, "chkKiadAr", QStringLiteral("Anyag kiadási árának kézi megadása"));
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Recepteket hány főre adjuk meg:"), fleRecept);
        form->addRow(QString(), note);
        auto* v = new QVBoxLayout(page);
        v->addLayout(form);
        v->addSpacing(8);
        v->addWidget(chkKiadAr);
        // This page has no Mégse button; the only way to leave it is OK or closing the dialog.
        closePage(page, v, 3, &TfrmSetup::btnBezar3Click, false);
    }

    // Page 3: dialogs.
    {
        QWidget* page = newPage("TabSheet4", QStringLiteral("Dialógusok"));
        chkModify = MakeCheck(page, "chkModify", QStringLiteral("Módosítás után mindig legyen visszajelzés"));
        chkNew = MakeCheck(page, "chkNew", QStringLiteral("Új adat rögzítése után mindig legyen visszajelzés"));
        chkFormat = MakeCheck(page, "chkFormat", QStringLiteral("Biztonsági mentésnél törölje le a floppylemezt"));
        chkTetelMenny =
            MakeCheck(page, "chkTetelMenny", QStringLiteral("Tételmennyiség minimum/maximum figyelmeztető üzenetek"));
        chk3D = MakeCheck(page, "chk3D", QStringLiteral("3D dialógusablakok (legalább 16 bites színmélység kell)"));
        auto* v = new QVBoxLayout(page);
        for (QCheckBox* c : {chkModify, chkNew, chkFormat, chkTetelMenny, chk3D})
            v->addWidget(c);
        closePage(page, v, 4, &TfrmSetup::btnBezar4Click, true);
    }

    // Page 4: users and passwords.
    {
        QWidget* page = newPage("TabSheet5", QStringLiteral("Jelszavak"));
        buildUsersPage(page);
    }

    // Page 5: operation.
    {
        QWidget* page = newPage("TabSheet6", QStringLiteral("Működés"));
        edtJegyzPath = MakeEdit(page, "edtJegyzPath");
        QPushButton* pick = MakeButton(page, "SpeedButton2", QStringLiteral("..."));
        pick->setFixedWidth(28);
        auto* jegyz = new QHBoxLayout;
        jegyz->addWidget(edtJegyzPath, 1);
        jegyz->addWidget(pick);
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Automatikusan betöltött jegyzőkönyv:"), jegyz);

        auto* grpNet = widgets::Named(new QGroupBox(QStringLiteral("Hálózati beállítások"), page), "grpHalozat");
        edtMailaddr = MakeEdit(grpNet, "edtMailaddr");
        // Limited to the length the engine configuration accepts for writing.
        edtNetdir = MakeEdit(grpNet, "edtNetdir", db::EngineConfig::kMaxWriteLength);
        chkDisaLock =
            MakeCheck(grpNet, "chkDisaLock", QStringLiteral("Hálózati zárolás tiltása (kizárólag probléma esetén!)"));
        // Disabled, so the user cannot change it, but its loaded state is still written back by
        // OK.
        chkDisaLock->setEnabled(false);
        auto* netForm = new QFormLayout(grpNet);
        netForm->addRow(QStringLiteral("Hibajelentések e-mail címei:"), edtMailaddr);
        netForm->addRow(QStringLiteral("BDE hálózati osztott könyvtár:"), edtNetdir);
        netForm->addRow(chkDisaLock);

        chkAutoLeltar = MakeCheck(page, "chkAutoLeltar", QStringLiteral("Kiadási bizonylatnál automatikus leltár"));
        chkShowAFA = MakeCheck(page, "chkShowAFA", QStringLiteral("ÁFA érték mutatása leltárnál"));
        chkVerChk = MakeCheck(page, "chkVerChk", QStringLiteral("Indulásnál ellenőrizze a frissítéseket"));
        auto* v = new QVBoxLayout(page);
        v->addLayout(form);
        v->addWidget(grpNet);
        for (QCheckBox* c : {chkAutoLeltar, chkShowAFA, chkVerChk})
            v->addWidget(c);
        // Like the computations page, this one has no Mégse button.
        closePage(page, v, 6, &TfrmSetup::btnBezar6Click, false);
        connect(pick, &QPushButton::clicked, this, [this] { widgets::Guarded(this, [this] { SpeedButton2Click(); }); });
    }

    // Switching tabs refills the newly shown page from the stored settings, so unsaved changes on
    // a page are replaced when returning to it.
    connect(pgcSetup, &QTabWidget::currentChanged, this, [this](int index) { onPageShown(index); });
    resize(620, 500);
}

void TfrmSetup::onPageShown(int index)
{
    // Index 4 is the passwords page and index 5 the operation page; any other index does nothing.
    widgets::Guarded(this, [&] {
        switch (index) {
        case 0: TabSheet1Show(); break;
        case 1: TabSheet2Show(); break;
        case 2: TabSheet3Show(); break;
        case 3: TabSheet4Show(); break;
        case 4: TabSheet5Show(); break;
        case 5: TabSheet6Show(); break;
        default: break;
        }
    });
}

int TfrmSetup::ShowPage(int page)
{
    {
        // The page's show handler runs once, below, also when the page does not change.
        const QSignalBlocker block(pgcSetup);
        pgcSetup->setCurrentIndex(page);
    }
    // Reads the index back from the widget, so the handler always matches the page actually shown.
    onPageShown(pgcSetup->currentIndex());
    return widgets::ExecModal(this);
}

void TfrmSetup::TabSheet1Show()
{
    Fill({{edtPartnerAl, GetDefaultPartner()}, {edtFokszamAl, GetDefaultFokszam()},
          {edtMertegysAl, GetDefaultMertegys()}, {edtCsoportAl, GetDefaultCsoport()}, {edtAfaAl, GetDefaultAfa()},
          {edtVesztesegAl, GetDefaultVeszteseg()}});
    // Focus goes to the first edit, which also begins the page's entry order.
    edtPartnerAl->setFocus();
}

void TfrmSetup::btnBezar1Click()
{
    widgets::Guarded(this, [this] {
        // A refused field keeps the dialog open and writes nothing from this page.
        if (!widgets::CheckFields(this))
            return;
        save(sDefault, {{"DefaultPartner", edtPartnerAl}, {"DefaultFokszam", edtFokszamAl},
                        {"DefaultMertegys", edtMertegysAl}, {"DefaultCsoport", edtCsoportAl},
                        {"DefaultAfa", edtAfaAl}, {"DefaultVeszteseg", edtVesztesegAl}});
        // Each OK writes the file at once instead of waiting for the end of the run.
        flush();
        accept();
    });
}

void TfrmSetup::TabSheet2Show()
{
    Fill({{edtLab11, GetFooter11()}, {edtLab12, GetFooter12()}, {edtLab21, GetFooter21()}, {edtLab22, GetFooter22()},
          {edtLab31, GetFooter31()}, {edtLab32, GetFooter32()}, {edtLab41, GetFooter41()}, {edtLab42, GetFooter42()},
          {chkLablec, GetEnableFooter()}, {edtHetiLab, GetFooterWeekly()}, {edtLogoPath, GetLogoPath()}});
    // The preview is drawn from the path just loaded, even before the user picks another file.
    showLogoPreview(edtLogoPath->text());
}

void TfrmSetup::showLogoPreview(const QString& fileName)
{
    QPixmap picture;
    // An empty path, a missing file or an unreadable image all leave the pixmap null, which clears
    // the preview.
    if (!fileName.isEmpty() && QFile::exists(fileName))
        picture.load(fileName);
    if (picture.isNull())
        imgLogoPreview->clear();
    else
        imgLogoPreview->setPixmap(
            picture.scaled(imgLogoPreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmSetup::SpeedButton1Click()
{
    const QString name = widgets::AskFileName(
        this, {.caption = QStringLiteral("Logófájl"),
               .directory = QDir::rootPath(),
               .fileName = edtLogoPath->text(),
               .filter = QStringLiteral("Képfájlok|*.bmp;*.png;*.jpg;*.jpeg;*.gif|Minden fájl|*.*")});
    if (name.isEmpty())
        return;  // cancelled: the previous choice stays
    // The edit shows native separators, while the preview loads the name exactly as the dialog
    // returned it.
    edtLogoPath->setText(QDir::toNativeSeparators(name));
    showLogoPreview(name);
}

void TfrmSetup::btnBezar2Click()
{
    widgets::Guarded(this, [this] {
        if (!widgets::CheckFields(this))
            return;
        // EnableFooter is stored as a boolean from the check box; all the other keys are stored as
        // edit texts.
        save(sPrint, {{"Footer11", edtLab11}, {"Footer12", edtLab12}, {"Footer21", edtLab21}, {"Footer22", edtLab22},
                      {"Footer31", edtLab31}, {"Footer32", edtLab32}, {"Footer41", edtLab41}, {"Footer42", edtLab42},
                      {"EnableFooter", chkLablec}, {"FooterWeekly", edtHetiLab}, {"LogoPath", edtLogoPath}});
        flush();
        accept();
    });
}

void TfrmSetup::TabSheet3Show()
{
    // Without a settings file the default of 100 is used. A stored value below 1, or NaN, gives
    // 100, and 20000 is shown as 10000.
    const double stored = m_ctx.IniFile ? m_ctx.IniFile->ReadFloat(sSzamitas, QStringLiteral("ReceptFo"), 100.0) : 100.0;
    // The edit holds whole persons within its range; GetReceptFo's rule for the rest.
    if (!(stored >= 1.0))
        fleRecept->SetValue(100);
    else
        fleRecept->SetValue(std::min(RoundHalfEven(stored, 0), 10000.0));
    chkKiadAr->setChecked(GetKiadAr());
}

void TfrmSetup::btnBezar3Click()
{
    widgets::Guarded(this, [this] {
        // An empty result means the edit refused its text; the refusal text says why, and nothing
        // is written.
        const std::optional<double> persons = fleRecept->Checked();
        if (!persons) {
            message(QStringLiteral("Hiba"), 2, fleRecept->RefusalText());
            fleRecept->setFocus();
            return;
        }
        // The value is written as a float, in the same section and under the same key that
        // TabSheet3Show reads.
        m_ctx.IniFile->WriteFloat(sSzamitas, QStringLiteral("ReceptFo"), *persons);
        m_ctx.IniFile->WriteBool(sSzamitas, QStringLiteral("KiadAr"), chkKiadAr->isChecked());
        flush();
        accept();
    });
}

void TfrmSetup::TabSheet4Show()
{
    Fill({{chkModify, GetDisplayModify()}, {chkNew, GetDisplayNew()}, {chkFormat, GetFormatFloppy()},
          {chkTetelMenny, GetDisplayTetelWarning()}, {chk3D, GetDisplay3D()}});
}

void TfrmSetup::btnBezar4Click()
{
    widgets::Guarded(this, [this] {
        // No CheckFields call here: this page has only check boxes, which cannot be refused.
        save(sDialog, {{"DisplayModify", chkModify}, {"DisplayNew", chkNew}, {"FormatFloppy", chkFormat},
                       {"DisplayTetelWarning", chkTetelMenny}, {"Display3D", chk3D}});
        flush();
        if (frmDialog)
            frmDialog->SymbolOffset = chk3D->isChecked() ? 10 : 0;
        accept();
    });
}

void TfrmSetup::TabSheet6Show()
{
    // The network directory comes from the engine configuration, not from the settings file like
    // the rest of the page.
    Fill({{edtJegyzPath, GetJegyzPath()}, {edtMailaddr, GetMailaddr()}, {chkDisaLock, GetDisaLock()},
          {chkAutoLeltar, GetAutoLeltar()}, {chkShowAFA, GetShowAFA()}, {chkVerChk, GetVerChk()},
          {edtNetdir, GetBdeConfig(kNetDir)}});
}

void TfrmSetup::SpeedButton2Click()
{
    // The file dialog starts in the szovegek folder under the program path and preselects the
    // current path.
    const QString name = widgets::AskFileName(this, {.directory = m_ctx.ProgramPath + QStringLiteral("/szovegek"),
                                                     .fileName = edtJegyzPath->text(),
                                                     .filter = QStringLiteral("szövegfájl|*.txt|Minden fájl|*.*"),
                                                     .defaultSuffix = QStringLiteral("txt")});
    if (!name.isEmpty())
        edtJegyzPath->setText(QDir::toNativeSeparators(name));
}

void TfrmSetup::btnBezar6Click()
{
    widgets::Guarded(this, [this] {
        if (!widgets::CheckFields(this))
            return;
        save(sMukodes, {{"JegyzPath", edtJegyzPath}, {"Mailaddr", edtMailaddr}, {"DisaLock", chkDisaLock},
                        {"AutoLeltar", chkAutoLeltar}, {"ShowAFA", chkShowAFA}, {"VerChk", chkVerChk}});
        flush();
        // The engine configuration is written only when the text differs from the stored value,
        // and only then is the restart notice shown.
        if (edtNetdir->text() != GetBdeConfig(kNetDir)) {
            SetBdeConfig(kNetDir, edtNetdir->text());
            message(QStringLiteral("Információ"), 3,
                    QStringLiteral("Az adatbázis paraméterek változásai csak a következő programindításkor lépnek érvénybe!"));
        }
        accept();
    });
}

void TfrmSetup::btnMegse1Click()
{
    // Closes with the rejected result; the page's edits are simply dropped and the settings file
    // is left unchanged.
    reject();
}

void TfrmSetup::message(const QString& caption, int kind, const QString& text) const
{
    // With no message dialog the message is silently dropped; btnBezar3Click still moves focus to
    // the refused edit.
    if (frmDialog)
        frmDialog->ShowMessage(caption, kind, text, QStringLiteral("OK"));
}

// Check boxes are written as booleans and every other widget as its QLineEdit text, each under its
// key in the given section.
void TfrmSetup::save(const QString& section, std::initializer_list<std::pair<const char*, QWidget*>> settings)
{
    for (const auto& [key, widget] : settings) {
        if (const auto* check = qobject_cast<QCheckBox*>(widget))
            m_ctx.IniFile->WriteBool(section, QLatin1String(key), check->isChecked());
        else
            m_ctx.IniFile->WriteString(section, QLatin1String(key), qobject_cast<QLineEdit*>(widget)->text());
    }
}

void TfrmSetup::flush()
{
    m_ctx.FlushIniFile();
}

// ---------------------------------------------------------------- start-up

void TfrmSetup::SelectRaktar()
{
    // MaxRaktar is the row count of the store-room table, which is also the count passed to the
    // chooser.
    m_ctx.MaxRaktar = int(Db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"raktarak.db\"")).toLongLong());
    // With zero or one store room no chooser opens, n stays 1 and AktivRaktarNev keeps its
    // previous value.
    int n = 1;
    if (m_ctx.MaxRaktar >= 2) {
        TfrmRaktarKiv chooser(Db(), this);
        // The result is the chosen RaktarKod, or the first store room's key when the chooser was
        // closed without OK.
        n = chooser.GetRaktar(m_ctx.MaxRaktar, m_ctx.AktivRaktarNev);
    }
    m_ctx.DbPath = GetAliasPath(m_ctx.BDEalias);
    m_ctx.AktivRaktar = n;
    // The same number becomes the database's default store room, so later queries follow the
    // active one.
    Db().setDefaultStoreRoom(n);
}

void TfrmSetup::RefreshMunkaEv()
{
    shell::RefreshMunkaEv(m_ctx, this);
}

void RefreshMunkaEv(WorkContext& ctx, QWidget* owner)
{
    if (!TFormMain::GetMunkaEv) {
        // A build without the stock screens (the shell's own tests): the clock's
        // year is the work year and no month is closed.
        ctx.MunkaEv = QString::number(QDate::currentDate().year()).rightJustified(4, u'0');
        ctx.LezartHo.clear();
        ctx.LezartHoDat = QDate();
        return;
    }
    // The callback supplies the work year and both closed-month values together, and all three are
    // copied into the context.
    const TFormMain::MunkaEvState state = TFormMain::GetMunkaEv(owner, ctx);
    ctx.MunkaEv = state.munkaEv;
    ctx.LezartHo = state.lezartHo;
    ctx.LezartHoDat = state.lezartHoDat;
}

}  // namespace gabrolix::shell
