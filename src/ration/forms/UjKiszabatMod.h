#pragma once

#include "shell/core/WorkContext.h"
// The two small dialogs of ration mode: TfrmUjKiszabat_mod changes or adds a total
// (TmpKiszabat_2.db), TfrmUjKiszabat_Mod3 changes or adds a detail line
// (TmpKiszabat.db). Both offer the materials of a ledger number that have stock at
// the ration date (Leltar.db), show the stock and unit of the chosen one and take a
// quantity with the material's rounding digits. They work on their opener's tables;
// the opener does the follow-up (spreading, pricing, splitting over meals).

#include <QDialog>
#include <functional>
#include <QString>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace gabrolix::db {
class Table;
}
namespace gabrolix::widgets {
class FlEdit;
}

namespace gabrolix::rationforms {

// What the dialogs use of their opener (the ration form, or an issue form of the
// same kind): its ledger numbers, materials, units and stock list, the table the
// dialog edits (its current row in modify mode) and the flag of an inserted row.
struct KiszabatOpener {
    db::Table* tblFokszam = nullptr;
    db::Table* tblAnyag = nullptr;
    db::Table* tblMertegys = nullptr;
    db::Table* tblLeltar = nullptr;
    db::Table* target = nullptr;
    bool* Added = nullptr;
    // Run inside the transaction of the dialog's write, before it: throws when the
    // opener may no longer write its tables (another workstation took them).
    std::function<void()> mayWrite;
};

class UjKiszabatDialog : public QDialog {
public:
    static constexpr int kModify = 1;
    static constexpr int kNew = 2;

    ~UjKiszabatDialog() override;

    // Prepare for a new row / for the opener's current row, then show modally.
    void ShowNew();
    void ShowModify();

    void dbcFokszamClick();
    void dbcAnyagClick();
    void btnRogzitClick();

    int Mode = 0;

    QComboBox* dbcFokszam = nullptr;
    QComboBox* dbcAnyag = nullptr;
    QLineEdit* edtAN = nullptr;
    QLabel* lblRakt = nullptr;
    widgets::FlEdit* edtMennyiseg = nullptr;
    QLabel* lblMertegys = nullptr;
    QPushButton* btnRogzit = nullptr;
    QPushButton* btnMegse = nullptr;
    QPushButton* btnSugo = nullptr;

protected:
    UjKiszabatDialog(const shell::WorkContext& ctx, const KiszabatOpener& opener, const QString& objectName, const QString& helpTopic,
                     const QString& newCaption, const QString& modifyCaption, QWidget* parent);

    // Mode 2: the row is inserted into the opener's table; false keeps the dialog open.
    virtual bool saveNew() = 0;
    // Posts the edited row of `target` in a transaction that runs the opener's check first.
    void PostChecked(db::Table& target);

    // The chosen material: the keys of the two boxes, false with no material.
    bool materialChosen() const;
    QString fokSzam() const;
    QString nyilvSzam() const;
    // The material's name where the opener's material table stands.
    QString anyagNev() const;
    double keszlet(const QString& fokSzam, const QString& nyilvSzam) const;

    const shell::WorkContext& m_ctx;
    KiszabatOpener m_opener;

    void done(int result) override;

private:
    struct Item {
        QString fokSzam, nyilvSzam, megnevezes, mertekegyseg;
        double keszletMenny = 0;
    };
    void fillMaterials(const QString& fokSzam);
    void materialInfo();
    void unitAndDigits();
    void setStock(double keszletMenny);
    void positionLedger(const QString& fokSzam);

    QStackedLayout* m_anyagPlace = nullptr;  // the material box, or the name field in its place
    QString m_newCaption, m_modifyCaption;
    std::vector<Item> m_items;  // the material list (dbcAnyag's rows)
};

// The totals of a ration.
class TfrmUjKiszabat_mod : public UjKiszabatDialog {
public:
    TfrmUjKiszabat_mod(const shell::WorkContext& ctx, const KiszabatOpener& opener, QWidget* parent = nullptr,
                       const QString& helpTopic = QStringLiteral("UjKiszabat_mod.htm"));

protected:
    bool saveNew() override;
};

// The detail lines of a ration.
class TfrmUjKiszabat_Mod3 : public UjKiszabatDialog {
public:
    TfrmUjKiszabat_Mod3(const shell::WorkContext& ctx, const KiszabatOpener& opener, QWidget* parent = nullptr);

protected:
    bool saveNew() override;
};

}  // namespace gabrolix::rationforms
