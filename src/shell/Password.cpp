/*
 * A modal login dialog. ShowPass clears the confirmation flag, runs the dialog through ExecModal
 * and returns the two edit texts, replacing the name with "exit" when the dialog ended
 * unconfirmed. The OK button and Enter in the password both go through btnOKClick, which sets
 * m_confirmed and accepts the dialog.
 */
#include "shell/Password.h"

#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <functional>

namespace gabrolix::shell {

TfrmPassword* frmPassword = nullptr;


TfrmPassword::TfrmPassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("Azonosítás"));

    edtUserName = widgets::Named(new QLineEdit(this), "edtUserName");
    edtPassword = widgets::Named(new QLineEdit(this), "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    edtUserName->setMinimumWidth(180);

    Image1 = widgets::Named(new QLabel(this), "Image1");
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    btnOK = widgets::Named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setMinimumWidth(90);

    auto* body = new QHBoxLayout;
    body->addWidget(Image1);
    body->addSpacing(12);
    body->addLayout(widgets::FormRows({{QStringLiteral("Felhasználónév:"), edtUserName},
                                       {QStringLiteral("Jelszó:"), edtPassword}}),
                    1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addSpacing(8);
    layout->addLayout(widgets::CenteredButtons({btnOK}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter in an edit goes no further (the dialog's default button would otherwise take it).
    widgets::OnEnter(edtUserName, [this] { edtPassword->setFocus(Qt::TabFocusReason); });
    widgets::OnEnter(edtPassword, [this] { btnOKClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    widgets::ApplyFormConventions(this);
}

void TfrmPassword::FormShow()
{
    // Reset on every show, so a confirmation from an earlier login does not carry over.
    m_confirmed = false;
    edtUserName->setFocus();
}

void TfrmPassword::btnOKClick()
{
    m_confirmed = true;
    accept();
}

void TfrmPassword::ShowPass(QString& name, QString& password)
{
    FormShow();
    const int result = widgets::ExecModal(this);
    // Both texts are read even when the dialog was cancelled; only the name is replaced then.
    name = edtUserName->text();
    password = edtPassword->text();
    // A dialog accepted by another route also counts as confirmed.
    if (!m_confirmed && result != QDialog::Accepted)
        name = QStringLiteral("exit");
}

}  // namespace gabrolix::shell
