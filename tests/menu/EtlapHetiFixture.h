#pragma once
// A week of menus for the weekly and the list print: meals, dishes with their
// nutrients per 100 portions and their ingredients, materials with nutrients per
// unit and allergen links, the allergen pictures in the program's Pictures folder.

#include "MasterFixture.h"

#include "report/PageModel.h"

#include <QDate>

class EtlapHetiTest : public MasterTest {
protected:
    void SetUp() override;

    static constexpr int kRoom = 1;
    // Monday of the fixture week (ISO week 12 of 2025).
    static QDate Hetfo() { return {2025, 3, 17}; }

    // Meals 01 Reggeli (type R), 02 Ebéd (E), 03 Vacsora (V); dishes 0001 Gulyásleves
    // (104600 kJ per 100 portions, ingredients Liszt and Tej), 0002 Rántott hús, 0003
    // Palacsinta; materials 001/0001 Liszt (KG), 002/0001 Tej (L, added sugar), 003/0001
    // Só (unit G, not in Mertegys.DB); allergens gluten, tej, tojas, zeller.
    void seed();
    qint64 addLine(const QDate& d, const char* etk, const char* fok, const char* kod, double menny);
    // Links a material to allergen picture names (contains, or may contain).
    void link(const char* fok, const char* nyilv, const QStringList& pictures, bool may = false);
    // Nine distinct pictures on the material 004/0001 Mogyorókrém (KG).
    void nineAllergens();
    // The fixture week's menu: two meals on five days, and a Saturday line.
    void seedWeek();
    // Copies the allergen pictures of the source tree into <programPath>/Pictures.
    void installPictures(const QString& from);
    static QString R(const char* file) { return QStringLiteral("\"Raktar_1\\%1\"").arg(QLatin1String(file)); }
};

// Texts of one page whose boxes (as printed, measured) intersect: "a | b" pairs.
QStringList Overlaps(const gabrolix::report::PageModel& model, int page);
