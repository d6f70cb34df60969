#include "master/forms/Mertegys.h"

#include "master/forms/Reports.h"
#include "shell/core/WorkContext.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace gabrolix::master {

namespace {

BrowseDef MertegysDef()
{
    BrowseDef s;
    s.objectName = QStringLiteral("frmTallozasMertegys");
    s.caption = QStringLiteral("Mértékegyég kódok karbantartása");
    s.table = QStringLiteral("Mertegys.DB");
    s.keyField = QStringLiteral("MertKod");
    s.columns = {{.field = QStringLiteral("MertKod"), .title = QStringLiteral("Mértékegység kód"),
                  .background = QColor(Qt::yellow), .width = 130},
                 {.field = QStringLiteral("Megnevezes"), .title = QStringLiteral("Megnevezés")}};
    s.searches = {{QStringLiteral("Mértékegység kód"), QStringLiteral("MertKod"), SearchEntry::Match::TextPrefix},
                  {QStringLiteral("Megnevezés"), QStringLiteral("Megnevezes"), SearchEntry::Match::TextPrefix}};
    s.orders = {{QStringLiteral("Mértékegység kód szerint rendez"), QStringLiteral("MertKod")},
                {QStringLiteral("Megnevezés szerint rendez"), QStringLiteral("Megnevezes")}};
    s.usage = {{QStringLiteral("Anyag.DB"), QStringLiteral("Mertekegyseg")}};
    s.csvFile = QStringLiteral("Mertekegyseg.csv");
    s.helpTopic = QStringLiteral("tallozasmertegys.htm");
    return s;
}

BrowseDef RaktarDef(int maxRaktar)
{
    BrowseDef s;
    s.objectName = QStringLiteral("frmTallozasRaktar");
    s.caption = QStringLiteral("Raktárak karbantartása");
    s.table = QStringLiteral("raktarak.db");
    s.rootTable = true;
    // Rows beyond the store-room count have no store room behind them.
    s.filter = QStringLiteral("RaktarKod<=%1").arg(maxRaktar);
    s.keyField = QStringLiteral("RaktarKod");
    s.columns = {{.field = QStringLiteral("RaktarKod"), .title = QStringLiteral("Raktár sorszáma"),
                  .alignment = Qt::AlignRight | Qt::AlignVCenter, .width = 120},
                 {.field = QStringLiteral("RaktarNev"), .title = QStringLiteral("Raktár megnevezése")}};
    s.helpTopic = QStringLiteral("tallozasraktar.htm");
    s.canInsert = s.canDelete = s.canPrint = s.canExport = false;
    return s;
}

// Typed characters of the unit code: letters become capitals, Enter goes on, every
// other character (Backspace too) is dropped; keys that type nothing pass.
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
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;
        const QChar c = text.at(0);
        if (text.size() == 1 && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
            static_cast<QLineEdit*>(watched)->insert(c.toUpper());
            return true;
        }
        return true;
    }
};

// Pasted text keeps only the letters A to Z, as capitals.
QString UnitLetters(const QString& text)
{
    QString out;
    for (QChar c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            out += c.toUpper();
    return out.left(4);
}

}  // namespace

TfrmTallozasMertegys::TfrmTallozasMertegys(shell::WorkContext& ctx, QWidget* parent) : CodeTableBrowse(ctx, MertegysDef(), parent) {}

void TfrmTallozasMertegys::openNew()
{
    TfrmUjMertegys dialog(ctx(), Torzs(), this);
    dialog.ShowNew();
}

void TfrmTallozasMertegys::openModify()
{
    TfrmUjMertegys dialog(ctx(), Torzs(), this);
    dialog.ShowModify();
}

std::unique_ptr<report::Report> TfrmTallozasMertegys::makeReport()
{
    return std::make_unique<TqrpMertegys>();
}

TfrmUjMertegys::TfrmUjMertegys(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent)
    : KeyNameEdit(ctx, torzs, parent,
                  {QStringLiteral("frmUjMertegys"), QStringLiteral("ujmertegys.htm"), QStringLiteral("edtMertegys"),
                   QStringLiteral("Mértékegység kód:"), QStringLiteral("MertKod"), 4, QStringLiteral("Megnevezes"),
                   QStringLiteral("Megnevezés:"), 20, 0, QStringLiteral("A mértékegység kód megadása kötelező!"),
                   QStringLiteral("A mértékegység kód már létezik!\rMég nem létező kódot adhat meg csak")})
{
    edtMertegys = keyEdit;
    edtMertegys->installEventFilter(new UnitKeyFilter(edtMertegys));
    connect(edtMertegys, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString clean = UnitLetters(text);
        if (clean != text) {
            const int pos = edtMertegys->cursorPosition();
            edtMertegys->setText(clean);
            edtMertegys->setCursorPosition(std::min(pos, int(clean.size())));
        }
    });
    setEntryOrder({edtMertegys, edtMegnev});
}

std::optional<QString> TfrmUjMertegys::newKey()
{
    const QString key = edtMertegys->text();
    if (key.size() < 2) {
        refuse(edtMertegys, m_def.keyError);
        return std::nullopt;
    }
    return key;
}

TfrmTallozasRaktar::TfrmTallozasRaktar(shell::WorkContext& ctx, QWidget* parent) : CodeTableBrowse(ctx, RaktarDef(ctx.MaxRaktar), parent) {}

void TfrmTallozasRaktar::openModify()
{
    TfrmUjRaktar dialog(ctx(), Torzs(), this);
    dialog.ShowModify();
}

TfrmUjRaktar::TfrmUjRaktar(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent)
    : KeyNameEdit(ctx, torzs, parent,
                  {QStringLiteral("frmUjRaktar"), QStringLiteral("ujraktar.htm"), QStringLiteral("edtRaktar"),
                   QStringLiteral("Raktárszám:"), QStringLiteral("RaktarKod"), 0, QStringLiteral("RaktarNev"),
                   QStringLiteral("Megnevezés:"), 50, 0, QString(), QString()})
{
    edtRaktar = keyEdit;
    setKeyEditable(edtRaktar, false);
    setEntryOrder({edtMegnev});
}

}  // namespace gabrolix::master
