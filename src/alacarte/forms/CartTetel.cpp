/*
 * Builds the shared dish-or-material picker and keeps its item list in step with it. The recipe
 * and material radios and the ledger-number combo each reload the list through fillItems, then
 * hand the redraw to the subclass's showItem. exec records the mode before running the dialog
 * modally. afterSave then either closes the dialog or resets it for the next new row.
 */
#include "alacarte/forms/CartTetel.h"

#include "menu/forms/Etlap.h"
#include "widgets/Lookup.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

#include <QComboBox>
#include <QRadioButton>

namespace gabrolix::alacarte {

CartTetelDialog::CartTetelDialog(shell::WorkContext& ctx, bool arazott, const QString& objectName, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_arazott(arazott)
{
    setObjectName(objectName);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The four callbacks go in order to the recipe radio, the material radio, the ledger-number
    // combo and the item combo.
    const menu::EtelValaszto etel = menu::MakeEtelValaszto(
        this, {[this] { rbReceptClick(); }, [this] { rbAnyagClick(); }, [this] { dbcFokszamClick(); },
               [this] { dbcAnyagClick(); }});
    GroupBox1 = etel.GroupBox1;
    rbRecept = etel.rbRecept;
    rbAnyag = etel.rbAnyag;
    dbcFokszam = etel.dbcFokszam;
    dbcAnyag = etel.dbcAnyag;
    m_rows = etel.rows;
}

bool CartTetelDialog::anyag() const
{
    return rbAnyag->isChecked();
}

const CartTetel* CartTetelDialog::currentItem() const
{
    const int i = dbcAnyag->currentIndex();
    // An index of -1 (an empty list or nothing chosen) yields nullptr.
    return i >= 0 && i < int(m_items.size()) ? &m_items[size_t(i)] : nullptr;
}

void CartTetelDialog::fillItems()
{
    db::Database& d = m_ctx.Db();
    // Only materials are filtered by the chosen ledger number; the recipe list ignores dbcFokszam.
    m_items = anyag() ? AnyagTetelek(d, m_ctx.AktivRaktar, widgets::LookupKey(dbcFokszam), m_arazott)
                      : ReceptTetelek(d, m_ctx.AktivRaktar, m_arazott);
    dbcAnyag->clear();
    for (const CartTetel& t : m_items)
        dbcAnyag->addItem(t.megnevezes, t.key);
    // The first item is selected, or -1 on an empty list, so currentItem then returns nullptr.
    dbcAnyag->setCurrentIndex(m_items.empty() ? -1 : 0);
}

void CartTetelDialog::rbReceptClick()
{
    rbRecept->setChecked(true);
    dbcFokszam->setEnabled(false);
    fillItems();
    showItem();
}

void CartTetelDialog::rbAnyagClick()
{
    rbAnyag->setChecked(true);
    dbcFokszam->setEnabled(true);
    // A material list needs a ledger number, so the first one is taken when none is chosen yet.
    if (dbcFokszam->currentIndex() < 0 && dbcFokszam->count() > 0)
        dbcFokszam->setCurrentIndex(0);
    fillItems();
    showItem();
}

void CartTetelDialog::dbcFokszamClick()
{
    // The recipe list does not depend on the ledger number, so a change there while on recipes
    // reloads nothing.
    if (!anyag())
        return;
    fillItems();
    showItem();
}

int CartTetelDialog::exec(Mode mode, const QString& caption)
{
    // The mode is stored before the modal loop so that afterSave, called from inside it, sees it.
    m_mode = mode;
    setWindowTitle(caption);
    return widgets::ExecModal(this);
}

void CartTetelDialog::afterSave()
{
    if (m_mode == Mode::Modify) {
        if (m_ctx.GetDisplayModify())
            widgets::Information(widgets::msg::ModositasSikeres);
        accept();
        return;
    }
    if (m_ctx.GetDisplayNew())
        widgets::Information(widgets::msg::UjAdatBekerult);
    // The subclass empties the dialog first; only then does onSaved let the browse refill its
    // list.
    btnUjfelvitelClick();
    if (onSaved)
        onSaved();
}

}  // namespace gabrolix::alacarte
