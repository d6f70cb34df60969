#pragma once

#include "shell/core/WorkContext.h"
// The visible part of the automatic issue document: its header, shown once at the
// document's first line. The user may change the document number and the movement
// type; "&Rögzít" posts the first line, any other close posts nothing.

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gabrolix::ration {
class TfrmRaktarAutoKivetel;
struct KiadasResult;
}

namespace gabrolix::rationforms {

class TfrmAutoKivetelFejlec : public QDialog {
public:
    TfrmAutoKivetelFejlec(shell::WorkContext& ctx, ration::TfrmRaktarAutoKivetel& doc, QWidget* parent = nullptr);

    // Shows the header modally; true when "&Rögzít" closed it.
    bool ShowHeader();

    void edtBizSorszExit();
    void btnRogzitClick();

    QLineEdit* edtBizSorsz = nullptr;
    QDateEdit* dtpBizDatum = nullptr;
    QComboBox* dbcMozgnem = nullptr;
    QComboBox* dbcPartner = nullptr;
    QLabel* lblCim = nullptr;
    QLabel* lblSorszam = nullptr;
    QPushButton* btnRogzit = nullptr;
    QPushButton* btnSugo = nullptr;

private:
    ration::TfrmRaktarAutoKivetel& m_doc;
    bool m_confirmed = false;
};

// The header hook of an automatic issue document driven from `owner`.
bool ShowAutoKivetelFejlec(shell::WorkContext& ctx, ration::TfrmRaktarAutoKivetel& doc, QWidget* owner);

// An automatic issue document driven from `owner` by `drive` (a ration issue): its
// header shown at the first line (before its transaction opens), the screen
// repainted after every posted line while the user's input waits, and its messages
// shown in order once the document is committed or rolled back.
using AutoKivetelDriver =
    std::function<ration::KiadasResult(ration::TfrmRaktarAutoKivetel& doc, const std::function<void()>& afterLine)>;
ration::KiadasResult RunAutoKivetel(shell::WorkContext& ctx, QWidget* owner, const AutoKivetelDriver& drive);

// The questions around a ration issue (the menu ration's and the à la carte one's):
// with a shortage its refusal and false; else "Biztos benne ...?", true for "Igen".
bool KiadasMehet(bool shortage);
// A refused line: nothing was taken from stock.
void KiadasHiba();
// Success, the VAT codes missing from Afa.DB (their rows valued at rate 0), then
// "Kívánja a kiadási bizonylatot kinyomtatni?": true for "Igen".
bool KiadasSikeres(const QString& successText, const QStringList& unknownAfaKod);

// The print of an automatic issue document (TqrpKibiz).
void PrintAutoKivetel(shell::WorkContext& ctx, QWidget* owner, const QDate& datum, const QString& bizSzam);

}  // namespace gabrolix::rationforms
