#pragma once
// Partners (Partner.DB) apart from their screens: the identifier offered for a new
// partner, the empty forms of the masked fields, and the institution's own row
// "00001" refreshed from the settings at start-up.

#include <QString>

namespace gabrolix::db {
class Database;
class DataSet;
}  // namespace gabrolix::db

namespace gabrolix::master {

// The masked fields as an empty edit leaves them (the engine keeps no trailing blanks).
inline const QString kUresTelefon = QStringLiteral("(  )   -    ");
inline const QString kUresAdoszam = QStringLiteral("        - -  ");
inline const QString kUresSzamlaszam = QStringLiteral("        -        -        ");

// The next identifier: the largest whole-number PartAzon of the rows plus one, five
// digits (six past 99999, which the save refuses).
QString ProposePartAzon(db::DataSet& partners);

// Writes the institution identity into partner "00001" of the store room. Skipped when
// the name is empty (a PC without the identity must not blank the shared row); an
// existing row gets only the fields that differ. True when something was written.
bool UpdateCegPartner(db::Database& database, int storeRoom, const QString& cegNev, const QString& cegIrsz,
                      const QString& cegVaros, const QString& cegCim);

}  // namespace gabrolix::master
