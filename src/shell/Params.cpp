#include "shell/Params.h"

#include "base/HuFormat.h"
#include "shell/core/WorkContext.h"
#include "widgets/FormConventions.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace gabrolix::shell {

QString TfrmParams::WrapPath(const QString& path)
{
    if (path.size() <= 30)
        return path;
    return path.left(29) + u'\n' + path.mid(29, 250);
}

TfrmParams::TfrmParams(const WorkContext& ctx, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmParams"));
    setWindowTitle(QStringLiteral("Program paraméterek"));
    widgets::ApplyFormConventions(this);
    auto* layout = new QVBoxLayout(this);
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
        {"ProgVer:", ctx.ProgVer},
        {"DbMinVer:", ctx.DbMinVer},
    };
    for (const auto& [caption, text] : rows) {
        auto* v = new QLabel(text, group);
        v->setObjectName(QStringLiteral("val_") + QString::fromLatin1(caption).chopped(1));
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromLatin1(caption), v);
    }
    layout->addWidget(group);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

QLabel* TfrmParams::value(const QString& caption) const
{
    return findChild<QLabel*>(QStringLiteral("val_") + QString(caption).remove(u':'));
}

TAboutBox::TAboutBox(const WorkContext& ctx, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Névjegy"));
    widgets::ApplyFormConventions(this);
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("<b>Gabrolix</b>"), this);
    name->setObjectName(QStringLiteral("ProductName"));
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 6);
    name->setFont(big);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    auto* what = new QLabel(QStringLiteral("Közétkeztetési program iskolai, óvodai, kórházi és munkahelyi konyháknak:\n"
                                           "receptek, étlapok, létszámok, kiszabat, raktári nyilvántartás."),
                            this);
    what->setAlignment(Qt::AlignCenter);
    layout->addWidget(what);
    layout->addSpacing(8);
    lblNev = new QLabel(ctx.CegNev, this);
    lblNev->setObjectName(QStringLiteral("lblNev"));
    lblCim = new QLabel(ctx.CegIrsz + u' ' + ctx.CegVaros + QStringLiteral(", ") + ctx.CegCim, this);
    lblCim->setObjectName(QStringLiteral("lblCim"));
    lblVer = new QLabel(QStringLiteral("Program verzió: ") + ctx.ProgVer, this);
    lblVer->setObjectName(QStringLiteral("lblVer"));
    for (QLabel* l : {lblNev, lblCim, lblVer})
        layout->addWidget(l, 0, Qt::AlignHCenter);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

}  // namespace gabrolix::shell
