/*
 * Maintains the allergen code table: a browse over Allergen.DB keyed by the two-digit AzonAl, an
 * edit dialog for the code, the name and a picture file name, and a printed list that shows each
 * row's picture. The dialog's picture field is filled by the file button or by loadExtra, and it
 * is written back by fillExtra. ReadPicture turns a file name into an image for both the dialog's
 * preview label and the report's per-row hook. Both resolve names against PicturesDir of the
 * program path, so only the bare file name is ever stored.
 */
#include "master/forms/Allergen.h"
#include "widgets/Controls.h"

#include "db/DataSet.h"
#include "shell/core/WorkContext.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"
#include "widgets/FieldEdit.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

namespace gabrolix::master {

namespace {

// Starts from the shared key-and-name definition and adds the picture column after it. The usage
// list pairs each table with the field that refers to an allergen code.
BrowseDef AllergenDef()
{
    // A material that contains or may contain the allergen keeps it.
    BrowseDef def = KeyNameBrowseDef({.objectName = QStringLiteral("frmTallozasAllergen"),
        .caption = QStringLiteral("Allergén anyagok karbantartása"), .table = QStringLiteral("Allergen.DB"),
        .keyField = QStringLiteral("AzonAl"), .keyTitle = QStringLiteral("Azonosító"), .keyWidth = 80, .keyDigits = 2,
        .nameField = QStringLiteral("Allergen"), .nameWidth = 360,
        .usage = {{QStringLiteral("AllergenAny.db"), QStringLiteral("AzonAl")},
                  {QStringLiteral("AllergenAnyT.db"), QStringLiteral("AzonAl")}},
        .csvFile = QStringLiteral("Allergen.csv"), .helpTopic = QStringLiteral("tallozasAllergen.htm")});
    // Shows the stored file name as text; only the printed list shows the picture itself.
    def.columns.push_back({.field = QStringLiteral("Jeloles"), .title = QStringLiteral("Kép fájlnév")});
    def.searchHint = QStringLiteral("Kereséshez üsee le az ENTER-t");
    return def;
}

// A picture of the folder, or a null image when the name is empty or names no readable file.
QImage ReadPicture(const QString& picturesDir, const QString& name)
{
    // An empty name returns at once, so no path is built from the folder alone.
    if (name.isEmpty())
        return {};
    const QString file = QDir(picturesDir).filePath(name);
    // A missing path or a directory yields a null image rather than a read error.
    if (!QFileInfo(file).isFile())
        return {};
    // A file that exists but cannot be decoded also comes back as a null image, and callers treat
    // that the same as a missing file.
    return QImageReader(file).read();
}

}  // namespace

// ---------------------------------------------------------------- browse

TfrmTallozasAllergen::TfrmTallozasAllergen(shell::WorkContext& ctx, QWidget* parent)
    : CodeTableOf(ctx, AllergenDef(), parent) {}

std::unique_ptr<report::Report> TfrmTallozasAllergen::makeReport()
{
    // The folder is resolved once, when the report is built, and the report's row hook keeps its
    // own copy of it.
    return std::make_unique<TqrpAllergen>(PicturesDir(ctx().ProgramPath));
}

// ---------------------------------------------------------------- edit dialog

TfrmUjAllergen::TfrmUjAllergen(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent)
    : KeyNameEdit(ctx, torzs, parent,
                  {.objectName = QStringLiteral("frmUjAllergen"), .helpTopic = QStringLiteral("ujAllergen.htm"),
                   .keyEdit = QStringLiteral("edtAllergen"), .keyLabel = QStringLiteral("Azonosító:"),
                   .keyField = QStringLiteral("AzonAl"), .keyMaxLength = 2, .nameField = QStringLiteral("Allergen"),
                   .digits = 2})
{
    edtAllergen = keyEdit;
    // The length limit on the picture name comes from kPictureNameLength.
    edtJelzes = widgets::FieldEdit(this, QStringLiteral("edtJelzes"), kPictureNameLength);
    bbtOpenPicture = new QPushButton(this);
    bbtOpenPicture->setObjectName(QStringLiteral("bbtOpenPicture"));
    bbtOpenPicture->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    bbtOpenPicture->setToolTip(QStringLiteral("Kép kiválasztása"));
    // Without this, the button could become the dialog's default when it has focus, and Enter
    // would open the file chooser instead of confirming.
    bbtOpenPicture->setAutoDefault(false);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(edtJelzes, 1);
    pictureRow->addWidget(bbtOpenPicture);
    form()->addRow(QStringLiteral("Kép fájlnév:"), pictureRow);

    imgJelzes = new QLabel(this);
    imgJelzes->setObjectName(QStringLiteral("imgJelzes"));
    imgJelzes->setFrameShape(QFrame::Box);
    imgJelzes->setAlignment(Qt::AlignCenter);
    // The label is the 32 pixel picture plus its frame on each side. For example, a frame width of
    // 1 gives a 34x34 box, so a correct bitmap fills it exactly.
    imgJelzes->setFixedSize(32 + 2 * imgJelzes->frameWidth(), 32 + 2 * imgJelzes->frameWidth());
    form()->addRow(QStringLiteral("Étlap jelzés:"), imgJelzes);

    auto* note = new QLabel(QStringLiteral("A kép formátuma 32x32 pixel .BMP, helye a telepítési könyvtár Pictures "
                                           "könyvtára. Nem lehet 15 karakternél hosszabb a neve kiterjesztéssel együtt."),
                            this);
    note->setObjectName(QStringLiteral("lblMegjegyzes"));
    note->setWordWrap(true);
    note->setMaximumWidth(380);
    form()->addRow(note);

    connect(bbtOpenPicture, &QPushButton::clicked, this,
            [this] { widgets::Guarded(this, [this] { bbtOpenPictureClick(); }); });
    // The file button and the preview are left out of the typing order, so keyboard entry moves
    // straight from the name to the picture name.
    setEntryOrder({edtAllergen, edtMegnev, edtJelzes});
}

void TfrmUjAllergen::showPicture(const QString& name)
{
    const QImage image = ReadPicture(PicturesDir(ctx().ProgramPath), name);
    if (image.isNull())
        imgJelzes->clear();
    else
        imgJelzes->setPixmap(QPixmap::fromImage(image));
}

void TfrmUjAllergen::bbtOpenPictureClick()
{
    widgets::FileRequest request;
    request.caption = QStringLiteral("Kép kiválasztása");
    // Always from the Pictures folder, wherever the previous choice came from.
    request.directory = PicturesDir(ctx().ProgramPath);
    // Only the file name of the last choice is offered, because the directory is always reset to
    // the Pictures folder.
    request.fileName = QFileInfo(m_lastFile).fileName();
    request.filter = QStringLiteral("Bitkép (*.bmp)|*.bmp;*.BMP|Minden fájl|*.*");
    const QString file = widgets::AskFileName(this, request);
    if (file.isEmpty())
        return;  // cancelled: the picture name stays as it was
    m_lastFile = file;
    // The checked name goes into the field and the preview even when an error comes back. The
    // error is shown only after the preview has been updated.
    const PictureChoice choice = CheckPictureName(PicturesDir(ctx().ProgramPath), file);
    edtJelzes->setText(choice.name);
    showPicture(choice.name);
    if (!choice.error.isEmpty())
        ErrorMessage(choice.error);
}

void TfrmUjAllergen::fillExtra(db::Table& t)
{
    // The text is stored exactly as it stands in the field.
    t.FieldByName(QStringLiteral("Jeloles")).SetString(edtJelzes->text());
}

void TfrmUjAllergen::resetExtra()
{
    edtJelzes->clear();
    // The field is left empty while the preview shows feher.bmp, if that file exists, so the
    // preview does not reflect an empty field.
    showPicture(QStringLiteral("feher.bmp"));
}

void TfrmUjAllergen::loadExtra()
{
    // Read from the current row of the table, so this must run with the cursor on the row being
    // edited.
    const QString name = Torzs().FieldByName(QStringLiteral("Jeloles")).AsString();
    edtJelzes->setText(name);
    showPicture(name);
}

void TfrmUjAllergen::prepareNew()
{
    KeyNameEdit::prepareNew();
    // Runs after the base preparation so that the blank picture is the last thing shown in the
    // preview.
    showPicture(QStringLiteral("feher.bmp"));
}

// ---------------------------------------------------------------- list

TqrpAllergen::TqrpAllergen(const QString& picturesDir) : ListReport(QStringLiteral("qrpAllergen"), QStringLiteral("Allergén anyagok listája"))
{
    setTitle(QString());
    // The third column holds the picture, not a text.
    addColumns({{QStringLiteral("Azonosító"), QStringLiteral("AzonAl"), 30},
                {QStringLiteral("Megnevezés"), QStringLiteral("Allergen"), 120},
                {QStringLiteral("Jelölés"), QString(), 40}});
    // The rows are 10 mm high so that the 8.5 mm picture fits with room to spare.
    report::Band* rows = detail();
    rows->setHeightMm(10);
    // The texts beside the middle of the picture.
    dataText(QStringLiteral("QRDBText1"))->moveToMm(0, 2.5);
    // The second text starts at 30 mm, the width given to the first column.
    dataText(QStringLiteral("QRDBText2"))->moveToMm(30, 2.5);
    // 32 pixels at 96 dpi.
    rows->addImage(QStringLiteral("qriJeloles"), {150, 0.5, 8.5, 8.5}, report::Image::Mode::Stretch);
    // The file is read from disk again for every printed row, using the row's own Jeloles value.
    rows->setBeforePrint([picturesDir](report::Band&, report::PrintContext& ctx) {
        // QRBand2BeforePrint: each row its own picture; a blank one where the file is missing.
        auto* picture = ctx.report.image(QStringLiteral("qriJeloles"));
        const QImage image = ReadPicture(picturesDir, ctx.row.value(QStringLiteral("Jeloles")).toString());
        if (image.isNull())
            picture->clear();
        else
            picture->setImage(image);
    });
    // The summary band is added after the detail band has been set up.
    addSummaryBand();
}

}  // namespace gabrolix::master
