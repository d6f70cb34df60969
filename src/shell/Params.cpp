/*
 * Two small dialogs over the working context. TfrmParams lists fifteen context values as
 * mouse-selectable labels in a form. TAboutBox shows the program name, a short description, the
 * company's name and address, and the program version. Both are set up through Frame, which sets
 * the name, title, form conventions and a vertical layout, and both end with OkButton's centred
 * default button that accepts the dialog.
 */
#include "shell/Params.h"

#include "base/HuFormat.h"
#include "db/ProgramVersion.h"
#include "shell/core/WorkContext.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace gabrolix::shell {

namespace {
// The frame both small windows share: named, titled, the form conventions, one column.
QVBoxLayout* Frame(QDialog* dialog, const char* name, const QString& title)
{
    dialog->setObjectName(QLatin1String(name));
    dialog->setWindowTitle(title);
    widgets::ApplyFormConventions(dialog);
    // Created with the dialog as parent, so it becomes the dialog's layout.
    return new QVBoxLayout(dialog);
}

// "OK" in the middle of the last row, the default, closing the window.
QPushButton* OkButton(QDialog* dialog, QVBoxLayout* layout)
{
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    return ok;
}
}  // namespace

QString TfrmParams::WrapPath(const QString& path)
{
    // Example: a 40-character path becomes its first 29 characters, a line break and the other 11.
    // A path of 30 characters or fewer is returned as it is, and characters past the 279th are
    // dropped.
    if (path.size() <= 30)
        return path;
    return path.left(29) + u'\n' + path.mid(29, 250);
}

TfrmParams::TfrmParams(const WorkContext& ctx, QWidget* parent) : QDialog(parent)
{
    QVBoxLayout* layout = Frame(this, "frmParams", QStringLiteral("Program paraméterek"));
    auto* group = new QGroupBox(QStringLiteral("frmSetup Settings"), this);
    auto* form = new QFormLayout(group);
    auto num = [](int v) { return QString::number(v); };
    const std::pair<const char*, QString> rows[] = {
        {"ProgramPath:", WrapPath(ctx.ProgramPath)},
        {"DbPath:", WrapPath(ctx.DbPath)},
        {"LoginUser:", ctx.LoginUser},
        {"SecurLevel:", num(ctx.SecurLevel)},
        {"SecurName:", ctx.SecurName},
        {"MaxRaktar:", num(ctx.MaxRaktar)},
        {"AktivRaktar:", num(ctx.AktivRaktar)},
        {"AktivRaktarNev:", ctx.AktivRaktarNev},
        {"MunkaEv:", ctx.MunkaEv},
        {"LezartHo:", ctx.LezartHo},
        {"LezartHoDat:", hu::DateToStr(ctx.LezartHoDat)},
        {"BDEalias:", ctx.BDEalias},
        {"IsPrinter:", num(ctx.IsPrinter)},
        {"ProgVer:", db::WithProgramSource(ctx.ProgVer)},
        {"DbMinVer:", ctx.DbMinVer},
    };
    for (const auto& [caption, text] : rows) {
        auto* v = new QLabel(text, group);
        // The object name is val_ plus the caption without its trailing colon, such as val_DbPath,
        // which is what value() looks up.
        v->setObjectName(QStringLiteral("val_") + QString::fromLatin1(caption).chopped(1));
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromLatin1(caption), v);
    }
    layout->addWidget(group);
    OkButton(this, layout)->setObjectName(QStringLiteral("BitBtn1"));
}

QLabel* TfrmParams::value(const QString& caption) const
{
    // Every colon is removed, so "DbPath:" and "DbPath" both find the label; an unknown caption
    // gives null.
    return findChild<QLabel*>(QStringLiteral("val_") + QString(caption).remove(u':'));
}

TAboutBox::TAboutBox(const WorkContext& ctx, QWidget* parent) : QDialog(parent)
{
    QVBoxLayout* layout = Frame(this, "AboutBox", QStringLiteral("Névjegy"));
    auto* name = widgets::Named(new QLabel(QStringLiteral("<b>Gabrolix</b>"), this), "ProductName");
    QFont big = name->font();
    // The program name is shown 6 points larger than the dialog's font.
    big.setPointSize(big.pointSize() + 6);
    name->setFont(big);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    auto* what = new QLabel(QStringLiteral("Közétkeztetési program iskolai, óvodai, kórházi és munkahelyi konyháknak:\n"
                                           "receptek, étlapok, létszámok, kiszabat, raktári nyilvántartás."),
                            this);
    what->setAlignment(Qt::AlignCenter);
    layout->addWidget(what);
    layout->addSpacing(8);
    lblNev = widgets::Named(new QLabel(ctx.CegNev, this), "lblNev");
    // The same address form as the main window title: postal code, town, a comma, then the street.
    lblCim = new QLabel(ctx.CegIrsz + u' ' + ctx.CegVaros + QStringLiteral(", ") + ctx.CegCim, this);
    lblCim->setObjectName(QStringLiteral("lblCim"));
    lblVer = widgets::Named(new QLabel(QStringLiteral("Program verzió: ") + db::WithProgramSource(ctx.ProgVer), this),
                            "lblVer");
    for (QLabel* l : {lblNev, lblCim, lblVer})
        layout->addWidget(l, 0, Qt::AlignHCenter);
    OkButton(this, layout);
}

}  // namespace gabrolix::shell
