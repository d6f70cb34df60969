#pragma once
// Allergens: a two-digit code, a name and the picture that marks the allergen on
// the menu prints. The picture is a 32x32 bitmap in the Pictures folder of the
// program, referred to by its file name only.

#include "master/Codes.h"
#include "master/forms/CodeTable.h"
#include "master/forms/Reports.h"

class QLabel;
class QPushButton;

namespace gabrolix::master {

class TfrmUjAllergen : public KeyNameEdit {
public:
    TfrmUjAllergen(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);

    // The picture button: a file from the Pictures folder.
    void bbtOpenPictureClick();

    QLineEdit* edtAllergen = nullptr;
    QLineEdit* edtJelzes = nullptr;
    QPushButton* bbtOpenPicture = nullptr;
    QLabel* imgJelzes = nullptr;

protected:
    void fillExtra(db::Table& t) override;
    void resetExtra() override;
    void loadExtra() override;
    void prepareNew() override;

private:
    // Shows Pictures/<name> in the preview; nothing when there is no such picture.
    void showPicture(const QString& name);
    QString m_lastFile;  // the picture dialog starts from the previous choice
};

class TfrmTallozasAllergen : public CodeTableOf<TfrmUjAllergen> {
public:
    explicit TfrmTallozasAllergen(shell::WorkContext& ctx, QWidget* parent = nullptr);

protected:
    std::unique_ptr<report::Report> makeReport() override;
};

// The list with each allergen's picture.
class TqrpAllergen : public ListReport {
public:
    explicit TqrpAllergen(const QString& picturesDir);
};

}  // namespace gabrolix::master
