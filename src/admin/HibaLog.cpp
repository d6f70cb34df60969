/*
 * Appends entries to the error-report log and reads them back. AppendEntry writes a separator
 * line, a header line beginning with "@" and the memo's lines, each in Windows-1250 ending in CR
 * LF, in one append. ReadLog splits the file into lines and decodes each line on its own.
 * CountEntries counts lines beginning with "@". MailText puts a heading before the log lines to
 * make the mail body. No state is shared, and every call opens the file itself.
 */
#include "admin/HibaLog.h"

#include "base/CodePage.h"
#include "base/HuFormat.h"

#include <QFile>

namespace gabrolix::admin {

namespace {
// The memo's lines; an empty memo has none.
QStringList MemoLines(const QString& memoText)
{
    if (memoText.isEmpty())
        return {};
    // CR LF is replaced first, so "a\r\nb" gives two lines, not "a", "" and "b".
    QString t = memoText;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    // Empty parts are kept: "a\n" gives "a" and an empty last line.
    return t.split(u'\n');
}
}  // namespace

QString HibaSeparator()
{
    return u'#' + QStringLiteral("---------=").repeated(7);
}

bool HasDescription(const QString& memoText)
{
    // Each line counts with two more characters for its line break, so "\n" makes two empty lines
    // and a total of 4.
    qsizetype len = 0;
    for (const QString& line : MemoLines(memoText))
        len += line.size() + 2;
    // Only a memo with no lines stays below 2, which is the empty one.
    return len >= 2;
}

QString AppendEntry(const QString& file, const HibaHeader& h, const QString& memoText)
{
    QStringList lines{HibaSeparator(),
                      QStringLiteral("@Bejegyzés időpontja: ") + hu::DateToStr(h.when.date()) + u' '
                          + hu::TimeToStr(h.when.time()) + QStringLiteral(" program verzió: ") + h.progVer
                          + QStringLiteral(" adatbázis verzió: ") + h.dbMinVer + QStringLiteral(" raktár: ")
                          + QString::number(h.aktivRaktar) + u'/' + QString::number(h.raktarCount)};
    lines += MemoLines(memoText);
    QByteArray bytes;
    // Every line ends in CR LF, the last one included.
    for (const QString& line : lines)
        bytes += ToCp1250(line) + "\r\n";
    QFile f(file);
    // A short write or a failed flush counts as failure; the "\r" breaks the message in the
    // message box.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size() || !f.flush())
        return QStringLiteral("A hibanapló nem írható: %1\r%2").arg(file, f.errorString());
    return {};
}

QStringList ReadLog(const QString& file)
{
    QFile f(file);
    // A missing or unreadable file gives the same empty list as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> raw = f.readAll().split('\n');
    // A final LF leaves an empty last part, so "x\r\n" yields the single line "x".
    if (!raw.isEmpty() && raw.back().isEmpty())
        raw.removeLast();
    QStringList lines;
    lines.reserve(raw.size());
    // Line by line: a log that an older version wrote in UTF-8 may go on in Windows-1250.
    for (QByteArray& line : raw) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines << DecodeUtf8OrCp1250(line);
    }
    return lines;
}

int CountEntries(const QString& file)
{
    int n = 0;
    for (const QString& line : ReadLog(file))
        if (line.size() >= 2 && line.startsWith(u'@'))
            ++n;
    return n;
}

QString MailText(const QDateTime& when, const QString& progVer, const QString& cegNev, const QString& cegVaros,
                 const QString& cegCim, const QStringList& logLines)
{
    // Two heading lines and a line of one blank come before the log lines, each of which ends in
    // LF.
    QString text = QStringLiteral("Gabrolix ") + hu::DateToStr(when.date()) + u' ' + hu::TimeToStr(when.time())
                   + QStringLiteral(" program verzió: ") + progVer + u'\n' + cegNev + u' ' + cegVaros
                   + QStringLiteral(", ") + cegCim + u'\n' + QStringLiteral(" \n");
    for (const QString& line : logLines)
        text += line + u'\n';
    return text;
}

bool ContactSufficient(const QString& mail, const QString& tel)
{
    return mail.size() > 3 || tel.size() > 5;
}

QString ContactLine(const QString& name, const QString& mail, const QString& tel, bool altalany)
{
    return QStringLiteral("Kapcsolattartó:") + name + QStringLiteral("  mail:") + mail + QStringLiteral("  Tel:")
           + tel + QStringLiteral("  Átalánydíjas szerződés:")
           + (altalany ? QStringLiteral("Van") : QStringLiteral("Nincs")) + u'\n';
}

}  // namespace gabrolix::admin
