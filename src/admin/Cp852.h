#pragma once
// The Hungarian letters of the DOS code page 852 put in their places of code
// page 1250, as the importer and the table editor convert material names; and
// the mark a store room's file keeps once its material names are converted, so
// that a second conversion cannot damage them.

#include <QByteArray>
#include <QString>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::admin {

// Every byte that is one of the 18 accented letters (á é í ó ö ő ú ü ű and their
// capitals) in code page 852 becomes that letter's byte in code page 1250; every
// other byte stays. Each byte is converted once.
QByteArray Cp852ToCp1250(const QByteArray& text);
// The same on text read as Windows-1250 from code page 852 bytes: a character whose
// Windows-1250 byte is the code page 852 byte of an accented letter becomes that letter.
QString Cp852ToCp1250(const QString& text);

// The material names of the schema's file ("main", "r1") were converted (or
// imported already converted).
bool AnyagNamesConverted(db::Database& db, const QString& schemaName);
// Sets the mark; inside the caller's transaction when there is one.
void MarkAnyagNamesConverted(db::Database& db, const QString& schemaName);

}  // namespace gabrolix::admin
