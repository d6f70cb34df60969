#pragma once
// What the price dialog and the menu-line dialog share: the " Étel " box of a dish of
// the recipes or a raw material of a ledger number, its list (every item, or the priced
// ones only), and the mode of the dialog. Each dialog shows the chosen item its own way.

#include "alacarte/CartAr.h"
#include "shell/core/WorkContext.h"

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QRadioButton;

// The line dialogs built on this one edit quantities in these.
namespace gabrolix::widgets {
class FlEdit;
}

namespace gabrolix::alacarte {

class CartTetelDialog : public QDialog {
public:
    enum class Mode { New = 2, Modify = 1 };

    void rbReceptClick();
    void rbAnyagClick();
    void dbcFokszamClick();
    virtual void dbcAnyagClick() = 0;

    Mode mode() const { return m_mode; }
    // Empties the dialog for the next new row.
    virtual void btnUjfelvitelClick() = 0;
    // After every saved new row (the browse refills its list).
    std::function<void()> onSaved;

    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* rbRecept = nullptr;
    QRadioButton* rbAnyag = nullptr;
    QComboBox* dbcFokszam = nullptr;
    QComboBox* dbcAnyag = nullptr;

protected:
    // `arazott`: only priced dishes and materials are offered.
    CartTetelDialog(shell::WorkContext& ctx, bool arazott, const QString& objectName, QWidget* parent);

    // The rows of the box under the ledger number, for the dialog's own.
    QFormLayout* etelRows() const { return m_rows; }
    // The item chosen; nullptr without one.
    const CartTetel* currentItem() const;
    bool anyag() const;
    // The list shown again after a change of kind or ledger number.
    virtual void showItem() = 0;
    int exec(Mode mode, const QString& caption);
    // A row saved: modify closes, new goes on with an empty dialog (each with its notice when asked).
    void afterSave();

    shell::WorkContext& m_ctx;

private:
    void fillItems();

    bool m_arazott;
    Mode m_mode = Mode::New;
    QFormLayout* m_rows = nullptr;
    std::vector<CartTetel> m_items;  // dbcAnyag's rows
};

}  // namespace gabrolix::alacarte
