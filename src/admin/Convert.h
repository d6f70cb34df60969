#pragma once
// The importer of the predecessor DOS program's dBase files: materials,
// recipes, partners, general-ledger numbers and opening stock, each replacing
// its target table of a store room. Every step checks its files and their
// fields before it touches anything and runs in one transaction, so that an
// error leaves the target as it was. No widgets: the screen shows the progress,
// the warnings collected and the errors.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::admin {

enum class ImportStep { Anyag, Recept, Partner, Fokszam, NyitoKeszlet };

struct ImportContext {
    db::Database& db;
    int storeRoom = 0;
    QString dir = {};  // the predecessor's files
    int munkaEv = 0;   // the opening stock sums this year's movements
    QString loginUser = {};
    QString cegNev = {}, cegIrsz = {}, cegVaros = {}, cegCim = {};  // partner "00001"
    // The target file being filled ("Anyag.db"); the share done of the file being read (0..100).
    std::function<void(const QString& target)> onTable = {};
    std::function<void(int percent)> onProgress = {};
    // Before every recipe is recalculated, and after each one.
    std::function<void()> beforeRecalc = {};
    std::function<void()> onStep = {};
};

struct ImportResult {
    int written = 0;
    QStringList duplicates;     // one line per skipped duplicate key
    bool unknownUnits = false;  // materials: a unit was written as "ISM!"
    QStringList notPositive;    // opening stock: materials left without an opening row
};

// The files of the step and the fields it reads; throws Error naming what is missing.
void CheckImportFiles(ImportStep step, const QString& dir);

ImportResult ImportAnyag(const ImportContext& ctx);
// Lines times 100 (per portion -> per 100 portions), heads, then every recipe recalculated.
ImportResult ImportRecept(const ImportContext& ctx);
// Partner "00001" of the file moves to the next free number; "00001" becomes the
// institution; the shipped "00000" is kept when the file has none.
ImportResult ImportPartner(const ImportContext& ctx);
ImportResult ImportFokszam(const ImportContext& ctx);
// One opening row per material from the work year's receipts less its issues, dated `datum`;
// a material whose stock is not positive gets none and is listed.
ImportResult ImportNyitoKeszlet(const ImportContext& ctx, const QDate& datum);

// The predecessor's unit (any case) as ours; "ISM!" for one we do not know.
QString MertekegysegOf(const QString& me);

}  // namespace gabrolix::admin
