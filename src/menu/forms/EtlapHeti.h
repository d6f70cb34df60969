#pragma once
// "Heti étlapnyomtatás": the menu of one week as a grid of up to five meals by five
// or seven days, built from TmpEtlapHeti.DB, editable on the screen and printed
// through TqrpEtlapHeti / TqrpEtlapHetiP. The à la carte weekly print is the same
// screen over its dish groups: it derives from this one and says where its lines
// come from, how its rows are ordered and what its cells print.

#include "menu/EtlapHeti.h"
#include "menu/forms/LekKeret.h"

#include <QDialog>
#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QWidget;

namespace gabrolix::shell {
class WorkContext;
}

namespace gabrolix::menu {

class EtlapHetiReport;

class TfrmEtlapHeti : public QDialog, public LekKeret {
public:
    explicit TfrmEtlapHeti(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmEtlapHeti() override;

    void cmbEvChange() override;  // the week list of the year in the box
    void rbtnHPClick();          // either radio button
    void lbxEtkezesekClick();    // at most five meals by clicking
    void SpinEdit1Change();
    void BitBtn1Click();         // "Indít": the build
    void btnNyomtatClick();

    bool hetfoPentek() const;
    const std::vector<HetiIdoszak>& Hetek() const { return m_hetek; }
    const QStringList& EtkKodok() const { return m_etkKodok; }
    const EtlapHetiRacs& Racs() const { return m_racs; }
    // The grid as the screen shows it now (hand edits included), with the cells of the last build.
    EtlapHetiRacs ScreenGrid() const;

    QComboBox* cmbHonap = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* rbtnHP = nullptr;
    QRadioButton* rbtnHV = nullptr;
    QCheckBox* chkDietas = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QScrollArea* ScrollBox = nullptr;  // its bars are ScrollBar1 and ScrollBar2
    QWidget* Panel2 = nullptr;
    std::array<QLabel*, kNapok> napCimek{};  // Label2 .. Label10: "Hétfő" .. "Vasárnap"
    std::array<QLineEdit*, kSorok> Edit{};   // Edit1 .. Edit5
    std::array<std::array<QPlainTextEdit*, kNapok>, kSorok> Memo{};  // Memo10 .. Memo56

protected:
    // The à la carte weekly print over its dish groups.
    struct Valtozat {
        QString caption = QStringLiteral("Heti étlapnyomtatás");
        QString objectName = QStringLiteral("frmEtlapHeti");
        QString helpTopic = QStringLiteral("EtlapHeti.htm");
        EtlapHetiForras forras = EtkezesForras();
        SorRend rend = SorRend::TipEnorma;
    };
    // Builds the controls; the derived screen calls FormCreate at the end of its constructor.
    TfrmEtlapHeti(shell::WorkContext& ctx, const Valtozat& valtozat, QWidget* parent);
    // The year and week lists, the item list, the weekend hidden.
    void FormCreate();
    // The list's items, "code - name": the meals in table order.
    virtual QStringList ListItems();
    // What the print's cells show besides their items: here the nutrient labels and
    // the allergen pictures of the last build.
    virtual void FillCells(EtlapHetiReport& rep);
    bool eventFilter(QObject* watched, QEvent* event) override;

    shell::WorkContext& m_ctx;

private:
    void showDays();
    // The days' cells at their own widths, five narrowed to the view where it is narrower.
    void cellWidths();

    Valtozat m_valtozat;
    std::vector<HetiIdoszak> m_hetek;
    QStringList m_etkKodok;
    EtlapHetiRacs m_racs;
};

}  // namespace gabrolix::menu
