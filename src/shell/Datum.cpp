/*
 * Asks for a single date in a small fixed-size modal dialog. The constructor builds a label, a
 * date editor and an OK button that accepts the dialog. GetDatum presets today's date, runs the
 * dialog, and returns either the chosen date or kNoDate when the dialog is not accepted.
 */
#include "shell/Datum.h"

#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace gabrolix::shell {

TfrmDatum::TfrmDatum(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDatum"));
    setWindowTitle(QStringLiteral("Dátum bekérés"));

    Label1 = widgets::Named(new QLabel(QStringLiteral("Nyitótétel dátuma:"), this), "Label1");
    DateTimePicker1 = widgets::DateBox(this, "DateTimePicker1");
    DateTimePicker1->setMinimumWidth(120);
    Label1->setBuddy(DateTimePicker1);
    btnOK = widgets::Named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(DateTimePicker1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(widgets::CenteredButtons({btnOK}));
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a dialog border: not resizable

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    widgets::ApplyFormConventions(this);
}

QDate TfrmDatum::GetDatum()
{
    // Reset on each call, so a reused dialog starts from today rather than from the date picked
    // last time.
    DateTimePicker1->setDate(QDate::currentDate());
    // No cancel button: closing the window or Esc is the cancel.
    if (widgets::ExecModal(this) != QDialog::Accepted)
        return kNoDate;
    return DateTimePicker1->date();
}

}  // namespace gabrolix::shell
