#pragma once
// The movement summary: the ledger of a period summed per document (number,
// date, movement type, partner, direction), and the saved summary periods of
// Tablo.DB, numbered "001", "002", ..., which never overlap; the accounting
// export takes its periods from them.

#include "stock/Messages.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace gabrolix::db {
class Database;
class DataSet;
}  // namespace gabrolix::db

namespace gabrolix::stock {

struct Tablo {
    QString tabloszam;  // "001"
    QDate nyitoDatum, zaroDatum;
};
// Every saved period in Tabloszam order.
std::vector<Tablo> TabloList(db::Database& db, int storeRoom);

// The period offered for a new summary.
struct TabloProposal {
    QDate from, to;
    std::optional<QDate> lowerLimit;  // the day after the last saved period: no earlier start
};
// None saved: January 1 of the work year to today. Otherwise from the day after
// the last period to today, or to that day when today is earlier.
TabloProposal ProposeTablo(db::Database& db, int storeRoom, int munkaEv, const QDate& today);

struct TabloSave {
    bool saved = false;
    QString tabloszam;                // the number the period got
    std::optional<Message> refusal;
};
// Appends the period as the next number. Refused when it ends before it starts,
// when it starts on or before the end of the last saved period (another
// workstation may have saved one since the proposal), or after "999".
TabloSave SaveTablo(db::Database& db, int storeRoom, const QDate& from, const QDate& to);

// The summary statement: Datum, BizSzam, Mozgnem, PartAzon, BK, Netto, Afa,
// Brutto per document of the period (:datumtol, :datumig inclusive), ordered
// by Datum, BizSzam. The year opening's rows only when asked for.
QString MozgOsszSql(int storeRoom, bool nyitoTetel);
QStringList MozgOsszPlan(db::Database& db, int storeRoom, bool nyitoTetel);

// Receipts ("BE") against everything else, over a dataset of the summary.
struct MozgOsszSums {
    double nettoBe = 0, afaBe = 0, bruttoBe = 0;
    double nettoKi = 0, afaKi = 0, bruttoKi = 0;
    double nettoEgy() const { return nettoBe - nettoKi; }
    double afaEgy() const { return afaBe - afaKi; }
    double bruttoEgy() const { return bruttoBe - bruttoKi; }
};
MozgOsszSums SumMozgOssz(db::DataSet& summary);

}  // namespace gabrolix::stock
