#pragma once
// The error-report log hiba.txt in the program directory: entries appended by the
// wizard, Windows-1250 text with CR LF line ends, read back with a UTF-8 fallback.

#include "base/CodePage.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace gabrolix::admin {

inline constexpr char kHibaFileName[] = "hiba.txt";
// "#" and seven times "---------=": the first line of every entry.
QString HibaSeparator();

struct HibaHeader {
    QDateTime when;
    QString progVer;
    QString dbMinVer;
    int aktivRaktar = 0;
    int raktarCount = 0;
};

// The memo's text as lines each followed by a line break has at least two characters:
// anything but an empty memo.
bool HasDescription(const QString& memoText);
using gabrolix::UnstorableChars;

// Appends separator, header and the description's lines unchanged; creates the file.
// Returns an error text, empty on success.
QString AppendEntry(const QString& file, const HibaHeader& header, const QString& memoText);
// The file's lines (none for a missing file).
QStringList ReadLog(const QString& file);
// Lines of at least two characters beginning with "@".
int CountEntries(const QString& file);

// The mail text: a heading of the program and the institution, then every log line.
QString MailText(const QDateTime& when, const QString& progVer, const QString& cegNev, const QString& cegVaros,
                 const QString& cegCim, const QStringList& logLines);

// The contact of TfrmSetMail: enough to answer when the e-mail has more than 3
// characters or the telephone more than 5.
bool ContactSufficient(const QString& mail, const QString& tel);
QString ContactLine(const QString& name, const QString& mail, const QString& tel, bool altalany);

}  // namespace gabrolix::admin
