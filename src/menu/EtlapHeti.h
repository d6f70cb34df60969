#pragma once
// The weekly and the list menu print without widgets: the ISO week list of a
// year, the work table TmpEtlapHeti.DB (one row per menu line with the nutrients
// of one portion and the allergen lists), the cells of the weekly grid with their
// sums and allergen marks, and the picture slots of the prints. The à la carte
// weekly print fills the same table from its own menu (EtlapHetiForras) and
// builds its grid with the same cells.

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace gabrolix::db {
class Database;
class Query;
}  // namespace gabrolix::db

namespace gabrolix::menu {

// ---- weeks

struct HetiIdoszak {
    QDate first, last;
};
constexpr int kHetekSzama = 53;

// Entries 1..53 (index 0..52): the Monday of ISO week w and its Friday (fiveDays) or
// Sunday. Entry 53 is the week after week 52, whether or not the year has a week 53.
std::vector<HetiIdoszak> Hetek(int year, bool fiveDays);
// "12. hét 2025. 03. 17. - 2025. 03. 21."
QString HetText(int week, const HetiIdoszak& p);
// The item the week list starts on: the current month's number counted as a week
// (March: week 3) in the current year, week 1 in any other; 0-based.
int AlapHetIndex(int year, const QDate& today);

// ---- the allergen lists of the work table: "\"a.bmp\",\"b.bmp\","

QString AllergenListText(const QStringList& marks);
// Split at commas outside quotes, quotes removed, empty entries dropped.
QStringList ParseAllergenList(const QString& text);
// Merges marks into a list kept sorted without regard to case, once each.
void MergeAllergenek(QStringList& sorted, const QStringList& marks);

// ---- the work table

// One row of TmpEtlapHeti.DB.
struct EtlapHetiSor {
    qint64 etlapAzon = 0;
    QDate datum;
    QString etkKod, etkTip, megnevezes;
    double mennyiseg = 0;
    QString mertekegyseg, fokSzam, nyilvSzam, tip, enorma;
    // Of one portion; nothing where the source has no value.
    std::optional<double> energia, feherje, zsir, szenhidrat, hCukor, hSo, zsirTe, cukor, so;
    double kaloria = 0;  // kcal, two decimals
    QStringList allergen, tartalmazhat;  // the marks in the order the allergen query gives them
};

// Where the menu lines come from: the daily menu and its meals, or the à la carte
// menu and its dish groups (table and field names, never user input).
struct EtlapHetiForras {
    QString menuTable;      // lines: EtlapAzon, Datum, FokSzam, Etelkod, Mennyiseg and the code field
    QString menuCode;       // the line's meal or group code
    QString groupTable;     // the meals or groups
    QString groupCode;      // their key
    QString groupName;      // their name
    QString groupTip;       // the meal type, empty: none
    QString groupEnorma;    // the meal norm, empty: none
};
EtlapHetiForras EtkezesForras();  // Etlap.DB and Etkezesek.DB
EtlapHetiForras CartForras();     // CartEtlap.DB and CartCsop.db

// Empties the store room's TmpEtlapHeti.DB and fills it with the menu lines dated
// from..to of the given codes (none: no rows): dish rows per 100 portions scaled to
// the line, material rows per unit, kcal, allergen lists. Lines whose dish, material,
// meal or (materials) unit is missing give no row. One transaction; the rows
// written, in EtlapAzon order. `readBack`, when given, is opened on the table's rows
// in Datum, meal name, item name order inside that transaction, so it shows this
// build even when another workstation refills the table right after.
std::vector<EtlapHetiSor> FillTmpEtlapHeti(db::Database& db, int storeRoom, const QDate& from, const QDate& to,
                                           const QStringList& mealCodes,
                                           const EtlapHetiForras& forras = EtkezesForras(),
                                           db::Query* readBack = nullptr);

// ---- the weekly grid

constexpr int kSorok = 5;   // meal rows
constexpr int kNapok = 7;   // Monday..Sunday

// A cell: the sums of its rows and their allergen marks, sorted without regard to
// case and once each.
struct TEtlapCella {
    double Energia = 0, Feherje = 0, Zsir = 0, Szenhidrat = 0, HCukor = 0, HSo = 0, ZsirTe = 0, Cukor = 0, So = 0,
           Kaloria = 0;
    QStringList Allergenek;    // contains
    QStringList Tartalmazhat;  // may contain
    int AllergenDb = 0;
    void add(const EtlapHetiSor& row);
};

struct EtlapHetiRacs {
    std::array<QString, kSorok> sorCim;  // "code name"; empty: no meal in that row
    std::array<std::array<QStringList, kNapok>, kSorok> tetelek;  // the item names of each cell
    std::array<std::array<TEtlapCella, kNapok>, kSorok> Cellak;
};

enum class SorRend {
    TipEnorma,  // the meals by type, then norm (the weekly menu)
    Kod,        // by code, then name (the à la carte groups)
};
// The first five meals of the rows, as "code name".
std::array<QString, kSorok> SorCimek(const std::vector<EtlapHetiSor>& rows, SorRend rend);
// The cells of the given row titles from day `from` on: the rows of a cell's day and
// meal code (the title's first two characters) in EtlapAzon order.
EtlapHetiRacs BuildEtlapHetiRacs(const std::vector<EtlapHetiSor>& rows, const QDate& from,
                                 const std::array<QString, kSorok>& sorCim);

// The captions of a cell's nutrient labels on the weekly print: energy
// "250KCal/1046KJ", carbohydrate, protein and sugar "0.0g", fat "12.5g/3g", salt "0.00g".
struct CellaFeliratok {
    QString en, sz, fe, cu, zs, so;
};
CellaFeliratok HetiFeliratok(const TEtlapCella& c);

// ---- pictures

// The picture files of a cell or line: up to 8 marks in slots 1..n; 9 or more give
// the first 7 and the warning picture.
QStringList KepSlotok(const QStringList& marks);
inline const QString kFigyelemKep = QStringLiteral("figyelem.bmp");
inline const QString kFeherKep = QStringLiteral("feher.bmp");
constexpr int kKepSlotok = 8;

}  // namespace gabrolix::menu
