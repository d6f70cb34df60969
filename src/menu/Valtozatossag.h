#pragma once
// The variety index of the menu of a period: how many dish kinds the catalogue
// has per group (F1..F4: soups, meat dishes, vegetable dishes, side dishes), how
// often dishes of each group were served (E1..E4), on how many days (D), the index
// Vm = sum F / sum E x 100 and the dishes served more than once.

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <utility>
#include <vector>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::menu {

constexpr int kValtCsoportok = 4;
constexpr int kMinNapok = 20;      // fewer food days are marked
constexpr double kMinMutato = 60;  // an index from 60 on is acceptable

struct ValtozatossagEredmeny {
    std::array<int, kValtCsoportok> F{};  // dish kinds of the catalogue
    std::array<int, kValtCsoportok> E{};  // dish lines served
    int D = 0;                            // food days
    int osszE() const;
    double Vm() const;                // 0 without dish lines
    double Vg(int group) const;       // group 0..3; 0 without lines of the group
    std::vector<std::pair<int, QString>> ismetlodo;  // count, dish name: by name
};

// Counts the dish lines of the meals dated from..to (both included); no meal: every
// count of the menu is 0 (the catalogue is counted all the same).
ValtozatossagEredmeny Valtozatossag(db::Database& db, int storeRoom, const QDate& from, const QDate& to,
                                    const QStringList& mealCodes);

// What the screen shows: the text and whether it is marked (days in red, an index
// that falls short in red; judged on the unrounded value).
struct MutatoText {
    QString text;
    bool jo = true;
};
MutatoText NapokText(int days);    // "19 < 20!" marked, "20" not
MutatoText MutatoOf(double vm);    // "60" good from 60 on; 59.6 shows "60" but falls short
QString MutatoFormat(double v);    // no decimals

}  // namespace gabrolix::menu
