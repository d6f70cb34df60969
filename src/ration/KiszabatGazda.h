#pragma once
// Who holds a store room's ration work tables (TmpEtlap.db, TmpKiszabat.db,
// TmpKiszabat_2.db). The tables are shared by every workstation of the store room;
// a screen takes them when it starts a new ration, resumes a started one or drops
// it, and from then on a screen that took them earlier is refused: it shows what
// the tables no longer hold. The record is a row of Lock.db in the store room.

#include <QDateTime>
#include <QString>
#include <optional>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::ration {

struct KiszabatGazda {
    QString gep;          // the workstation's host name
    QString felhasznalo;  // the program's login user
    QDateTime idopont;    // when the tables were taken
    qint64 valtozat = 0;  // advances at every taking
    // "a(z) GEP munkaállomáson USER felhasználó, 2024.03.05. 10:20:00"
    QString text() const;
};

// A store room of an earlier program gets the record's columns; outside a transaction
// (the other functions do it themselves when called outside one).
void UpgradeKiszabatGazda(db::Database& db, int storeRoom);

// This workstation's name in the record.
QString Munkaallomas();

// The record of the store room; none while no screen of this program took the tables.
std::optional<KiszabatGazda> ReadKiszabatGazda(db::Database& db, int storeRoom);

// This workstation and `user` take the tables now, in the caller's transaction or in
// one of its own. The new record.
KiszabatGazda TakeKiszabat(db::Database& db, int storeRoom, const QString& user);

// Empty while the tables are still held under `valtozat`; else the refusal naming
// who took them since and asking for a new ration.
QString KiszabatElveve(db::Database& db, int storeRoom, qint64 valtozat);

}  // namespace gabrolix::ration
