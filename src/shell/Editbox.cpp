/*
 * Provides a plain-text editor dialog for protocol texts. It opens with the context's preset file
 * when one exists, reads files as UTF-8 or Windows-1250, and saves them as Windows-1250 with CRLF
 * line ends through a save file. Modified is set by the first edit after a load and cleared by a
 * load or a save; it drives the caption's asterisk and the save question on closing. Printing goes
 * through the static PrintProtocol hook, which must be set before the dialog is built for its
 * button to be enabled.
 */
#include "shell/Editbox.h"

#include "base/CodePage.h"
#include "db/DbError.h"
#include "shell/Dialog.h"
#include "shell/core/WorkContext.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace gabrolix::shell {

// Shared by all instances; while it is empty the print button stays disabled and a print click
// does nothing.
std::function<void(QWidget*, const WorkContext&, const QStringList&)> TfrmEditbox::PrintProtocol;

namespace {
const QString kCaption = QStringLiteral("Szövegszerkesztő");
const QString kFilter = QStringLiteral("szövegfájl|*.txt|Minden fájl|*.*");
}  // namespace

TfrmEditbox::TfrmEditbox(const WorkContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_textFolder(ctx.ProgramPath + QStringLiteral("/szovegek"))
{
    setObjectName(QStringLiteral("frmEditbox"));
    setMinimumSize(640, 457);
    resize(800, 600);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const QString& text) {
        b = widgets::Button(this, name, text);
        bar->addWidget(b);
    };
    button(BitBtn3, "BitBtn3", QStringLiteral("M&egnyit"));
    button(BitBtn2, "BitBtn2", QStringLiteral("&Ment"));
    button(btnNyomtat, "btnNyomtat", QStringLiteral("&Nyomtat"));
    button(btnSugo, "btnSugo", QStringLiteral("&Súgó"));
    bar->addStretch();
    button(BitBtn1, "BitBtn1", QStringLiteral("&Bezár"));
    layout->addLayout(bar);
    memJegyzokonyv = widgets::Named(new QPlainTextEdit(this), "memJegyzokonyv");
    memJegyzokonyv->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memJegyzokonyv->setLineWrapMode(QPlainTextEdit::NoWrap);
    memJegyzokonyv->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memJegyzokonyv->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memJegyzokonyv);

    connect(BitBtn3, &QPushButton::clicked, this, [this] { widgets::Guarded(this, [this] { SpeedButton1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { widgets::Guarded(this, [this] { SpeedButton2Click(); }); });
    connect(btnNyomtat, &QPushButton::clicked, this, [this] { widgets::Guarded(this, [this] { SpeedButton3Click(); }); });
    // Bezár goes through the overridden reject, so it asks about unsaved changes the same way Esc
    // does.
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmEditbox::reject);
    widgets::ConnectHelpButton(btnSugo, QStringLiteral("EditBox.htm"));
    connect(memJegyzokonyv, &QPlainTextEdit::textChanged, this, [this] { memJegyzokonyvChange(); });
    btnNyomtat->setEnabled(bool(PrintProtocol));
    widgets::ApplyFormConventions(this);

    setWindowTitle(kCaption);
    const QString preset = ctx.GetJegyzPath();
    if (!preset.isEmpty() && QFileInfo::exists(preset))
        LoadFile(preset);
    // Set here too, because LoadFile runs only when the preset file exists.
    Modified = false;
}

void TfrmEditbox::setCaption()
{
    QString caption = kCaption;
    if (!m_fileName.isEmpty())
        caption += QStringLiteral(" <") + QFileInfo(m_fileName).fileName() + u'>';
    if (Modified)
        caption += QStringLiteral(" *");
    setWindowTitle(caption);
}

bool TfrmEditbox::LoadFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString text = DecodeUtf8OrCp1250(f.readAll());  // ANSI texts, and UTF-8 ones of other tools
    // A byte-order mark would otherwise stay as an invisible first character of the text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Keeps the textChanged signal raised by setPlainText from marking the freshly loaded text as
    // modified.
    m_loading = true;
    memJegyzokonyv->setPlainText(text);
    m_loading = false;
    m_fileName = fileName;
    Modified = false;
    setCaption();
    return true;
}

void TfrmEditbox::memJegyzokonyvChange()
{
    // Acts only on the first change after a load or save; later edits leave the caption as it is.
    if (m_loading || Modified)
        return;
    Modified = true;
    setCaption();
}

void TfrmEditbox::SpeedButton1Click()
{
    const QString name = widgets::AskFileName(this, {.directory = m_textFolder, .filter = kFilter,
                                                     .defaultSuffix = QStringLiteral("txt")});
    // An empty name means the choice was cancelled, and nothing is loaded then.
    if (!name.isEmpty() && QFileInfo::exists(name))
        LoadFile(name);
}

// Returns true only when the file was written. It returns false for refused characters or a
// cancelled file choice and throws DbError when writing fails, so reject can tell whether closing
// may go on.
bool TfrmEditbox::SpeedButton2Click()
{
    widgets::FileRequest r;
    r.save = true;
    r.directory = m_textFolder;
    r.fileName = m_fileName;
    r.filter = kFilter;
    r.defaultSuffix = QStringLiteral("txt");
    // The protocol texts are ANSI (Windows-1250) files that other programs open: a letter
    // that code page cannot hold is refused before anything is asked or written.
    QString text = memJegyzokonyv->toPlainText();
    if (const QString bad = UnstorableChars(text); !bad.isEmpty()) {
        widgets::Warning(QStringLiteral("A szövegben olyan jel van, amelyet az ANSI (Windows-1250) szövegfájl nem tud "
                                        "tárolni: ")
                         + bad + QStringLiteral("\rKérem cserélje le ezeket!"));
        memJegyzokonyv->setFocus();
        return false;
    }
    const QString name = widgets::AskFileName(this, r);
    if (name.isEmpty())
        return false;
    // The saved file always ends with a line break; for example, "a\nb" is written as
    // "a\r\nb\r\n".
    if (!text.endsWith(u'\n'))
        text += u'\n';
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any previous file intact.
    QSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(ToCp1250(text)) < 0 || !f.commit())
        throw db::DbError(QStringLiteral("A(z) „%1” fájl nem írható: %2").arg(name, f.errorString()));
    m_fileName = name;  // the caption names the file just saved
    Modified = false;
    setCaption();
    return true;
}

void TfrmEditbox::SpeedButton3Click()
{
    // Lines are split on '\n', so a text ending in a newline yields an empty last line.
    if (PrintProtocol)
        PrintProtocol(this, m_ctx, memJegyzokonyv->toPlainText().split(u'\n'));
}

void TfrmEditbox::reject()
{
    // Without frmDialog there is no box to ask, and the dialog closes with its unsaved changes.
    if (Modified && frmDialog) {
        // Answer codes follow TfrmDialog's captions: Igen 6, Nem 7, and Mégse 2, the same code the
        // box's window close button returns.
        const int answer = frmDialog->ShowMessage(QStringLiteral("Megerősítés"), 1,
                                                  QStringLiteral("A szöveg megváltozott. Menti a változásokat?"),
                                                  QStringLiteral("Igen"), QStringLiteral("Nem"), QStringLiteral("Mégse"));
        if (answer == 6) {
            bool saved = false;
            // When the save is refused, cancelled or fails, saved stays false and the dialog
            // remains open.
            widgets::Guarded(this, [&] { saved = SpeedButton2Click(); });
            if (!saved)
                return;
        } else if (answer != 7) {
            return;  // "Mégse" or the window closed: stay
        }
    }
    QDialog::reject();
}

}  // namespace gabrolix::shell
