#pragma once
// Partners: suppliers and receivers of the stock documents. "00000" is the other
// partner, "00001" the institution itself, refreshed from the settings at start-up.

#include "master/CodeTable.h"

namespace gabrolix::db {
class DataSet;
}

namespace gabrolix::master {

// The masked fields as an empty edit leaves them (the engine keeps no trailing blanks).
inline const QString kUresTelefon = QStringLiteral("(  )   -    ");
inline const QString kUresAdoszam = QStringLiteral("        - -  ");
inline const QString kUresSzamlaszam = QStringLiteral("        -        -        ");

// The next identifier: the largest whole-number PartAzon of the rows plus one, five
// digits (six past 99999, which the save refuses).
QString ProposePartAzon(db::DataSet& partners);

// Writes the institution identity into partner "00001" of the store room. Skipped when
// the name is empty (a PC without the identity must not blank the shared row); an
// existing row gets only the fields that differ. True when something was written.
bool UpdateCegPartner(db::Database& database, int storeRoom, const QString& cegNev, const QString& cegIrsz,
                      const QString& cegVaros, const QString& cegCim);

class TfrmTallozasPartner : public CodeTableBrowse {
public:
    explicit TfrmTallozasPartner(shell::WorkContext& ctx, QWidget* parent = nullptr);
    // Start-up: partner "00001" of the active store room from the working context.
    static void UpdateCegPartner(shell::WorkContext& ctx);

protected:
    void openNew() override;
    void openModify() override;
    bool modifyRefused() override;
    bool deleteRefused() override;
    std::unique_ptr<report::Report> makeReport() override;
};

class TfrmUjPartner : public CodeTableEdit {
public:
    TfrmUjPartner(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);
    void btnUjfelvitelClick() override;

    QLineEdit *edtPartAzon = nullptr, *edtNev = nullptr, *edtIrszam = nullptr, *edtTelepules = nullptr,
              *edtUtca = nullptr, *edtTelefon = nullptr, *edtMobil = nullptr, *edtFAX = nullptr, *edtEmail = nullptr,
              *edtAdoszam = nullptr, *edtSzamlaszam = nullptr;

protected:
    void prepareNew() override;
    void loadCurrent() override;
    bool saveNew() override;
    bool saveModify() override;

private:
    bool checkFields();
    void fill(db::Table& t);
};

}  // namespace gabrolix::master
