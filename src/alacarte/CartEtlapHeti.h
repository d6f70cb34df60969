#pragma once
// The à la carte weekly menu print without widgets (its week is the weekly menu's
// fill and grid over menu::CartForras): the dish groups of the list, and the texts of
// a printed cell, its nutrient labels and its allergen marks as text.

#include "menu/EtlapHeti.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::alacarte {

// Every dish group in code order, as the list shows it: "05 - Levesek".
QStringList CartCsoportLista(db::Database& db, int storeRoom);

// The captions of a printed cell: "250KCal", "12g", ..., "12g/3g", and the two
// allergen texts "Allergén:" and "Tartalmazhat:" followed by the marks.
struct CartCellaFeliratok {
    QString en, sz, fe, cu, zs, so, all, tar;
};
CartCellaFeliratok CartHetiFeliratok(const menu::TEtlapCella& c);
// Marks joined by commas; a mark holding a blank, a comma or a double quote is
// written in double quotes (a quote in it doubled).
QString AllergenSzoveg(const QStringList& marks);

}  // namespace gabrolix::alacarte
