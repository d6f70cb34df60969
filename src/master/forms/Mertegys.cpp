/*
 * Sets up the unit-of-measure and store-room screens. The unit dialog keeps its code to capital
 * letters in two ways: a key filter handles typing, and a textEdited handler cleans pasted text.
 * Its newKey then demands at least two letters. The store-room browse lists only rows up to the
 * context's store-room count, and its dialog changes just the name.
 */
#include "master/forms/Mertegys.h"

#include "master/forms/Reports.h"
#include "shell/core/WorkContext.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace gabrolix::master {

namespace {

BrowseDef MertegysDef()
{
    // Unit codes live in Mertegys.DB under MertKod. A code counts as used when the Mertekegyseg
    // field of Anyag.DB refers to it.
    return KeyNameBrowseDef({.objectName = QStringLiteral("frmTallozasMertegys"),
        .caption = QStringLiteral("Mértékegyég kódok karbantartása"), .table = QStringLiteral("Mertegys.DB"),
        .keyField = QStringLiteral("MertKod"), .keyTitle = QStringLiteral("Mértékegység kód"), .keyWidth = 130,
        .usage = {{QStringLiteral("Anyag.DB"), QStringLiteral("Mertekegyseg")}},
        .csvFile = QStringLiteral("Mertekegyseg.csv"), .helpTopic = QStringLiteral("tallozasmertegys.htm")});
}

BrowseDef RaktarDef(int maxRaktar)
{
    // Insert, delete, print and export are all switched off, so this browse only lets names
    // change. With a MaxRaktar of 3, the filter reads RaktarKod<=3.
    return {.objectName = QStringLiteral("frmTallozasRaktar"), .caption = QStringLiteral("Raktárak karbantartása"),
            .table = QStringLiteral("raktarak.db"), .rootTable = true,
            // Rows beyond the store-room count have no store room behind them.
            .filter = QStringLiteral("RaktarKod<=%1").arg(maxRaktar),
            .keyField = QStringLiteral("RaktarKod"),
            .columns = {{.field = QStringLiteral("RaktarKod"), .title = QStringLiteral("Raktár sorszáma"),
                 .alignment = Qt::AlignRight | Qt::AlignVCenter, .width = 120},
                {.field = QStringLiteral("RaktarNev"), .title = QStringLiteral("Raktár megnevezése")}},
            .helpTopic = QStringLiteral("tallozasraktar.htm"), .canInsert = false, .canDelete = false,
            .canPrint = false, .canExport = false};
}

// Shared by the key filter and the dialog's key length, so the typed limit and the field length
// agree.
constexpr int kUnitLength = 4;

// Typed characters of the unit code: letters become capitals up to the field's four,
// Enter goes on, every other character (Backspace too) is dropped; keys that type
// nothing pass.
class UnitKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return false;
        if (key->key() == Qt::Key_Backspace)
            return true;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;  // shortcuts: paste is cleaned up by the edit itself
        const QString text = key->text();
        // Keys whose text is empty or not printable, such as the arrows, reach the edit unchanged.
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;
        const QChar c = text.at(0);
        // Only a single ASCII letter is typed. Accented letters, digits and punctuation fall
        // through to the final drop.
        if (text.size() == 1 && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
            // The filter is installed only on the unit edit, so the cast holds. Example: with
            // "ABCD" and "CD" selected, 4 - 2 = 2 is under the limit, so a typed "e" gives "ABE".
            // With nothing selected, a fifth letter is dropped.
            auto* edit = static_cast<QLineEdit*>(watched);
            // A letter over a selection replaces it.
            if (edit->text().size() - edit->selectedText().size() < kUnitLength)
                edit->insert(c.toUpper());
            // The key is consumed even when the field is full, so the letter never reaches the
            // edit.
            return true;
        }
        return true;
    }
};

// Pasted text keeps only the letters A to Z, as capitals, all of them: a code longer than
// the field is refused by the save, naming the limit.
QString UnitLetters(const QString& text)
{
    // Example: a pasted "k g2" becomes "KG".
    QString out;
    for (QChar c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            out += c.toUpper();
    return out;
}

}  // namespace

TfrmTallozasMertegys::TfrmTallozasMertegys(shell::WorkContext& ctx, QWidget* parent)
    : CodeTableOf(ctx, MertegysDef(), parent) {}

TfrmUjMertegys::TfrmUjMertegys(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent)
    : KeyNameEdit(ctx, torzs, parent,
                  {.objectName = QStringLiteral("frmUjMertegys"), .helpTopic = QStringLiteral("ujmertegys.htm"),
                   .keyEdit = QStringLiteral("edtMertegys"), .keyLabel = QStringLiteral("Mértékegység kód:"),
                   .keyField = QStringLiteral("MertKod"), .keyMaxLength = kUnitLength, .nameMaxLength = 20,
                   .keyError = QStringLiteral("A mértékegység kód megadása kötelező!"),
                   .duplicateError = QStringLiteral("A mértékegység kód már létezik!\rMég nem létező kódot adhat meg csak")})
{
    edtMertegys = keyEdit;
    // The edit is the filter's parent, so the filter is destroyed with it.
    edtMertegys->installEventFilter(new UnitKeyFilter(edtMertegys));
    // textEdited fires only for user changes, so the setText below does not call this handler
    // again.
    connect(edtMertegys, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString clean = UnitLetters(text);
        if (clean != text) {
            const int pos = edtMertegys->cursorPosition();
            edtMertegys->setText(clean);
            // The cursor keeps its place, clamped to the shorter text: at 3 in "k g", it ends at 2
            // in "KG".
            edtMertegys->setCursorPosition(std::min(pos, int(clean.size())));
        }
    });
    setEntryOrder({edtMertegys, edtMegnev});
}

// Replaces the base key check. Fewer than two characters is refused with the key error, and an
// empty field counts as too short.
std::optional<QString> TfrmUjMertegys::newKey()
{
    const QString key = edtMertegys->text();
    if (key.size() < 2) {
        refuse(edtMertegys, m_def.keyError);
        return std::nullopt;
    }
    return key;
}

TfrmTallozasRaktar::TfrmTallozasRaktar(shell::WorkContext& ctx, QWidget* parent)
    : CodeTableOf(ctx, RaktarDef(ctx.MaxRaktar), parent)
{
}

TfrmUjRaktar::TfrmUjRaktar(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent)
    : KeyNameEdit(ctx, torzs, parent,
                  {.objectName = QStringLiteral("frmUjRaktar"), .helpTopic = QStringLiteral("ujraktar.htm"),
                   .keyEdit = QStringLiteral("edtRaktar"), .keyLabel = QStringLiteral("Raktárszám:"),
                   .keyField = QStringLiteral("RaktarKod"), .nameField = QStringLiteral("RaktarNev")})
{
    edtRaktar = keyEdit;
    // The number cannot be changed, so only the name is in the entry order.
    setKeyEditable(edtRaktar, false);
    setEntryOrder({edtMegnev});
}

}  // namespace gabrolix::master
