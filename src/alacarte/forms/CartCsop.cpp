/*
 * Sets up the upkeep of the à la carte dish groups by giving the shared code-table browse and its
 * key-and-name dialog this table's settings. CartCsopDef describes CartCsop.db: its two columns, a
 * search and a sort order for each of code and name, the CSV file, the help topic, and a usage
 * entry naming the Csoport field of CartEtlap.DB. The constructor builds the browse from that
 * description. The printed list reuses the shared ledger-number report with its titles and fields
 * swapped. The edit dialog keys on Csoport and shows the code with two digits.
 */
#include "alacarte/forms/CartCsop.h"

#include "master/forms/Reports.h"

#include <QLineEdit>

namespace gabrolix::alacarte {

using master::SearchEntry;

namespace {
master::BrowseDef CartCsopDef()
{
    // The usage entry ties each group code to the Csoport field of CartEtlap.DB, the table that
    // holds the menu lines.
    return {.objectName = QStringLiteral("frmTallozasCartCsop"),
            .caption = QStringLiteral("A la Carte étel csoportok karbantartása"), .table = QStringLiteral("CartCsop.db"),
            .keyField = QStringLiteral("Csoport"),
            .columns = {{QStringLiteral("Csoport"), QStringLiteral("Csop. kód"), Qt::AlignRight | Qt::AlignVCenter,
                         QColor(Qt::yellow), {}, 90},
                        {QStringLiteral("Megnev"), QStringLiteral("Megnevezés")}},
            // A code is found as its two digits: 5 finds 05, not 50..59.
            .searches = {{QStringLiteral("Csoport kód"), QStringLiteral("Csoport"), SearchEntry::Match::KeyExact, 2},
                         {QStringLiteral("Megnevezés"), QStringLiteral("Megnev"), SearchEntry::Match::TextPrefix}},
            .orders = {{QStringLiteral("Csoportkód szerint rendez"), QStringLiteral("Csoport")},
                       {QStringLiteral("Megnevezés szerint rendez"), QStringLiteral("Megnev")}},
            .searchHint = QStringLiteral("Kereséshez üsee le az ENTER-t"),
            .usage = {{QStringLiteral("CartEtlap.DB"), QStringLiteral("Csoport")}},
            .csvFile = QStringLiteral("CartCsoport.csv"), .helpTopic = QStringLiteral("TallozasCartCsop.htm")};
}
}  // namespace

TfrmTallozasCartCsop::TfrmTallozasCartCsop(shell::WorkContext& ctx, QWidget* parent)
    : CodeTableOf(ctx, CartCsopDef(), parent)
{
    setMinimumSize(640, 457);
}

std::unique_ptr<report::Report> TfrmTallozasCartCsop::makeReport()
{
    // The shared ledger-number list is the starting point. RetitleList replaces its title and its
    // code column's heading and field, and points QRDBText2 at Megnev, so the same layout prints
    // groups.
    auto rep = std::make_unique<master::TqrpFokszam>();
    master::RetitleList(*rep, {.title = QStringLiteral("A la Carte csoportok listája"),
                               .codeTitle = QStringLiteral("Csop. kód"), .codeField = QStringLiteral("Csoport"),
                               .nameText = QStringLiteral("QRDBText2"), .nameField = QStringLiteral("Megnev")});
    return rep;
}

// The dialog's key field is Csoport and its name field is Megnev.
TfrmUjCartCsop::TfrmUjCartCsop(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent)
    : KeyNameEdit(ctx, torzs, parent,
                  {.objectName = QStringLiteral("frmUjCartCsop"), .helpTopic = QStringLiteral("UjCartCsop.htm"),
                   .keyEdit = QStringLiteral("edtFokszam"), .keyLabel = QStringLiteral("Csoport kód:"),
                   .keyField = QStringLiteral("Csoport"), .keyMaxLength = 3, .nameField = QStringLiteral("Megnev"),
                   .digits = 2})
{
    // KeyNameEdit creates keyEdit from the settings above; keeping it as edtFokszam lets the entry
    // order below refer to it by this form's own name.
    edtFokszam = keyEdit;
    // Enter moves from the code to the name.
    setEntryOrder({edtFokszam, edtMegnev});
}

}  // namespace gabrolix::alacarte
