#pragma once
// The two prints of the recipe browse: the sheet of one dish over its ingredient
// lines, and the list of every dish with its lines.

#include "master/forms/Reports.h"

namespace gabrolix::db {
class Database;
class DataSet;
class Query;
}  // namespace gabrolix::db

namespace gabrolix::menu {

struct ReceptContext;

// One dish: its header data above, its lines (Megnevezes, Mennyiseg, Megnevezes_1),
// the nutrients of one portion and the preparation text below.
class TqrpRecept : public master::ListReport {
public:
    TqrpRecept();
    // Takes the header fields from the dish's ReceptFej.DB row (the current row of `fej`).
    void SetRecept(db::DataSet& fej);
};

// Every dish with lines: a group per dish code over the rows of ListQuery().
class TqrpReceptLista : public master::ListReport {
public:
    TqrpReceptLista();
    // The headers joined with their lines and materials, by norm, dish name and material name.
    static QString ListQuery(const ReceptContext& ctx);
};

}  // namespace gabrolix::menu
