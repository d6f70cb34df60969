#pragma once
// Issuing a started ration: its totals posted as one automatic issue document,
// then the day's headcounts of the ration's meals marked issued, the detail lines
// archived in Kiszabat.db with the document number, the recipes' last-use date
// stamped and the work tables emptied. The document and the bookkeeping become
// durable together, in the document's one transaction that opens once its header
// was confirmed; a refused line or an error leaves everything as it was, the
// ration still started. No widgets: the form asks, calls this, shows the outcome.
//
// Also the small writes of the ration form's edits: the lines a new total is split
// into, the meal data of a line added by hand, the price of a changed line.

#include "base/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gabrolix::db {
class Database;
class Query;
}  // namespace gabrolix::db

namespace gabrolix::ration {

class TfrmRaktarAutoKivetel;

struct KiadasInput {
    int storeRoom = 0;     // AktivRaktar; 0: the database's default store room
    QDate kiszabatDatum;   // the document date and the headcounts' date
    QStringList etkKodok;  // the ration's meals: those with lines are marked issued
    QDate today;           // the recipes' UseDat
    // The taking of the work tables the screen holds (KiszabatGazda.h): checked before
    // the first line and again inside the transaction. None: not checked.
    std::optional<qint64> valtozat;
    QString mozgnem = QStringLiteral("07");
    QString partner = QStringLiteral("00001");
};

struct KiadasResult {
    bool issued = false;   // PostOk: every total above 0 posted, the bookkeeping written
    bool refused = false;  // the driver's bookkeeping refused the issue: nothing stays
    QString refusal;       // why, for the user, when the driver says it
    QString bizSzam;       // the document number; empty when nothing was posted
    QString mozgnem;       // the document's movement type (the header dialog may change it)
    int linesPosted = 0;
    int headcountsMarked = 0;
    int linesArchived = 0;
    int recipesStamped = 0;
    QStringList unknownAfaKod;  // issue rows valued with VAT rate 0: their codes are not in Afa.DB
};

// One automatic issue document over a table of totals (FokSzam, NyilvSzam,
// Mennyiseg, index OrderMegnevezes): the menu ration's and the à la carte issue's.
struct AutoKiadas {
    QString totalsTable;  // as the program names it: "Raktar_1\TmpKiszabat_2.db"
    int storeRoom = 0;
    QString mozgnem, partner;
    QDate datum;
    // The driver's own bookkeeping, written inside the document's transaction after
    // every line was posted (in a transaction of its own when none was). False
    // refuses the issue: the document and the bookkeeping roll back together.
    std::function<bool(db::Database&, KiadasResult&)> konyveles;
};

// Drives `doc` (hooks set by the caller, nothing posted yet) with the totals in
// name order, skipping those not above 0; `afterLine` runs after every posted line
// (the form lets the screen repaint). On a refused line, or a refusal of the
// bookkeeping, the document is rolled back and the result tells it; an exception
// rolls it back and passes on.
KiadasResult KiadAutomatikus(db::Database& db, TfrmRaktarAutoKivetel& doc, const AutoKiadas& kiadas,
                             const std::function<void()>& afterLine = {});

// The menu ration's issue: TmpKiszabat_2.db through KiadAutomatikus, then the day's
// headcounts of the ration's meals that have lines marked, the lines archived, the
// recipes stamped and both work tables emptied. Refused (result.refused, with the
// reason) when another screen took the work tables since `in.valtozat`.
KiadasResult KiadKiszabat(db::Database& db, TfrmRaktarAutoKivetel& doc, const KiadasInput& in,
                          const std::function<void()>& afterLine = {});

// UseDat := `today` on every dish whose name stands in the Megnevezes of a line of `linesTable`.
int StampUseDat(db::Database& db, int storeRoom, const QString& linesTable, const QDate& today);

// The rows of one issue document for its print (TqrpKibiz): every Raktar.DB field,
// the material's name as Megnevezes, the partner's Nev, the movement type's name as
// Megnevezes_1, the unit's name as Megnevezes_2 and the VAT rate of the row's AfaKod
// as AFA. Open.
std::unique_ptr<db::Query> KibizQuery(db::Database& db, int storeRoom, const QDate& datum, const QString& bizSzam);

// A meal of the ration as the meal chooser lists it: "01-Ebéd".
struct EtkezesItem {
    QString etkKod;  // the first two characters
    QString etkTip;  // from the fourth character on: the meal's name
    static EtkezesItem FromText(const QString& itemText);
};

// What a line of a meal takes from the day's headcount and the meal's norm.
struct EtkezesAdat {
    qint64 letszam = 0;   // Letszam.DB of the date and meal (0 without a row)
    Money normaFo;        // Norma of Etkezesek.DB
    Money normaEtk;       // Norma x Letszam
};
EtkezesAdat ReadEtkezesAdat(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod);

// A new total (material, quantity) split into one line per chosen meal, in the
// chosen order, by the meals' headcounts; with no headcount at all evenly. Each
// line carries the meal's headcount and norms and is priced from Leltar.db.
// One transaction. The lines written.
struct UjTetel {
    QString fokSzam, nyilvSzam, megnevezes, mertekegyseg;
    double mennyiseg = 0;
};
int SplitNewTotal(db::Database& db, int storeRoom, const QDate& datum, const UjTetel& total,
                  const std::vector<EtkezesItem>& meals);

// One line of a split total with its meal's data (norms may be blank).
struct ReszTetel {
    EtkezesItem meal;
    qint64 letszam = 0;
    QVariant normaFo, normaEtk;
    double mennyiseg = 0;
};
// Inserts the lines of a split total into `linesTable` (the layout of the ration lines),
// dated `datum` and priced from Leltar.db. One transaction; the lines written.
int InsertReszTetelek(db::Database& db, int storeRoom, const QString& linesTable, const QDate& datum,
                      const UjTetel& total, const std::vector<ReszTetel>& lines);

// The line `azon` added by hand gets the ration date, the meal, its headcount and
// norms, and its price from Leltar.db.
void FillAddedLine(db::Database& db, int storeRoom, qint64 azon, const QDate& datum, const EtkezesItem& meal);

// The line `azon` priced again from Leltar.db: NyilvAr, and Anyagar = Mennyiseg x NyilvAr
// (both 0 when the stock list lacks the material).
void RepriceLine(db::Database& db, int storeRoom, qint64 azon);

}  // namespace gabrolix::ration
