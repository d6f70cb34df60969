#pragma once
// Dish recipes of a store room: headers in ReceptFej.DB with their totals and
// ingredient lines in Recept.DB, every quantity for 100 portions. The totals come
// from the materials' current prices, VAT groups and nutrient values (stored per
// unit of the material). The recipe browse, the importer, the ration and the
// à la carte screens go through these; no widgets, no messages. Every operation
// that writes several rows runs in one transaction.

#include "base/Money.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::menu {

// Where the recipes are, and the day that dates and VAT rates are taken at.
struct ReceptContext {
    db::Database& db;
    int storeRoom = 0;  // 0: the database's default store room
    QDate today = QDate::currentDate();

    // "\"Raktar_<n>\\<file>\"": a quoted table path for SQL text.
    QString table(const char* file) const;
};

// The totals of one dish for 100 portions.
struct ReceptTotals {
    double energia = 0, feherje = 0, allati = 0, zsir = 0, zsirTe = 0, transz = 0, szenhidrat = 0, cukor = 0,
           hamu = 0, rost = 0, koleszterin = 0, kalcium = 0, so = 0;
    double hCukor = 0, hSo = 0;  // sugar and salt of the lines whose material is flagged as added
    Money netto, afa;
};

// A quantity rounded half to even to 3 decimals, as lines and nutrient products are.
double RoundMennyiseg(double v);
// A new line's quantity typed for `receptFo` persons, as stored for 100 portions:
// 100 / receptFo first, then times the typed value, rounded to 3 decimals.
double ReceptLineQuantity(double typed, int receptFo);
// The 4-digit dish code of a number; empty outside 0..9999.
QString EtelKodOf(int code);

// The totals of a dish from its lines now; lines whose material is gone count for nothing.
ReceptTotals CalcReceptTotals(const ReceptContext& ctx, const QString& etelKod);
// Writes the totals of one dish into its header; false (nothing written) when there is no such dish.
bool RecalcRecept(const ReceptContext& ctx, int etelKod);
// Recalculates every dish in one pass and one transaction; `step` runs after each dish
// (the form lets the event loop breathe there). The number of dishes recalculated.
int RecalcAllRecept(const ReceptContext& ctx, const std::function<void()>& step = {});

// ---- codes
bool EtelKodExists(const ReceptContext& ctx, const QString& etelKod);
// One above the highest code, zero-padded; empty when the highest is 9999.
QString ProposeEtelKod(const ReceptContext& ctx);
// The lowest code not in use, from 0000; empty when all are taken.
QString LowestFreeEtelKod(const ReceptContext& ctx);

// ---- headers
struct ReceptFejInput {
    QString megnevezes;
    QString enorma;
    QString valtAzon;
    QString leiras;
};
// A new dish with LetrDat := today and empty totals.
void InsertReceptFej(const ReceptContext& ctx, const QString& etelKod, const ReceptFejInput& in);
// Name, norm, kind and text of a dish, ModDat := today; false when the dish is gone.
bool ModifyReceptFej(const ReceptContext& ctx, const QString& etelKod, const ReceptFejInput& in);

// ---- ingredient lines
struct ReceptLine {
    QString fokSzla;
    QString nyilvSzam;
    double mennyiseg = 0;  // for 100 portions, already converted and rounded
};
// Appends a line to a dish and sets its ModDat; 0 (nothing written) when the dish is gone,
// otherwise the new line's ReceptAzon.
qint64 AddReceptLine(const ReceptContext& ctx, const QString& etelKod, const ReceptLine& line);
// Rewrites a line and sets its dish's ModDat; false when the line is gone.
bool ModifyReceptLine(const ReceptContext& ctx, qint64 receptAzon, const ReceptLine& line);
// Deletes a line, sets its dish's ModDat and recalculates the dish; false when the line is gone.
bool DeleteReceptLine(const ReceptContext& ctx, qint64 receptAzon);

// ---- copy and delete
// The copy's name: the source's name cut so that it and "-Másolat" fit `width` characters.
QString CopyName(const QString& name, int width);
// Copies the header and the lines of `source` under the code typed (a whole number
// 0..9999, zero-padded, not in use). The new code, or nothing (nothing written) when the
// code is refused or the source is gone.
std::optional<QString> CopyRecept(const ReceptContext& ctx, const QString& source, const QString& typed);
// A menu line of any day names the dish.
bool ReceptOnMenu(const ReceptContext& ctx, const QString& etelKod);
// The dish stays, withdrawn from today (EndDat).
void WithdrawRecept(const ReceptContext& ctx, const QString& etelKod);
// The dish with all its lines; false (nothing deleted) when a menu names it by then.
bool DeleteRecept(const ReceptContext& ctx, const QString& etelKod);

}  // namespace gabrolix::menu
