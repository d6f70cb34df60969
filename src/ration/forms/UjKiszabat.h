#pragma once

#include "shell/core/WorkContext.h"
#include "widgets/EntryDateBox.h"
// The ration parameters dialog: the date of a new ration and the meals to
// include, offering only meals whose headcount of that date is not issued yet.
// The opener sets it up, shows it through widgets::ExecModal, reads Datum() and
// SelectedEtkKodok(), and frees it. TfrmLekUjKiszabat is the same dialog over a
// date range for the usage planning.

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;

namespace gabrolix::ration {
struct NyitottEtkezes;
}

namespace gabrolix::rationforms {

using widgets::EntryDateBox;

class TfrmUjKiszabat : public QDialog {
public:
    explicit TfrmUjKiszabat(shell::WorkContext& ctx, QWidget* parent = nullptr);

    // Refills the meal list for the picker's date (or range) and selects every item.
    void FillEtkezesek();
    // The picker's change handler; the opener calls it after setting the date.
    void dtpKezdetChange();
    void lblSelectClick();
    void lbldselectClick();

    // Shows the dialog; true when it closed with OK and at least one item selected,
    // with the date and the codes (first two characters) of the selected items.
    bool Kerdez(QDate& datum, QStringList& codes);
    // The chooser of the items a material added by hand goes to: the list of `datum`,
    // the picker fixed, only the items of `codes`, none selected; the chosen items' texts
    // ("01-Ebéd"), none when cancelled. `single`: one item at most.
    QStringList Valaszt(const QDate& datum, const QStringList& codes, bool single);

    // Result for the opener.
    QDate Datum() const;
    // The codes (first two characters) of the selected items, in list order.
    QStringList SelectedEtkKodok() const;

    QLabel* Label1 = nullptr;
    EntryDateBox* dtpKezdet = nullptr;
    QLabel* Label3 = nullptr;      // the range dialog's "Végdátum:"
    QDateEdit* dtpVeg = nullptr;   // the range dialog's last day
    QLabel* Label2 = nullptr;
    QListWidget* lstEtkezesek = nullptr;
    QLabel* lblSelect = nullptr;
    QLabel* lbldselect = nullptr;
    QPushButton* btnRogzit = nullptr;
    QPushButton* btnMegse = nullptr;
    QPushButton* btnSugo = nullptr;

protected:
    struct Setup {
        const char* objectName;
        QString caption;
        QString dateLabel;
        QString helpTopic;
        bool range = false;       // a second date, the last day of a range
        bool openDaysOnly = true; // no day up to the last closed one
        // What the list offers for a date ("01-Ebéd" of each item); unset: the meals with an
        // open headcount (the à la carte issue offers its dish groups).
        std::function<std::vector<ration::NyitottEtkezes>(const QDate&)> kinalat = {};
    };
    TfrmUjKiszabat(shell::WorkContext& ctx, QWidget* parent, const Setup& setup);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    shell::WorkContext& m_ctx;
    std::function<std::vector<ration::NyitottEtkezes>(const QDate&)> m_kinalat;
};

// The usage planning's range and meals ("Anyagfelhasználás tervezés"): no earliest
// day, both dates today at opening; the meals open on some day of the range.
class TfrmLekUjKiszabat : public TfrmUjKiszabat {
public:
    explicit TfrmLekUjKiszabat(shell::WorkContext& ctx, QWidget* parent = nullptr);
    QDate VegDatum() const;
};

}  // namespace gabrolix::rationforms
