#pragma once
// The raw-material screens: the browse TfrmTallozasAnyag (the only way to create,
// change or delete a material) and its edit dialog TfrmUjAnyag with the nutrients
// per 100 g and the two allergen lists.

#include "master/Anyag.h"
#include "master/forms/AnyagReport.h"
#include "master/forms/CodeTable.h"
#include "widgets/FlEdit.h"

#include <QLineEdit>
#include <array>

class QCheckBox;
class QListWidget;

namespace gabrolix::master {

class TfrmUjAnyag : public CodeTableEdit {
public:
    TfrmUjAnyag(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);

    // Reset for the next new material; the loss code and the allergen state stay.
    void btnUjfelvitelClick() override;

    // The allergen list: the lines of Allergen.DB; the links of the current state selected;
    // the selection written into the table of the current state.
    void FillAllergenList();
    void LoadAllergenSelection();
    void SaveAllergenSelection();
    // "Tartalmazhat": stores the list of the state left, then shows the other one.
    void chkTartalmazhatClick();
    void lblSelectClick();
    void lbldselectClick();
    // Typing an energy converts the other one; loading converts nothing.
    void edtEnergiaKJChange();
    void edtEnergiaCalChange();
    void comKerekitesChange(int index);

    AllergenState allergenState() const { return m_state; }
    // The codes selected in the list, in list order.
    QStringList selectedAllergens() const;

    QComboBox *dbcFokszam = nullptr, *dbcAnyagCsoport = nullptr, *dbcVkod = nullptr, *dbcMertegys = nullptr,
              *dbcAfa = nullptr, *comKerekites = nullptr;
    QLineEdit *edtNyilvSzam = nullptr, *edtMegnevezes = nullptr;
    widgets::FlEdit *edtSzorzo = nullptr, *edtKeszletMin = nullptr, *edtKeszletMax = nullptr, *edtNyar = nullptr,
                    *edtEnergiaKJ = nullptr, *edtEnergiaCal = nullptr;
    std::array<widgets::FlEdit*, 12> nutrientEdits{};  // in the order of kNutrients
    QCheckBox *chkSo = nullptr, *chkCukor = nullptr, *chkTartalmazhat = nullptr;
    QListWidget* lbxAllergen = nullptr;
    QLabel *lblSelect = nullptr, *lbldselect = nullptr, *lblCurr = nullptr;

protected:
    void prepareNew() override;
    void loadCurrent() override;
    bool saveNew() override;
    bool saveModify() override;

private:
    int room() const;
    void fillLookups();
    // Every field but the key and the stock figures.
    void fill(db::Table& t, bool writePrice);
    void reset(bool resetLossCode);
    void setKerekites(int digits);
    bool checkInput();
    void selectAllergens(const QStringList& codes);
    void showState();
    // Runs a save that writes the row and the allergen links together.
    bool store(const std::function<void()>& write);

    AllergenState m_state = AllergenState::Tartalmaz;
    QString m_fokszam, m_nyilvSzam;  // the material's key in modify mode
    QString m_shownPrice;            // the price as modify mode showed it
    // Modify mode: the energy and nutrient texts as shown, the stored values and the
    // multiplier they were shown with, so an untouched value keeps its precision.
    struct Shown {
        QString text;
        double stored = 0;
    };
    std::array<Shown, 13> m_shownNutrients{};  // energy, then kNutrients
    double m_shownSzorzo = 1;
    bool m_keepUntouched = false;
    // New mode: the list of the state not shown, written with the material at its save.
    QStringList m_pending[2];
};

class TfrmTallozasAnyag : public CodeTableOf<TfrmUjAnyag, TqrpAnyag> {
public:
    // The main menu and the receipt form's new-material button open it modally.
    explicit TfrmTallozasAnyag(shell::WorkContext& ctx, QWidget* owner = nullptr);

    // Módosít: the dialog, then the recipe-recalculation flag when a recipe uses the material.
    void btnModositClick() override;
    // Töröl: refused while the ledger or a recipe uses the material; removes its allergen links too.
    void btnTorolClick() override;

};

}  // namespace gabrolix::master
