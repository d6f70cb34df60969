/*
 * Imports master data and the opening stock of the active store room from a folder of DOS database
 * files into the current database, in the order of the list items. btnStartClick walks the
 * selected items and casts each row index to an ImportStep, so the list order must match that
 * enum. run builds an ImportContext through context() with callbacks that update the label and
 * progress bar and let events run. It then dispatches one import, turns any exception into an
 * error message, and shows the step's warnings only after it returns. The first step that fails or
 * is cancelled stops the loop, and the final message depends on how many steps completed.
 */
#include "admin/forms/Convert.h"

#include "admin/Error.h"
#include "db/DbError.h"
#include "shell/Datum.h"
#include "shell/Dialog.h"
#include "shell/core/WorkContext.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace gabrolix::adminforms {

namespace {

const QString kHelp = QStringLiteral("Convert.htm");

using widgets::LetEventsRun;

// The folder last chosen or typed, while it exists; else the user's home.
QString StartFolder(const QString& typed)
{
    // Separators are normalised and spaces trimmed before the existence test, so " C:\x " is
    // checked as "C:/x".
    const QFileInfo dir(QDir::fromNativeSeparators(typed.trimmed()));
    // A blank field or a path that is not an existing folder falls back to the home folder, so the
    // file dialog never opens on a missing folder.
    return !typed.trimmed().isEmpty() && dir.isDir() ? dir.absoluteFilePath() : QDir::homePath();
}

}  // namespace

