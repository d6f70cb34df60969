// The declarations of every table: fields in physical order, keys and indexes.
// Positional readers depend on the field order, so keep it as it is.

#include "db/Schema.h"

#include "db/FoodGroups.h"

#include <QDate>

namespace gabrolix::db::schema {
namespace {

FieldDef A(const char* name, int size) { return {name, FieldType::Alpha, size}; }
FieldDef N(const char* name) { return {name, FieldType::Number, 0}; }
FieldDef M(const char* name) { return {name, FieldType::Money, 0}; }
FieldDef L(const char* name) { return {name, FieldType::Long, 0}; }
FieldDef AI(const char* name) { return {name, FieldType::AutoInc, 0}; }
FieldDef B(const char* name) { return {name, FieldType::Logical, 0}; }
FieldDef D(const char* name) { return {name, FieldType::Date, 0}; }
FieldDef Memo(const char* name) { return {name, FieldType::Memo, 0}; }

// A named index, or an unnamed one backing a field-list ordering.
IndexDef Ix(const char* name, QStringList fields) { return {name, std::move(fields)}; }
IndexDef Covering(const char* name, QStringList fields, QStringList covering)
{
    IndexDef ix{name, std::move(fields)};
    ix.covering = std::move(covering);
    return ix;
}
// Menu views order names without regard to case.
IndexDef Ci(const char* name, QStringList fields) {
    IndexDef ix{name, std::move(fields)};
    ix.caseInsensitive = true;
    return ix;
}
IndexDef Uq(QStringList fields) {
    IndexDef ix{QString(), std::move(fields)};
    ix.unique = true;
    return ix;
}

TableDef T(const char* fileName, std::vector<FieldDef> fields, QStringList primaryKey = {},
           std::vector<IndexDef> indexes = {}) {
    TableDef t;
    t.fileName = fileName;
    t.fields = std::move(fields);
    t.primaryKey = std::move(primaryKey);
    t.indexes = std::move(indexes);
    return t;
}
TableDef Recreated(TableDef t) {
    t.recreatedAtRunTime = true;
    return t;
}
TableDef Root(TableDef t) {
    t.location = TableLocation::Root;
    return t;
}

// Tables nothing reads or writes; they only have to exist.
TableDef Placeholder(const char* fileName) { return T(fileName, {AI("Azon")}, {"Azon"}); }

// The ration line without an id. The issues copy lines into their archives by position and
// read the dish name there: position 4 here, position 5 behind an id.
std::vector<FieldDef> RationLineBody() {
    return {A("FokSzam", 4), A("NyilvSzam", 4), N("Mennyiseg"),  A("Mertekegyseg", 20), A("Megnevezes", 58),
            D("Datum"),      A("EtkKod", 2),    A("EtkTip", 50), L("Letszam"),          M("Norma_fo"),
            M("Norma_etk"),  M("NyilvAr"),      M("Anyagar")};
}

// The readable view of a menu: TmpEtlap.db and the planning's copy.
TableDef MenuView(const char* fileName) {
    return T(fileName,
             {L("EtlapAzon"), D("Datum"), A("EtkKod", 2), A("EtkTip", 50), A("Megnevezes", 58), N("Mennyiseg"),
              A("Mertekegyseg", 20), A("FokSzam", 4), A("NyilvSzam", 4), A("Tip", 2), A("Enorma", 2)},
             {"EtlapAzon"},
             {Ci("OrderTip", {"Datum", "Tip", "Enorma", "EtkTip", "Megnevezes"}), Ci("OrderEtel", {"Megnevezes"}),
              Ci("OrderDatum", {"Datum", "EtkTip", "Megnevezes"})});
}

// Ration detail lines with their id.
TableDef RationLines(const char* fileName) {
    std::vector<FieldDef> f{AI("Azon")};
    for (FieldDef& fd : RationLineBody()) f.push_back(std::move(fd));
    return T(fileName, std::move(f), {"Azon"});
}

// Ration totals per material.
TableDef RationTotals(const char* fileName) {
    return T(fileName,
             {A("FokSzam", 4), A("NyilvSzam", 4), A("Megnevezes", 50), N("Mennyiseg"), N("KeszletMennyiseg"),
              A("Mertekegyseg", 4)},
             {"FokSzam", "NyilvSzam"}, {Ix("OrderMegnevezes", {"Megnevezes"})});
}

// The readable view of the à la carte menu: the lines and the browse's copy.
TableDef CartMenuView(const char* fileName) {
    return T(fileName,
             {L("EtlapAzon"), D("Datum"), A("Megnev", 50), A("Csoport", 2), A("Megnevezes", 58), N("Mennyiseg"),
              A("Mertekegyseg", 20), A("Fokszam", 4), A("Etelkod", 4), L("Letszam"), M("NettoAnyag")},
             {"EtlapAzon"},
             {Ci("OrderDatum", {"Datum", "Csoport", "Megnevezes"}), Ci("OrderEtel", {"Megnevezes"}),
              Ci("OrderTip", {"Csoport", "Megnevezes"})});
}

TableDef Private(TableDef t) {
    t.location = TableLocation::Connection;
    return t;
}

// An E/M pair for every food group shipped in Anyagcsoport.DB; a group added later
// adds its pair to the file (AddFoodGroupNormColumns).
std::vector<FieldDef> TapRendeletFields() {
    std::vector<FieldDef> f{A("Megnevezes", 50)};
    for (const ShippedRow& g : ShippedFoodGroups()) {
        f.push_back({QString(QLatin1String("E") + QLatin1String(g.key)), FieldType::Number, 0});
        f.push_back({QString(QLatin1String("M") + QLatin1String(g.key)), FieldType::Number, 0});
    }
    for (const char* nutrient : {"Energia", "Kaloria", "Feherje", "AFeherje", "Zsir", "ZsirTe", "Chidrat",
                                 "Cukor", "So", "Hamu", "Rost", "Transz", "Koleszterin", "Kalcium"}) {
        f.push_back({QString(QLatin1String("E") + QLatin1String(nutrient)), FieldType::Number, 0});
        f.push_back({QString(QLatin1String("M") + QLatin1String(nutrient)), FieldType::Number, 0});
    }
    return f;
}

std::vector<TableDef> BuildStoreRoomTables() {
    std::vector<TableDef> t;
    t.reserve(52);

    // VAT rate history: a group's rate from a start date on.
    t.push_back(T("Afa.DB", {A("AfaKod", 2), A("AfaCsoport", 2), D("Datum"), N("AfaErtek")}, {"AfaKod"},
                  {Ix("OrderDatum", {"Datum", "AfaErtek"}), Ix("OrderErtek", {"AfaErtek", "Datum"}),
                   Ix("OrderCsopDate", {"AfaCsoport", "Datum"})}));

    // Allergens with the picture that marks them on menus.
    t.push_back(T("Allergen.DB", {A("AzonAl", 2), A("Allergen", 50), A("Jeloles", 16)}, {"AzonAl"},
                  {Ix("", {"Allergen"})}));

    // Allergens a material contains.
    t.push_back(T("AllergenAny.DB", {A("AzonAl", 2), A("Fokszam", 3), A("NyilvSzam", 4)},
                  {"AzonAl", "Fokszam", "NyilvSzam"}, {Ix("", {"Fokszam", "NyilvSzam"})}));

    // Allergens a material may contain.
    t.push_back(T("AllergenAnyT.DB", {A("AzonAl", 2), A("Fokszam", 3), A("NyilvSzam", 4)},
                  {"AzonAl", "Fokszam", "NyilvSzam"}, {Ix("", {"Fokszam", "NyilvSzam"})}));

    // Raw materials with stock, price and nutrients per unit of measure.
    t.push_back(T("Anyag.DB",
                  {A("FokonyviSzam", 3), A("NyilvSzam", 4), A("Megnevezes", 50), A("Csoport", 2),
                   A("Mertekegyseg", 4), N("MenySzorzo"), A("AfaCsoport", 2), M("NyilvAr"),
                   N("KeszletMennyiseg"), M("KeszletErtek"), L("Kerekites"), N("KeszletMin"), N("KeszletMax"),
                   N("LeltarMennyiseg"), N("Energia"), N("Feherje"), N("AllatiFeh"), N("Zsir"), N("ZsirTe"),
                   N("Transz"), N("Szenhidrat"), N("Cukor"), N("Hamu"), N("Rost"), N("Koleszterin"), N("So"),
                   N("Kalcium"), A("Vkod", 2), B("Hso"), B("Hcukor")},
                  {"FokonyviSzam", "NyilvSzam"},
                  {Ix("OrderMegn", {"Megnevezes"}), Ix("", {"FokonyviSzam", "Megnevezes"}),
                   Ix("", {"Megnevezes"}), Ix("", {"Csoport"}), Ix("", {"KeszletMennyiseg"}),
                   // The code tables refuse deleting a code while a material carries it.
                   Ix("", {"Mertekegyseg"}), Ix("", {"AfaCsoport"}), Ix("", {"Vkod"})}));

    // Food groups (shipped).
    t.push_back(T("Anyagcsoport.DB", {A("Kod", 2), A("Megnevezes", 50)}, {"Kod"}));

    // À la carte sale prices of dishes and materials.
    t.push_back(
        T("CartBear.DB",
          {A("FokSzam", 4), A("Etelkod", 4), N("Haszonkulcs"), M("Fixar"), D("Datum"), A("AfaCsoport", 2)},
          {"FokSzam", "Etelkod"}));

    // À la carte dish groups.
    t.push_back(T("CartCsop.db", {A("Csoport", 2), A("Megnev", 50)}, {"Csoport"}, {Ix("", {"Megnev"})}));

    // Daily à la carte menu; NettoAnyag -1 = not issued yet.
    t.push_back(T("CartEtlap.DB",
                  {AI("EtlapAzon"), D("Datum"), A("Csoport", 2), A("FokSzam", 4), A("Etelkod", 4),
                   N("Mennyiseg"), L("Letszam"), N("NettoAnyag")},
                  {"EtlapAzon"},
                  // A dish group or a price may not be deleted while a line uses it.
                  {Ix("OrderDatum", {"Datum"}), Ix("", {"Csoport"}), Ix("", {"Etelkod", "FokSzam"})}));

    // Archive of issued à la carte lines: TmpCartKiszabat.db field for field.
    t.push_back(T("CartKiszabat.db", RationLineBody()));

    // Meals with their money norm per portion.
    t.push_back(T("Etkezesek.DB",
                  {A("EtkTip", 2), A("Megnevezes", 30), M("Norma"), A("Enorma", 2), A("Tip", 2)},
                  {"EtkTip"}));

    // Meal norms.
    t.push_back(T("Etknorma.DB", {A("Enorma", 2), A("Megnevezes", 30)}, {"Enorma"}));

    // Meal types.
    t.push_back(T("EtkTip.DB", {A("EtkAzon", 2), A("Megnevezes", 20)}, {"EtkAzon"}));

    // Daily menu lines per person; FokSzam "1000" marks a dish.
    t.push_back(
        T("Etlap.DB",
          {AI("EtlapAzon"), D("Datum"), A("EtkTip", 2), A("FokSzam", 4), A("Etelkod", 4), N("Mennyiseg")},
          {"EtlapAzon"},
          // A dish or a meal may not be deleted while a menu line uses it.
          {Ix("OrderDatum", {"Datum"}), Ix("", {"Etelkod", "FokSzam"}), Ix("", {"EtkTip"})}));

    // Dish kinds of the variety index (shipped); the first digit is the group.
    t.push_back(T("Etelfeleseg.DB", {A("ValtAzon", 4), A("Etelfeleseg", 60)}, {"ValtAzon"}));

    // General-ledger numbers.
    t.push_back(T("Fokszam.DB", {A("FokonyviSzam", 3), A("Megnevezes", 50)}, {"FokonyviSzam"},
                  {Ix("", {"Megnevezes"})}));

    // Archive of issued ration lines: own id, the TmpKiszabat.db lines, the document number.
    {
        std::vector<FieldDef> f{AI("KiszAzon")};
        for (FieldDef& fd : RationLineBody()) f.push_back(std::move(fd));
        f.push_back(A("BizSzam", 8));
        // The analyses read a period's lines of chosen meals from the index alone.
        t.push_back(T("Kiszabat.db", std::move(f), {"KiszAzon"},
                      {Ix("", {"Datum", "EtkKod", "Norma_etk", "FokSzam", "NyilvSzam", "EtkTip", "Mennyiseg",
                               "Anyagar"})}));
    }

    // Book stock at a date, as the last stock run left it.
    t.push_back(T("Leltar.db",
                  {A("FokSzam", 3), A("NyilvSzam", 4), A("Megnevezes", 50), A("Mertekegyseg", 4), N("Szorzo"),
                   N("KeszletMenny"), M("KeszletErtek"), M("KeszletAFA"), M("KeszletBrutto"), M("NyilvAr")},
                  {"FokSzam", "NyilvSzam"}, {Ix("OrderMegn", {"Megnevezes"})}));

    // Daily headcount per meal.
    t.push_back(T("Letszam.DB", {D("Datum"), A("Etkezesek", 2), L("Letszam"), B("Kiadva"), A("Mozgnem", 2)},
                  {"Datum", "Etkezesek"}));

    // Who took the ration's work tables last (a new ration, a resume, a dropped one): one
    // row per work, so that a screen whose tables another workstation took is refused.
    // The started ration's day and meals (a JSON list of codes) belong to it: they hold
    // while KiszabatValtozat is Valtozat (a program that does not know them leaves them).
    // So does who computed it, kept through every resume, while KeszitoValtozat is.
    t.push_back(T("Lock.db",
                  {AI("Azon"), A("Munka", 20), A("Gep", 64), A("Felhasznalo", 20),
                   {"Idopont", FieldType::Timestamp, 0}, L("Valtozat"), D("KiszabatDatum"), Memo("EtkKodok"),
                   L("KiszabatValtozat"), A("KeszitoGep", 64), A("KeszitoFelhasznalo", 20),
                   {"KeszitoIdopont", FieldType::Timestamp, 0}, L("KeszitoValtozat")},
                  {"Azon"}));

    // Units of measure.
    t.push_back(
        T("Mertegys.DB", {A("MertKod", 4), A("Megnevezes", 20)}, {"MertKod"}, {Ix("", {"Megnevezes"})}));

    // Movement types; "00".."08" are factory rows.
    t.push_back(T("Mozgnem.DB", {A("MozgnemKod", 2), A("Megnevezes", 50), A("Irany", 2)}, {"MozgnemKod"},
                  {Ix("", {"Megnevezes"}), Ix("", {"Irany"})}));

    // Work years; at most one is active.
    t.push_back(T("Munkaev.DB", {A("MunkaEv", 4), B("AktivEv")}, {"MunkaEv"}));

    // Month closings; the greatest date is the last closed day.
    t.push_back(T("Napizaras.DB", {D("Datum"), A("Megjegyzes", 30), A("User", 20)}, {"Datum"}));

    // Partners; "00000" other partner, "00001" the institution itself.
    t.push_back(T(
        "Partner.DB",
        {A("PartAzon", 5), A("Nev", 50), A("Irszam", 8), A("Telepules", 20), A("Utca", 30), A("Telefon", 12),
         A("Mobil", 12), A("FAX", 12), A("E-mail", 30), A("Adoszam", 13), A("Szamlaszam", 26)},
        {"PartAzon"},
        {Ix("OrderNev", {"Nev"}), Ix("OrderIrszam", {"Irszam"}),
         Ix("OrderTelepules", {"Telepules", "Irszam"})}));

    // Stock ledger. OrderCal leads with the material key so the walk's filter uses it.
    // Sorszam is "yyyy/nnnnn" but the counter may outgrow five digits, hence the spare width.
    t.push_back(
        T("Raktar.DB", {AI("RaktAzon"),  A("BizSzam", 8),   D("Datum"),        A("BK", 2),    A("Mozgnem", 2),
                        A("FokSzla", 3), A("NyilvSzam", 4), A("PartAzon", 5),  A("User", 20), A("AfaKod", 2),
                        N("TetelMenny"), M("TetelErtek"),   M("AfaErtek"),     M("Brutto"),   M("BeAr"),
                        M("KiAr"),       N("KeszletMenny"), M("KeszletErtek"), B("Stat"),     D("Lejarat"),
                        A("Sorszam", 13)},
          {"RaktAzon"},
          {Ix("OrderCal", {"FokSzla", "NyilvSzam", "Datum", "BK", "Mozgnem", "RaktAzon"}),
           // A document's rows (number, date, direction): the posting's checks, its identifier, the proposal.
           Ix("OrderBizSzam", {"BizSzam", "Datum", "BK"}),
           // The document lists' order (direction, date, document, material), carrying what
           // their rows are filtered, checked and summed by and what the book stock sums: a
           // list or a book stock reads one range of it for its period, never the table.
           Covering("OrderLista", {"BK", "Datum", "BizSzam", "FokSzla", "NyilvSzam"},
                    {"Mozgnem", "PartAzon", "AfaKod", "TetelMenny", "TetelErtek", "AfaErtek", "Brutto"}),
           // The material usage's order (material, direction, date), carrying what its rows are
           // filtered and summed by: a material's rows of one direction and period are one range.
           Covering("OrderFelh", {"FokSzla", "NyilvSzam", "BK", "Datum"},
                    {"Mozgnem", "PartAzon", "AfaKod", "TetelMenny", "TetelErtek"}),
           // Movement types and partners refuse deletion while a ledger row carries them.
           Ix("", {"Mozgnem"}), Ix("", {"PartAzon"}),
           // The analyses sum the value of a period's ration-issue rows from the index alone.
           Ix("", {"Stat", "Datum", "Mozgnem", "TetelErtek"})}));

    // Recipe ingredient lines per 100 portions.
    t.push_back(T("Recept.DB",
                  {AI("ReceptAzon"), A("EtelKod", 4), A("FokSzla", 3), A("NyilvSzam", 4), N("Mennyiseg")},
                  {"ReceptAzon"},
                  // A material may not be deleted while a recipe line uses it.
                  {Ix("", {"EtelKod"}), Ix("", {"FokSzla", "NyilvSzam"})}));

    // Dish headers with totals per 100 portions; a copy appends "-Másolat" to a 50-character name.
    t.push_back(T("ReceptFej.DB",
                  {A("EtelKod", 4),  A("Megnevezes", 58), M("Netto"),  M("Afa"),    A("Enorma", 2),
                   N("Energia"),     N("Feherje"),        N("Allati"), N("Zsir"),   N("ZsirTe"),
                   N("Transz"),      N("Szenhidrat"),     N("Cukor"),  N("Hamu"),   N("Rost"),
                   N("Koleszterin"), N("Kalcium"),        N("So"),     N("HCukor"), N("HSo"),
                   D("LetrDat"),     D("ModDat"),         D("UseDat"), D("EndDat"), A("ValtAzon", 4),
                   Memo("Leiras")},
                  {"EtelKod"}, {Ix("OrderMegnev", {"Megnevezes", "Enorma"}), Ix("OrderNorma", {"Enorma"})}));

    // Running document identifier per year; the counter may outgrow five digits.
    t.push_back(T("Sorszam.DB", {A("Ev", 4), A("Sorsz", 8)}, {"Ev"}));

    // Saved summary periods.
    t.push_back(T("Tablo.DB", {A("Tabloszam", 3), D("NyitoDatum"), D("ZaroDatum")}, {"Tabloszam"}));

    // Daily nutrition norms per age group (shipped); one E/M pair per food group.
    {
        TableDef norms = T("TapRendelet.DB", TapRendeletFields(), {"Megnevezes"});
        norms.foodGroupColumns = true;
        t.push_back(std::move(norms));
    }

    // Actual usage by movement type; one type may give a receipt and an issue row.
    t.push_back(
        T("TmpAnyagFelh.db", {A("MozgnemKod", 2), A("Mozgasnem", 50), M("BeErt"), M("KiErt"), M("Ertek")}));

    // Detailed actual usage, one row per material in insertion order.
    t.push_back(T("TmpAnyagFelhReszl.db",
                  {A("Fokszla", 3), A("NyilvSzam", 4), A("AnyagNev", 50), A("Mertegys", 4), N("BeMenny"),
                   N("KiMenny"), N("Menny"), M("BeErt"), M("KiErt"), M("Ertek"), M("NyilvAr")},
                  {}, {Uq({"Fokszla", "NyilvSzam"})}));

    // Monthly usage per day; dropped and created again by every run.
    t.push_back(Recreated(T("TmpAnyagHo.DB",
                            {A("Napok", 15), M("Anyagfelh"), M("Normakeret"), M("Beallas"), N("BeSzazalek")},
                            {"Napok"})));

    // À la carte price browse.
    t.push_back(T("TmpBear.db",
                  {A("Fokszam", 4), A("EtelKod", 4), A("Megnevezes", 58), A("Egyseg", 10), M("Netto"),
                   M("Afa"), M("Brutto"), N("Haszonkulcs"), M("Fixar"), D("Datum"), A("AfaCsoport", 2),
                   N("AfaKulcs"), M("FixNetto"), M("FixAfa"), M("Nyereseg")},
                  {}, {Ix("OrderMegnev", {"Megnevezes"}), Ix("OrderDatum", {"Datum", "Megnevezes"})}));

    // The menu lines of the started à la carte issue: what it computed and marks.
    t.push_back(CartMenuView("TmpCartEtlap.db"));

    // À la carte issue detail lines; position 4 must stay Megnevezes.
    t.push_back(T("TmpCartKiszabat.db", RationLineBody()));

    // À la carte issue totals per material; positions 3 and 4 are read by position.
    t.push_back(T("TmpCartKiszabat_2.db",
                  {A("FokSzam", 4), A("NyilvSzam", 4), A("Megnevezes", 50), N("Mennyiseg"),
                   N("KeszletMennyiseg"), A("Mertekegyseg", 4)},
                  {"FokSzam", "NyilvSzam"}, {Ix("OrderMegnevezes", {"Megnevezes"})}));

    // Readable view of a day's menu; its eleven fields open TmpEtlapHeti.DB.
    t.push_back(MenuView("TmpEtlap.db"));

    // Weekly menu with nutrients and allergen lists; the lists can exceed 255 characters.
    t.push_back(T("TmpEtlapHeti.DB",
                  {L("EtlapAzon"), D("Datum"), A("EtkKod", 2), A("EtkTip", 50), A("Megnevezes", 58),
                   N("Mennyiseg"), A("Mertekegyseg", 20), A("FokSzam", 4), A("NyilvSzam", 4), A("Tip", 2),
                   A("Enorma", 2), N("Energia"), N("Feherje"), N("Zsir"), N("Szenhidrat"), N("HCukor"),
                   N("HSo"), N("ZsirTe"), N("Cukor"), N("So"), N("Kaloria"), Memo("Allergen"),
                   Memo("Tartalmazhat")},
                  {"EtlapAzon"},
                  {Ci("OrderDatum", {"Datum", "EtkTip", "Megnevezes"}), Ci("OrderEtel", {"Megnevezes"}),
                   Ci("OrderTip", {"Datum", "Tip", "Enorma", "EtkTip", "Megnevezes"})}));

    t.push_back(Placeholder("TmpFelhaszHo.db"));

    // Ration detail lines, one per meal, dish and material.
    t.push_back(RationLines("TmpKiszabat.db"));

    // Ration totals per material; non-empty means a started ration.
    t.push_back(RationTotals("TmpKiszabat_2.db"));

    // Copy of ration view 3; replaced by the selection on every build.
    t.push_back(Recreated(T("TmpKiszabat4.db",
                            {A("EtkKod", 2), A("EtkTip", 50), L("Letszam"), A("Megnevezes", 58),
                             A("FokonyviSzam", 3), A("NyilvSzam", 4), A("Megnevezes_1", 50), N("Mennyiseg"),
                             A("Megnevezes_2", 4), M("Anyagar"), L("Kerekites"), A("Print", 4), L("Azon")})));

    // Inventory-difference worksheet.
    t.push_back(
        T("TmpLeltarHason.db",
          {A("FokSzam", 3), A("NyilvSzam", 4), A("Megnevezes", 50), A("Mertekegyseg", 4), N("KeszletMenny"),
           M("NyilvAr"), M("KeszletErtek"), N("ValosKeszlet"), N("Elteres"), M("ElteresAr"), D("Datum")},
          {"FokSzam", "NyilvSzam"}, {Ix("OrderMegn", {"Megnevezes"})}));

    // Headcount summary rows in the order appended.
    t.push_back(T("TmpLetszam.db",
                  {D("Datum"), A("EtkKod", 2), A("EtkNev", 30), L("Letszam"), M("Norma"), M("Normakeret")}));

    // Monthly headcount matrix; each run adds one column per chosen meal code.
    t.push_back(Recreated(T("TmpLetszHo.DB", {A("Napok", 15)}, {"Napok"})));

    t.push_back(Placeholder("TmpNapiErt.db"));

    // Food-group amounts against the norm; Elteres must stay the seventh field.
    t.push_back(T("TmpTapCsop.db", {A("Csoport", 2), A("Megnevezes", 50), N("OsszMenny"), N("NapiMenny"),
                                    N("EloirasMin"), N("EloirasMax"), N("Elteres")}));

    // The fourteen nutrient rows; the print copies them by position.
    t.push_back(T("TmpTapCsop2.DB", {A("Megnevezes", 30), N("OsszMenny"), N("NapiMenny"), N("EloirasMin"),
                                     N("EloirasMax"), N("Elteres"), A("TartMert", 10)}));

    // Detailed nutrients; the key puts the "-" summary rows before the materials.
    t.push_back(T("TmpTapReszl.db", {A("FokSzam", 4), A("NyilvSzam", 4), A("Megnevezes", 50), A("Csoport", 2),
                                     N("Mennyiseg"),  A("Mertegys", 4),  M("Netto"),          N("Energia"),
                                     N("Kaloria"),    N("Feherje"),      N("AllatiFeh"),      N("Zsir"),
                                     N("ZsirTe"),     N("Transz"),       N("Szenhidrat"),     N("Cukor"),
                                     N("Hamu"),       N("Rost"),         N("Koleszterin"),    N("Kalcium"),
                                     N("So"),         N("HSo"),          N("HCukor")},
                  {"FokSzam", "NyilvSzam"}));

    // Loss codes with monthly loss percentages.
    t.push_back(T("Veszteseg.db",
                  {A("Vkod", 2), A("ElelmiAnyag", 25), N("V01"), N("V02"), N("V03"), N("V04"), N("V05"),
                   N("V06"), N("V07"), N("V08"), N("V09"), N("V10"), N("V11"), N("V12"), N("Vatl")},
                  {"Vkod"}));

    return t;
}

std::vector<TableDef> BuildRootTables() {
    std::vector<TableDef> t;

    // Users; the password field holds the salted hash form.
    t.push_back(
        Root(T("login.DB", {A("LoginName", 20), A("Password", 128), L("SecurLevel")}, {"LoginName"})));

    // Store rooms; RaktarKod runs 1..n and names the Raktar_<n> directory.
    t.push_back(Root(T("raktarak.db", {L("RaktarKod"), A("RaktarNev", 50)}, {"RaktarKod"})));

    return t;
}

std::vector<TableDef> BuildConnectionTables() {
    // The usage planning: the menu of a date range, its lines and its totals, in the
    // layouts of the ration's; never the ration's own, which hold a started ration.
    return {Private(MenuView("TmpTervEtlap.db")), Private(RationLines("TmpTervKiszabat.db")),
            Private(RationTotals("TmpTervKiszabat_2.db")),
            // The daily à la carte menu as one workstation browses it: another's day, or
            // a started issue's lines, are never in its way.
            Private(CartMenuView("TmpCartEtlapNezet.db"))};
}

FixedRow Mozgnem(const char* kod, const char* nev, const char* irany) {
    return {"Mozgnem", {{"MozgnemKod", kod}, {"Megnevezes", QString::fromUtf8(nev)}, {"Irany", irany}}};
}

std::vector<FixedRow> BuildStoreRoomFixedRows() {
    return {
        // Factory movement types; the program gives 00, 01, 03, 06, 07 and 08 fixed roles.
        Mozgnem("00", "Nyitó készlet", "BE"),
        Mozgnem("01", "Beszerzés", "BE"),
        Mozgnem("02", "Visszavétel", "BE"),
        Mozgnem("03", "Vételezés", "KI"),
        Mozgnem("04", "Szállítói visszáru", "KI"),
        Mozgnem("05", "Értékesítés", "KI"),
        Mozgnem("06", "Selejt/Veszteség", "KI"),
        Mozgnem("07", "Kiszabat", "KI"),
        Mozgnem("08", "A la Carte kiszabat", "KI"),
        // The name of 00001 is refreshed from the settings at every start.
        {"Partner", {{"PartAzon", "00000"}, {"Nev", QString::fromUtf8("Egyéb partner")}}},
        {"Partner", {{"PartAzon", "00001"}, {"Nev", QString::fromUtf8("Saját intézmény")}}},
        // Opening rows carry VAT code 01 and the document lists inner-join on it.
        {"Afa", {{"AfaKod", "01"}, {"AfaCsoport", "01"}, {"Datum", QDate(2012, 1, 1)}, {"AfaErtek", 27.0}}},
    };
}

std::vector<std::pair<QString, QString>> BuildAddedColumns() {
    // The inventory-difference worksheet keeps its closing date.
    return {{"TmpLeltarHason", "Datum"},
            // The ration's work tables name who took them.
            {"Lock", "Munka"},
            {"Lock", "Gep"},
            {"Lock", "Felhasznalo"},
            {"Lock", "Idopont"},
            {"Lock", "Valtozat"},
            // ... and the day and meals of the ration they hold.
            {"Lock", "KiszabatDatum"},
            {"Lock", "EtkKodok"},
            {"Lock", "KiszabatValtozat"},
            // ... and who computed that ration.
            {"Lock", "KeszitoGep"},
            {"Lock", "KeszitoFelhasznalo"},
            {"Lock", "KeszitoIdopont"},
            {"Lock", "KeszitoValtozat"}};
}

// Each list built once, on first use.
template <auto Build>
const auto& Built() {
    static const auto list = Build();
    return list;
}

}  // namespace

const std::vector<TableDef>& StoreRoomTables() { return Built<BuildStoreRoomTables>(); }
const std::vector<TableDef>& RootTables() { return Built<BuildRootTables>(); }
const std::vector<TableDef>& ConnectionTables() { return Built<BuildConnectionTables>(); }
const std::vector<FixedRow>& StoreRoomFixedRows() { return Built<BuildStoreRoomFixedRows>(); }
const std::vector<std::pair<QString, QString>>& AddedColumns() { return Built<BuildAddedColumns>(); }

}  // namespace gabrolix::db::schema
