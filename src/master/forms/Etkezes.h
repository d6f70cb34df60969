#pragma once
// Meal norms (Etknorma.DB), meal types (EtkTip.DB) and meals (Etkezesek.DB): the
// codes that menus, headcounts and ration issues refer to. TQrpEnorm is also the
// two-column list other screens rebind (QRLabel1 title, QRLabel4/QRDBText1 first
// column, QRLabel8/QRDBText3 second column).

#include "master/forms/CodeTable.h"
#include "master/forms/Reports.h"

#include <QDialog>
#include <memory>

class QComboBox;

namespace gabrolix::widgets {
class FlEdit;
}

namespace gabrolix::db {
class Query;
}

namespace gabrolix::master {

// A decimal edit of 0 to `maximum` that takes only what it can read: typing stays within
// the decimals, and text it cannot take (an empty one too) gives way to the last value
// taken as the field is left.
widgets::FlEdit* DecimalEdit(QWidget* parent, const QString& objectName, int decimals, double maximum);

class TQrpEnorm : public ListReport {
public:
    TQrpEnorm();
};

class TQrpEtk : public ListReport {
public:
    TQrpEtk();
};

// ---------------------------------------------------------------- meal norms

// The dialogs of the norms and the types: the code is taken as typed, only its
// uniqueness (exact, with case) is tested; the name is not tested.
class CodeAsTypedEdit : public KeyNameEdit {
public:
    QLineEdit* edtEkod = nullptr;

protected:
    CodeAsTypedEdit(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent, KeyNameDef def);
    std::optional<QString> newKey() override;
    bool saveNew() override;
    bool saveModify() override;
};

class TfrmUjENorm : public CodeAsTypedEdit {
public:
    TfrmUjENorm(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);
};

class TfrmTallozasENorm : public CodeTableOf<TfrmUjENorm, TQrpEnorm> {
public:
    explicit TfrmTallozasENorm(shell::WorkContext& ctx, QWidget* parent = nullptr);

};

// ---------------------------------------------------------------- meal types

class TfrmUjEtkezes : public CodeAsTypedEdit {
public:
    TfrmUjEtkezes(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);
};

class TfrmTallozasEtkezes : public CodeTableOf<TfrmUjEtkezes, TQrpEnorm> {
public:
    explicit TfrmTallozasEtkezes(shell::WorkContext& ctx, QWidget* parent = nullptr);

protected:
    std::unique_ptr<report::Report> makeReport() override;
};

// ---------------------------------------------------------------- meals

// The meal browse: the grid shows the meals joined with their types (a meal whose
// type is missing is not listed); the dialog, the print and the delete work on
// Etkezesek.DB itself.
class TfrmTallozasEtk : public CodeTableBrowse {
public:
    explicit TfrmTallozasEtk(shell::WorkContext& ctx, QWidget* parent = nullptr);

    enum Order { TipNorma = 0, Kod = 1, Megnevezes = 2 };

    db::Query& Nezet() const { return *qryEtk; }

    std::unique_ptr<db::Table> tblENorma, tblEtkTip;
    std::unique_ptr<db::Query> qryEtk;

protected:
    void openView() override;
    void refreshView() override;
    void applyOrder(const OrderEntry& order) override;
    // The table in its primary order: also the meals whose type is missing.
    db::DataSet& printSet() override;
    void openNew() override { openEdit(false); }
    void openModify() override { openEdit(true); }
    std::unique_ptr<report::Report> makeReport() override;

private:
    void openEdit(bool modify);
};

class TfrmUjEtk : public KeyedFieldsEdit {
public:
    // Works on the browse's meal table; the lookups list the norms and the types.
    TfrmUjEtk(const shell::WorkContext& ctx, db::Table& torzs, db::Table& eNorma, db::Table& etkTip, QWidget* parent = nullptr);
    void btnUjfelvitelClick() override;

    QLineEdit* edtEtKod = nullptr;
    QLineEdit* edtMegnev = nullptr;
    widgets::FlEdit* fleNorma = nullptr;
    QComboBox* dbcEtip = nullptr;
    QComboBox* dbcEnorma = nullptr;

protected:
    void prepareNew() override;
    void loadCurrent() override;
    KeyedInsert newRowKey() override;
    void fill(db::Table& t) override;
};

// The three menu items of Törzsadatok > Étkezések.
void RegisterEtkezesScreens();

}  // namespace gabrolix::master