TfrmConvert::TfrmConvert(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmConvert"));
    setWindowTitle(QStringLiteral("Adatbázis konverter"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setMinimumSize(300, 257);

    Label1 = widgets::Named(new QLabel(this), "Label1");
    lblTablename = widgets::Named(new QLabel(this), "lblTablename");
    lblTablename->setAlignment(Qt::AlignCenter);
    Label2 = widgets::Named(new QLabel(QStringLiteral("Kovra classic elérési útja:"), this), "Label2");
    // The user's own folder: the files come from wherever they were copied to.
    Edit1 = widgets::Named(new QLineEdit(QDir::toNativeSeparators(QDir::homePath()), this), "Edit1");
    SpeedButton1 = widgets::Button(this, "SpeedButton1", QStringLiteral("..."));
    SpeedButton1->setFixedWidth(28);
    ListBox1 = widgets::Named(new QListWidget(this), "ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    // The rows are cast to ImportStep by index in btnStartClick, so reordering them changes which
    // import each row runs.
    ListBox1->addItems({QStringLiteral("Anyag törzs"), QStringLiteral("Recept törzs"), QStringLiteral("Partner törzs"),
                        QStringLiteral("Főkönyvi számok"), QStringLiteral("Raktár nyitókészlet")});
    // Every step is selected by default, so Start runs all five unless the user deselects some.
    ListBox1->selectAll();
    ProgressBar1 = widgets::Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    btnStart = widgets::Button(this, "btnStart", QStringLiteral("Indítás!"));
    btnStart->setDefault(true);
    BitBtn2 = widgets::Button(this, "BitBtn2", QStringLiteral("Súgó"));
    BitBtn3 = widgets::Button(this, "BitBtn3", QStringLiteral("Mégse"));

    auto* path = new QHBoxLayout;
    path->addWidget(Edit1, 1);
    path->addWidget(SpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lblTablename);
    layout->addWidget(Label2);
    layout->addLayout(path);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(widgets::ButtonRow({btnStart, BitBtn2}, {BitBtn3}));

    // Both handlers go through GuardedSlot rather than being connected directly.
    connect(SpeedButton1, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmConvert::SpeedButton1Click));
    connect(btnStart, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmConvert::btnStartClick));
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    widgets::ConnectHelpButton(BitBtn2, kHelp);
    widgets::ApplyFormConventions(this);

    // This is shown while the constructor runs, before the dialog itself appears.
    widgets::Information(QStringLiteral("Importálásnál a Kovra Classic programból veszi át, és írja felül az adatokat, "
                                        "ezért kérem midenképpen készítsen mentést konverzió előtt!"));
}

void TfrmConvert::SpeedButton1Click()
{
    const QString file = widgets::AskFileName(this, {.caption = QStringLiteral("Adatbázis kiválasztás"),
                                                     .directory = StartFolder(Edit1->text()),
                                                     .filter = QStringLiteral("DOS kovra adatbázis|kov*.dbf;KOV*.DBF")});
    // The text field takes the folder of the chosen file, because the imports read several files
    // from that folder.
    if (!file.isEmpty() && QFileInfo::exists(file))
        Edit1->setText(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
}

admin::ImportContext TfrmConvert::context()
{
    // m_ctx.Db() opens or returns the connection the import writes to.
    admin::ImportContext c{m_ctx.Db()};
    c.storeRoom = m_ctx.AktivRaktar;
    // The folder is taken from the text field at the time of the call, so edits made after the
    // last browse are used.
    c.dir = QDir::fromNativeSeparators(Edit1->text().trimmed());
    c.munkaEv = m_ctx.WorkYear();
    c.loginUser = m_ctx.LoginUser;
    c.cegNev = m_ctx.CegNev;
    c.cegIrsz = m_ctx.CegIrsz;
    c.cegVaros = m_ctx.CegVaros;
    c.cegCim = m_ctx.CegCim;
    c.onTable = [this](const QString& target) {
        lblTablename->setText(target);
        // Letting events run inside the callbacks keeps the label and bar repainting during a long
        // import.
        LetEventsRun();
    };
    c.onProgress = [this](int percent) {
        ProgressBar1->setValue(percent);
        LetEventsRun();
    };
    c.onStep = LetEventsRun;
    return c;
}

TfrmConvert::Outcome TfrmConvert::run(admin::ImportStep step)
{
    using admin::ImportStep;
    admin::ImportContext c = context();
    admin::ImportResult result;
    try {
        // The message exists only while the try block runs. It is created on demand by
        // beforeRecalc and destroyed when the step returns or throws.
        std::optional<shell::ProgressMessage> recalc;
        c.beforeRecalc = [&] {
            recalc.emplace(QStringLiteral("Kérem várjon, tápanyagszámítás folyamatban...\rEz nagyon hosszú időt is "
                                          "igénybevehet!"));
        };
        switch (step) {
        case ImportStep::Anyag: result = admin::ImportAnyag(c); break;
        case ImportStep::Recept: result = admin::ImportRecept(c); break;
        case ImportStep::Partner: result = admin::ImportPartner(c); break;
        case ImportStep::Fokszam: result = admin::ImportFokszam(c); break;
        case ImportStep::NyitoKeszlet: {
            // The files first, then the date: a cancelled date leaves the ledger as it is.
            admin::CheckImportFiles(step, c.dir);
            shell::TfrmDatum prompt(this);
            prompt.Label1->setText(QStringLiteral("Nyitótétel dátuma:"));
            const QDate datum = prompt.GetDatum();
            // A cancelled date returns before any import, so the step changes nothing.
            if (datum == shell::kNoDate)
                return Outcome::Cancelled;
            result = admin::ImportNyitoKeszlet(c, datum);
            break;
        }
        }
    } catch (const std::exception& e) {
        // admin::Error carries its own message text, while any other std::exception falls back to
        // what().
        const auto* known = dynamic_cast<const admin::Error*>(&e);
        widgets::ErrorMessage((known ? known->message() : QString::fromStdString(e.what()))
                              + QStringLiteral("\r\rAz importálás leállt; ennek a lépésnek a táblái nem változtak."));
        // Failed stops btnStartClick without a further message, because the error was already
        // shown here.
        return Outcome::Failed;
    }
    // Shown once the step is committed, so that no other workstation waits on a message.
    if (!result.duplicates.isEmpty())
        widgets::Warning(result.duplicates.join(u'\r') + QStringLiteral("\rA duplázást kihagytam. Folytathatja."));
    if (result.unknownUnits)
        widgets::Information(QStringLiteral("Ismeretlen mértékegység kód van az anyagtörzsben. ISM! jelöléssel lett "
                                            "ellátva. Kérem ezeket módosítsa a megfelelőre! Ez nem hiba."));
    if (!result.notPositive.isEmpty())
        widgets::Information(QStringLiteral("A következő anyagok készlete a munkaévben nem pozitív, ezért nem kaptak "
                                            "nyitótételt:\r")
                             + result.notPositive.join(u'\r'));
    return Outcome::Done;
}

void TfrmConvert::btnStartClick()
{
    // Start and Cancel are disabled so the run cannot be started twice or the dialog rejected
    // mid-import.
    btnStart->setEnabled(false);
    BitBtn3->setEnabled(false);
    Label1->setText(QStringLiteral("Kérem várjon! Konverzió folyamatban..."));
    Outcome outcome = Outcome::Done;
    int done = 0;
    // The loop stops at the first outcome other than Done, so later steps never run after a
    // failure or cancel.
    for (int i = 0; i < ListBox1->count() && outcome == Outcome::Done; ++i)
        if (ListBox1->item(i)->isSelected() && (outcome = run(admin::ImportStep(i))) == Outcome::Done)
            ++done;
    Label1->clear();
    lblTablename->clear();
    btnStart->setEnabled(true);
    BitBtn3->setEnabled(true);
    // After a failure the dialog stays open with the buttons enabled again, so the user can retry.
    if (outcome == Outcome::Failed)
        return;
    if (outcome == Outcome::Cancelled) {
        // Only the opening stock asks: its ledger was left as it was.
        widgets::Information(done == 0 ? QStringLiteral("A konverziót megszakította, semmi nem lett importálva.")
                                       : QStringLiteral("A konverziót a nyitókészlet előtt megszakította: a raktár "
                                                        "tételei nem változtak, az előtte kiválasztott törzsadatok "
                                                        "importálása megtörtént."));
        return;
    }
    // This is also reached when no row was selected, since outcome then stays Done and no step
    // runs.
    widgets::Information(QStringLiteral("A konverzió befejeződött. Ha kapott hibaüzenetet közben akkor töltse vissza a "
                                        "legutóbbi mentést, mert nem sikerült a konverzió!"));
    accept();
}

}  // namespace gabrolix::adminforms
