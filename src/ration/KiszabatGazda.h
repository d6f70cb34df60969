#pragma once
// Who holds a store room's ration work tables (TmpEtlap.db, TmpKiszabat.db,
// TmpKiszabat_2.db). The tables are shared by every workstation of the store room;
// a screen takes them when it starts a new ration, resumes a started one or drops
// it, and from then on a screen that took them earlier is refused: it shows what
// the tables no longer hold. The record is a row of Lock.db in the store room; the
// screen that holds the tables marks them as open while it is (KiszabatJel).

#include "db/DbError.h"
#include "db/OpenMark.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::ration {

// The day and the meals of the ration the tables hold: the ration's own, whichever
// workstation resumes it.
struct KiszabatNap {
    QDate datum;
    QStringList etkKodok;  // in the order they were chosen
    // "Kiszabat dátum: 2024. 03. 05.\rÉtkezések: 02, 01", as the screen names them.
    QString text() const;
    bool operator==(const KiszabatNap&) const = default;
};

// Who did something to the tables, where and when.
struct KiHolMikor {
    QString gep;          // the workstation's host name
    QString felhasznalo;  // the program's login user
    QDateTime idopont;
    // "a(z) GEP munkaállomáson USER felhasználó, 2024.03.05. 10:20:00"
    QString text() const;
};

// Who took the tables last (a new ration, a resume, a drop), and when.
struct KiszabatGazda : KiHolMikor {
    qint64 valtozat = 0;  // advances at every taking
    // The started ration's day and meals; none after a drop, and none in a record that
    // an earlier program wrote (it kept no day, or took the tables since without it).
    std::optional<KiszabatNap> nap;
    // Who computed the started ration, kept through every resume; none where the day is
    // none, and none for a ration an earlier program computed (it kept only who took
    // the tables last).
    std::optional<KiHolMikor> keszito;
};

// A store room of an earlier program gets the record's columns; outside a transaction
// (the other functions do it themselves when called outside one).
void UpgradeKiszabatGazda(db::Database& db, int storeRoom);

// This workstation's name in the record.
QString Munkaallomas();

// The record of the store room; none while no screen of this program took the tables.
std::optional<KiszabatGazda> ReadKiszabatGazda(db::Database& db, int storeRoom);

// This workstation and `user` take the tables now, in the caller's transaction or in
// one of its own, for the ration of `nap` (none: the tables hold no started ration).
// The new record.
KiszabatGazda TakeKiszabat(db::Database& db, int storeRoom, const QString& user,
                           const std::optional<KiszabatNap>& nap = std::nullopt);

// The resume of the started ration the record showed under `valtozat`: the tables taken
// with its day and meals; the new record. Refused when another screen took them since
// (TablesTaken), or when the record keeps no day (db::DbError, KiszabatNincsNap).
KiszabatGazda ResumeKiszabat(db::Database& db, int storeRoom, const QString& user, qint64 valtozat);

// The lines of the resume question about the started ration `g` (of a kept day): its
// day and meals, who computed it, and, where the screen that took its tables last is
// open now, that it is, at that workstation, or that this cannot be told.
QString KiszabatKerdes(db::Database& db, int storeRoom, const KiszabatGazda& g);

// The mark of the screen that holds a store room's tables, on a byte of the database
// folder's lock file (db/OpenMark.h) for each taking: it lasts while the screen holds
// them and is open, and ends with it (closed, killed, the machine's power cut). What
// another workstation's resume question says of the screen comes from it alone.
class KiszabatJel {
public:
    KiszabatJel(db::Database& db, int storeRoom);
    // The tables taken under `valtozat`, in a transaction not yet committed: marked
    // beside what was marked, so that the screen is seen open under either record.
    void take(qint64 valtozat);
    // Marked under `valtozat` alone (none: not at all), once a taking committed or failed.
    void keepOnly(std::optional<qint64> valtozat);
    // Why the screen cannot be seen open elsewhere (the lock file refused or the lock);
    // empty while it can.
    QString error() const;

private:
    int m_storeRoom;
    db::OpenMark m_mark;
};

// A started ration whose day and meals are not kept (an earlier program computed it):
// it cannot be resumed; `gazda`, when known, names who took its tables last (who
// computed it is not known).
QString KiszabatNincsNap(const std::optional<KiszabatGazda>& gazda);

// Empty while the tables are still held under `valtozat`; else the refusal naming
// who took them since and asking for a new ration.
QString KiszabatElveve(db::Database& db, int storeRoom, qint64 valtozat);
// That refusal thrown: a screen that meets it shows nothing of the tables any more.
using TablesTaken = db::DbErrorOf<struct TablesTakenKind>;

}  // namespace gabrolix::ration
