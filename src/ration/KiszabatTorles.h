#pragma once
// Deleting a day's ration issue. Every ledger row a ration issue posted on the day
// (Stat set, not an à la carte issue "08") is deleted through the ledger's own
// deletion, so the later rows of its material are walked again; then the day's
// headcounts are opened again and its archived lines in Kiszabat.db deleted. All
// of it in one transaction: a refused row or an error leaves every table as it
// was. Hand-entered issues (Stat not set) and à la carte issues stay; the
// documents' identifiers are not given back and the recipes' UseDat stays.
// No widgets: the form asks, calls this and shows the outcome.

#include "ration/Kiszabat.h"
#include "stock/Context.h"

#include <QDate>
#include <vector>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::ration {

struct TorlesInput {
    QDate datum;             // the day
    stock::Context ledger;   // the ledger's context (its store room is the day's)
    // After a deletion that removed a ledger row, Leltar.db is left as opening the
    // issue form leaves it: the book stock at `today` with AutoLeltar (computed after
    // the deletion's commit), else empty.
    bool autoLeltar = false;
    QDate today;
};

struct TorlesResult {
    bool deleted = false;   // everything of the day was deleted and reset
    int stockRows = 0;      // ledger rows deleted
    int headcounts = 0;     // headcount rows opened again
    int lines = 0;          // archived lines deleted
    // A refusal: the ledger's message with the row it refused, and that nothing changed.
    // After a deletion: LeltarNemFrissult when the book stock could not be computed again.
    std::vector<Notice> notices;
};

// The meals whose headcount of `datum` is marked issued, one per meal, by code.
std::vector<NyitottEtkezes> KiadottEtkezesek(db::Database& db, int storeRoom, const QDate& datum);

TorlesResult TorolNapiKiszabat(db::Database& db, const TorlesInput& input);

// The texts of the deletion screen.
Notice TorlesKerdes();     // the question before anything happens ("Igen", "Nem")
Notice TorlesFolyamat();   // the progress box while it runs
Notice TorlesSikeres();    // "A kiszabatok sikeresen törölve lettek."
Notice LeltarNemFrissult(const QString& why);  // the deletion stands, the book stock was not computed

}  // namespace gabrolix::ration
