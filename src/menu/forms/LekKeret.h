#pragma once
// What the menu prints and the variety index share on screen: the year box
// (with the date range, for the list and the index), the meal list with
// " Összes kijelölése " and "Kijelölés törlése", and the buttons "Indít",
// "&Nyomtat", "&Súgó" and "&Bezár". A screen derives from it beside QDialog, so
// the controls are its own members by their names.

#include "widgets/RunState.h"

#include <QAbstractItemView>
#include <QStringList>
#include <memory>

class QComboBox;
class QDateEdit;
class QDialog;
class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;

namespace gabrolix::shell {
class ProgressMessage;
}

namespace gabrolix::menu {

class LekKeret {
public:
    virtual ~LekKeret() = default;

    QComboBox* cmbEv = nullptr;
    QDateEdit* dtpDatumtol = nullptr;  // with the date range only
    QDateEdit* dtpDatumig = nullptr;
    QListWidget* lbxEtkezesek = nullptr;
    QLabel* lblSelect = nullptr;
    QLabel* lbldselect = nullptr;
    QPushButton *BitBtn1 = nullptr, *btnNyomtat = nullptr, *btnSugo = nullptr, *btnKilep = nullptr;
    // The line over the result while a change of a control has overtaken it (placed by the screen).
    QLabel* lblNemAktualis = nullptr;
    // Whether what "Indít" built still answers the controls the screen watches (those
    // its print's header states): a change of one, or a build that fails, disables
    // "&Nyomtat" until a build ends well.
    widgets::RunState* runState = nullptr;

    // " Összes kijelölése ": every meal (nothing more on a single-choice list), no
    // selection handler asked; "Kijelölés törlése": none.
    void lblSelectClick();
    void lbldselectClick();
    // The year typed or chosen: the date range follows it.
    virtual void cmbEvChange();

protected:
    struct Options {
        bool dates = true;
        QAbstractItemView::SelectionMode mode = QAbstractItemView::MultiSelection;
        QString helpTopic;
    };
    // Makes the controls on `form`; "&Bezár" closes it, "&Súgó" shows the topic.
    void BuildLekKeret(QDialog* form, const Options& options);
    // "Év:" in row 0 and, with the dates, "Dátumtól:" and "Dátumig:" in rows 1 and 2.
    QGridLayout* whenLayout = nullptr;
    // "Étkezések:", the list, the two labels under it.
    QGridLayout* mealsLayout = nullptr;
    // "Indít" and "&Nyomtat" over each other, "&Súgó" and "&Bezár" beside them.
    QGridLayout* ButtonGrid() const;
    // The selected items in list order.
    QStringList SelectedItems() const;

    // While a query runs: "Indít" disabled and the progress box up, both undone however
    // it ends; what was built stale until the screen tells runState it ran.
    class Fut {
    public:
        explicit Fut(const LekKeret& keret);
        ~Fut();
        Fut(const Fut&) = delete;
        Fut& operator=(const Fut&) = delete;

    private:
        widgets::RunState::Running m_running;
        std::unique_ptr<shell::ProgressMessage> m_progress;
    };
};

}  // namespace gabrolix::menu
