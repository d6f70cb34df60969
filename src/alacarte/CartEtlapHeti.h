#pragma once
// The à la carte weekly menu print without widgets (its week is the weekly menu's
// fill and grid over menu::CartForras): the dish groups of the list, and the texts of
// a printed cell, its nutrient labels and its allergens by name.

#include "menu/EtlapHeti.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::alacarte {

// Every dish group in code order, as the list shows it: "05 - Levesek".
QStringList CartCsoportLista(db::Database& db, int storeRoom);

// An allergen as a cell's marks name it: by its picture file (Allergen.DB Jeloles).
struct AllergenNev {
    QString jeloles, nev;
};
// Every allergen with a picture, by name (Hungarian order).
std::vector<AllergenNev> AllergenNevek(db::Database& db, int storeRoom);
// The names of the allergens that marks stand for, by name and once each; a mark
// that no allergen carries any more follows as it stands.
QStringList AllergenNevei(const QStringList& marks, const std::vector<AllergenNev>& allergens);

// The captions of a printed cell: "250KCal", "12g", ..., "12g/3g", and the two
// allergen texts "Allergén:" and "Tartalmazhat:" followed by the allergens' names.
struct CartCellaFeliratok {
    QString en, sz, fe, cu, zs, so, all, tar;
};
CartCellaFeliratok CartHetiFeliratok(const menu::TEtlapCella& c, const std::vector<AllergenNev>& allergens);
// Names joined by commas; a name holding a blank, a comma or a double quote is
// written in double quotes (a quote in it doubled).
QString AllergenSzoveg(const QStringList& marks);

}  // namespace gabrolix::alacarte
