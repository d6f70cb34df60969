/*
 * Shows a modal dialog that lists the store rooms of raktarak.db in a combo box and returns the
 * one the user picks. The constructor only builds the controls and wires the OK button. GetRaktar
 * refills the list on each call, runs the dialog, then reads back the chosen item's name and key.
 * The OK handler sets m_confirmed before accepting, and GetRaktar clears that flag before each
 * run, so any close without OK falls back to the first entry.
 */
#include "shell/RaktarKiv.h"

#include "db/DataSet.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace gabrolix::shell {

TfrmRaktarKiv::TfrmRaktarKiv(db::Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmRaktarKiv"));
    setWindowTitle(QStringLiteral("Raktár kiválasztása"));

    auto* label = new QLabel(QStringLiteral("Kérem válassza ki a használni kívánt raktárat:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    comRaktar = widgets::Named(new QComboBox(this), "comRaktar");
    comRaktar->setEditable(false);
    comRaktar->setMinimumWidth(280);
    label->setBuddy(comRaktar);
    BitBtn1 = widgets::Named(new QPushButton(QStringLiteral("OK"), this), "BitBtn1");
    BitBtn1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(comRaktar);
    layout->addLayout(widgets::CenteredButtons({BitBtn1}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only this button marks the choice as confirmed; closing the window or pressing Escape
    // rejects with m_confirmed still false.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        m_confirmed = true;
        accept();
    });
    widgets::ApplyFormConventions(this);
}

int TfrmRaktarKiv::GetRaktar(int count, QString& nev)
{
    // Cleared first so that a second call on the same dialog does not append to the previous list.
    comRaktar->clear();
    {
        db::Table tbl(m_db, QStringLiteral("raktarak.db"));
        // Ordered by RaktarKod, so the first entry, which is the fallback on cancel, has the
        // lowest key.
        tbl.SetIndexFieldNames(QStringLiteral("RaktarKod"));
        tbl.Open();
        tbl.First();
        // Callers pass the number of rows; a larger count repeats the last store room.
        QString lastName;
        int lastKod = 0;
        for (int i = 0; i < count; ++i) {
            if (!tbl.Eof()) {
                lastName = tbl.FieldByName(QStringLiteral("RaktarNev")).AsString();
                lastKod = int(tbl.FieldByName(QStringLiteral("RaktarKod")).AsInteger());
                tbl.Next();
            } else if (i == 0) {
                break;  // no store room at all
            }
            // Each item carries its RaktarKod as item data, which the return value reads; with
            // count 3 over two rows, the items are A, B and B again.
            comRaktar->addItem(lastName, lastKod);
        }
        tbl.Close();
    }
    // An empty table or a count of zero or less opens no dialog, and returns an empty name with 0
    // as the key.
    if (comRaktar->count() == 0) {
        nev.clear();
        return 0;
    }
    comRaktar->setCurrentIndex(0);

    // Reset here so that a confirmation from an earlier run of the same dialog does not carry
    // over.
    m_confirmed = false;
    widgets::ExecModal(this);
    if (!m_confirmed)
        comRaktar->setCurrentIndex(0);
    nev = comRaktar->currentText();
    // The store room's own key: the position only matches it while the keys run 1..n.
    return comRaktar->currentData().toInt();
}

}  // namespace gabrolix::shell
