/*
 * Lays out the two recipe prints and fills the dish sheet. TqrpRecept builds a title band, a
 * column header, one detail band per ingredient line and a summary holding the nutrient grid and a
 * stretching description memo. SetRecept then writes the current header row into labels it finds
 * by the names the constructor gave them, so those names must stay in step. TqrpReceptLista builds
 * a group band keyed on Etelkod over the ingredient detail band, and ListQuery supplies its rows
 * in the order that grouping needs.
 */
#include "menu/forms/ReceptReports.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "menu/ReceptCalc.h"

namespace gabrolix::menu {

using report::RectMm;
using report::kPortraitWidth;

namespace {

// Quantity mask with three decimals, shared by the ingredient column of both prints.
const QString kMennyisegMask = QStringLiteral("###,###,##0.000");

// A null date gives an empty string, so the label shows no caption without a date.
QString DateText(db::DataSet& fej, const char* field, const QString& caption)
{
    const db::Field f = fej.FieldByName(QLatin1String(field));
    return f.IsNull() ? QString() : caption + hu::DateToStr(f.AsDate());
}

// The nutrient rows of the sheet: caption, ReceptFej.DB field, unit.
struct Nutrient {
    const char16_t* caption;
    const char* field;
    bool energy;
};
// Fifteen rows; the energy flag makes SetRecept format the value in KJ, the rest in g.
constexpr Nutrient kNutrients[] = {
    {u"Energia:", "Energia", true},          {u"Fehérje:", "Feherje", false},
    {u"Állati fehérje:", "Allati", false},   {u"Szénhidrát:", "Szenhidrat", false},
    {u"Zsír:", "Zsir", false},               {u"Cukor:", "Cukor", false},
    {u"Hamu:", "Hamu", false},               {u"Koleszterin:", "Koleszterin", false},
    {u"Rost:", "Rost", false},               {u"Telített zsírsav:", "ZsirTe", false},
    {u"Transz zsírsav:", "Transz", false},   {u"Kálcium:", "Kalcium", false},
    {u"Hozzáadott só:", "HSo", false},       {u"H. adott cukor:", "HCukor", false},
    {u"Só:", "So", false},
};
// The first eight entries go in the left column and the remaining seven in the right column.
constexpr int kNutrientRows = 8;  // rows of the first of the two columns

}  // namespace

TqrpRecept::TqrpRecept() : ListReport(QStringLiteral("qrpRecept"), QStringLiteral("Élelmiszer recept"))
{
    auto* title = addTitle(QStringLiteral("QRBand4"), 36);
    title->addLabel(QStringLiteral("QRLabel29"), QString(), {0, 2, kPortraitWidth, 7})
        ->setFont({.size = 14, .bold = true});
    title->addLabel(QStringLiteral("QRLabel28"), QString(), {0, 11, 60, 5});
    title->addLabel(QStringLiteral("QRLabel27"), QString(), {0, 16, 60, 5});
    title->addLabel(QStringLiteral("QRLabel30"), QString(), {65, 16, 60, 5});
    title->addLabel(QStringLiteral("QRLabel31"), QString(), {130, 16, 60, 5});
    title->addLabel(QStringLiteral("QRLabel32"), QStringLiteral("Hozzávalók 100 főre:"), {0, 26, 80, 6})
        ->setFont({.size = 11, .bold = true});

    auto* cols = addColumnHeader(QStringLiteral("QRBand5"), 7);
    cols->addLabel(QStringLiteral("QRLabel33"), QStringLiteral("Megnevezés"), {5, 1, 95, 5})->setBold(true);
    auto* qty = cols->addLabel(QStringLiteral("QRLabel34"), QStringLiteral("Mennyiség"), {105, 1, 35, 5});
    qty->setBold(true);
    qty->setAlignment(Qt::AlignRight | Qt::AlignTop);
    cols->addLabel(QStringLiteral("QRLabel35"), QStringLiteral("Mértékegység"), {145, 1, 45, 5})->setBold(true);
    cols->addHLine(QStringLiteral("QRShape3"), {0, 6.5, kPortraitWidth, 0});

    auto* detail = addDetail(QStringLiteral("QRBand2"), 6);
    detail->addDataText(QStringLiteral("QRDBText1"), QStringLiteral("Megnevezes"), {5, 0.5, 95, 5});
    detail->addDataText(QStringLiteral("QRDBText2"), QStringLiteral("Mennyiseg"), {105, 0.5, 35, 5}, kMennyisegMask)
        ->setAlignment(Qt::AlignRight | Qt::AlignTop);
    detail->addDataText(QStringLiteral("QRDBText3"), QStringLiteral("Megnevezes_1"), {145, 0.5, 45, 5});

    // The height is 16 + 5.5 * 8 = 60 mm, which fits the left column: its last row starts at 10 +
    // 5.5 * 7 = 48.5 and ends at 53.5.
    auto* sum = addSummary(QStringLiteral("QRBand3"), 16 + 5.5 * kNutrientRows);
    sum->addHLine(QStringLiteral("QRShape2"), {0, 0.5, kPortraitWidth, 0});
    sum->addLabel(QStringLiteral("QRLabel36"), QStringLiteral("Összes energia- és tápanyagtartalom 1 adagra [g]:"),
                  {0, 3, kPortraitWidth, 6})
        ->setFont({.size = 11, .bold = true});
    int i = 0;
    for (const Nutrient& n : kNutrients) {
        // Column and row are derived from the index: for example, i = 9 gives x = 100 and y = 10 +
        // 5.5 * (9 % 8) = 15.5.
        const double x = i < kNutrientRows ? 5 : 100;
        const double y = 10 + 5.5 * (i % kNutrientRows);
        // Captions are named QRLabel40 to QRLabel54. Each value label is named "qrl" plus the
        // field name, which is how SetRecept finds it.
        sum->addLabel(QStringLiteral("QRLabel%1").arg(40 + i), QString::fromUtf16(n.caption), {x, y, 40, 5});
        sum->addLabel(QStringLiteral("qrl%1").arg(QLatin1String(n.field)), QString(), {x + 40, y, 40, 5})
            ->setAlignment(Qt::AlignRight | Qt::AlignTop);
        ++i;
    }
    // The description sits in a child band under the summary; the auto-stretching memo grows with
    // the text instead of being clipped at 5 mm.
    auto* text = sum->addChild(QStringLiteral("ChildBand3"), 14);
    text->addLabel(QStringLiteral("QRLabel37"), QStringLiteral("Leírás:"), {0, 2, 40, 6})->setFont({.size = 11, .bold = true});
    auto* memo = text->addMemo(QStringLiteral("QRMemo1"), {0, 8, kPortraitWidth, 5});
    memo->setAutoStretch(true);
}

// Reads only the current row of `fej`; each label looked up here must exist under that name in the
// constructor's layout.
void TqrpRecept::SetRecept(db::DataSet& fej)
{
    label(QStringLiteral("QRLabel29"))->setText(fej.FieldByName(QStringLiteral("Megnevezes")).AsString());
    label(QStringLiteral("QRLabel28"))->setText(QStringLiteral("Ételkód: ") + fej.FieldByName(QStringLiteral("EtelKod")).AsString());
    label(QStringLiteral("QRLabel27"))->setText(DateText(fej, "LetrDat", QStringLiteral("Létrehozás: ")));
    label(QStringLiteral("QRLabel30"))->setText(DateText(fej, "ModDat", QStringLiteral("Módosítás: ")));
    label(QStringLiteral("QRLabel31"))->setText(DateText(fej, "EndDat", QStringLiteral("Megszűnés: ")));
    for (const Nutrient& n : kNutrients) {
        const QString field = QLatin1String(n.field);
        // The header holds values for 100 portions, as the title says, so dividing by 100 gives
        // one portion: an Energia of 52000 prints as 520.000 KJ.
        const double perPortion = fej.FieldByName(field).AsFloat() / 100.0;
        label(QStringLiteral("qrl") + field)
            ->setText(hu::FormatFloat(n.energy ? u"0.000 KJ" : u"0.000 g", perPortion));
    }
    memo(QStringLiteral("QRMemo1"))->setText(fej.FieldByName(QStringLiteral("Leiras")).AsString());
}

TqrpReceptLista::TqrpReceptLista() : ListReport(QStringLiteral("qrpReceptLista"), QStringLiteral("Receptek listája"))
{
    // Column titles sit on a child of the page head in two rows: dish fields at y = 1 and line
    // fields at y = 6.5, indented under them.
    auto* cols = head->addChild(QStringLiteral("ChildBand1"), 13);
    // Every title is bold; only the numeric columns pass `right` to align right.
    const auto title = [&](const char* name, const QString& text, const RectMm& r, bool right = false) {
        auto* l = cols->addLabel(QLatin1String(name), text, r);
        l->setBold(true);
        if (right)
            l->setAlignment(Qt::AlignRight | Qt::AlignTop);
    };
    title("QRLabel4", QStringLiteral("Receptkód"), {0, 1, 24, 5});
    title("QRLabel5", QStringLiteral("Megnevezés"), {26, 1, 86, 5});
    title("QRLabel6", QStringLiteral("Norma"), {114, 1, 16, 5});
    title("QRLabel7", QStringLiteral("Nettó ár"), {130, 1, 30, 5}, true);
    title("QRLabel8", QStringLiteral("ÁFA"), {162, 1, 28, 5}, true);
    title("QRLabel9", QStringLiteral("Anyag"), {30, 6.5, 82, 5});
    title("QRLabel10", QStringLiteral("Mennyiség"), {114, 6.5, 30, 5}, true);
    title("QRLabel11", QStringLiteral("M.e."), {148, 6.5, 20, 5});
    cols->addHLine(QStringLiteral("QRShape1"), {0, 12, kPortraitWidth, 0});

    // The group breaks whenever Etelkod changes, so all rows of one dish must be adjacent in the
    // data, which ListQuery's ordering provides.
    auto* group = addGroup(QStringLiteral("QRGroup1"), QStringLiteral("Etelkod"), 8);
    group->addDataText(QStringLiteral("QRDBText1"), QStringLiteral("EtelKod"), {0, 2, 24, 5})->setBold(true);
    group->addDataText(QStringLiteral("QRDBText2"), QStringLiteral("Megnevezes"), {26, 2, 86, 5})->setBold(true);
    group->addDataText(QStringLiteral("QRDBText3"), QStringLiteral("Enorma"), {114, 2, 16, 5})->setBold(true);
    const QString money = QStringLiteral("###,###,##0.00");
    auto* netto = group->addDataText(QStringLiteral("QRDBText4"), QStringLiteral("Netto"), {130, 2, 30, 5}, money);
    netto->setBold(true);
    netto->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto* afa = group->addDataText(QStringLiteral("QRDBText5"), QStringLiteral("Afa"), {162, 2, 28, 5}, money);
    afa->setBold(true);
    afa->setAlignment(Qt::AlignRight | Qt::AlignTop);

    // One band per ingredient row; Megnevezes_1 is the material name aliased in ListQuery so it
    // does not clash with the dish name.
    auto* detail = addDetail(QStringLiteral("QRBand2"), 5.5);
    detail->addDataText(QStringLiteral("QRDBText6"), QStringLiteral("Megnevezes_1"), {30, 0.5, 82, 5});
    detail->addDataText(QStringLiteral("QRDBText7"), QStringLiteral("Mennyiseg"), {114, 0.5, 30, 5}, kMennyisegMask)
        ->setAlignment(Qt::AlignRight | Qt::AlignTop);
    detail->addDataText(QStringLiteral("QRDBText8"), QStringLiteral("Mertekegyseg"), {148, 0.5, 20, 5});

    auto* summary = addSummary(QStringLiteral("QRBand3"), 18);
    summary->addHLine(QStringLiteral("QRShape2"), {0, 1, kPortraitWidth, 0});
    summary->addLabel(QStringLiteral("QRLabel40"), QStringLiteral("Összesítés:"), {0, 3, 30, 5})->setBold(true);
    summary->addLabel(QStringLiteral("QRLabel41"), QStringLiteral("Sorok száma: "), {35, 3, 28, 5});
    // Counts the rows printed.
    summary->addCount(QStringLiteral("QRExpr1"), {63, 3, 20, 5});
    summary
        ->addLabel(QStringLiteral("QRLabel42"), QStringLiteral("Az értékek 100 adagra értendőek!"),
                   {0, 10, kPortraitWidth, 5})
        ->setBold(true);
}

// Table names come from the context's store room. The inner joins leave out dishes with no lines
// and lines whose material has no Anyag row.
QString TqrpReceptLista::ListQuery(const ReceptContext& ctx)
{
    // The dish code breaks ties between dishes of one name and norm, so a group stays together.
    return QStringLiteral(
               "SELECT f.*, r.ReceptAzon, r.FokSzla, r.NyilvSzam, r.Mennyiseg, a.Megnevezes AS Megnevezes_1, "
               "a.Mertekegyseg FROM %1 f JOIN %2 r ON r.EtelKod = f.EtelKod "
               "JOIN %3 a ON a.FokonyviSzam = r.FokSzla AND a.NyilvSzam = r.NyilvSzam "
               "ORDER BY f.Enorma, f.Megnevezes COLLATE HU, f.EtelKod, a.Megnevezes COLLATE HU")
        .arg(ctx.table("ReceptFej.DB"), ctx.table("Recept.DB"), ctx.table("Anyag.DB"));
}

}  // namespace gabrolix::menu
