/*
 * Reads Trelvox.txt from a folder, pairs its lines into keys and values, and writes each pair into
 * the engine configuration. ReadPairs splits the bytes into lines and decodes each one.
 * SetBdeConfig splits the key at its first semicolon into a path and an entry, checks both
 * lengths, and modifies the config. Run drives these steps, saving after each pair and turning the
 * first DbError into exit status 1 with its message.
 */
#include "dbconfig/Trelvox.h"

#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace gabrolix::dbconfig {

namespace {
// Files written on Windows are in its ANSI code page; UTF-8 is taken when it decodes cleanly.
QString DecodeLine(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // A decoder error means the bytes are not valid UTF-8, so the whole line is decoded again as
    // windows-1250; where that codec is unavailable, Latin-1 maps each byte to one character.
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1250("windows-1250");
    if (cp1250.isValid())
        return cp1250.decode(bytes);
    return QString::fromLatin1(bytes);
}
}  // namespace

void SetBdeConfig(db::EngineConfig& config, const QString& key, const QString& value)
{
    // Only the first semicolon splits the key: "a;b;c" gives the path "a" and the entry "b;c".
    const qsizetype semi = key.indexOf(u';');
    if (semi < 0)
        throw db::DbError(QStringLiteral(
            "Invalid parameter passed to function.  There must be a semi-colon delimited sting passed"));
    const QString path = key.left(semi);
    const QString entry = key.mid(semi + 1);
    // Too long for the engine's buffers: refused rather than cut, so nothing else is written.
    if (path.size() > kMaxPathLength)
        throw db::DbError(QStringLiteral("%1: a konfigurációs útvonal legfeljebb %2 karakter lehet.")
                              .arg(key).arg(kMaxPathLength));
    if (value.size() > kMaxValueLength)
        throw db::DbError(QStringLiteral("%1: a konfigurációs érték legfeljebb %2 karakter lehet.")
                              .arg(key).arg(kMaxValueLength));
    if (!config.modify(path, entry, value))
        throw db::DbError(key + QStringLiteral(" entry was not found in configuration file"));
}

std::vector<std::pair<QString, QString>> ReadPairs(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    // A line end after the last line does not start another one.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    std::vector<std::pair<QString, QString>> pairs;
    // Lines are taken two at a time. For example, three lines give (first, second) and (third,
    // ""), and an empty file gives no pairs.
    for (qsizetype i = 0; i < lines.size(); i += 2)
        pairs.emplace_back(DecodeLine(lines[i]), i + 1 < lines.size() ? DecodeLine(lines[i + 1]) : QString());
    return pairs;
}

int Run(const QString& dir, db::EngineConfig& config, QString* error)
{
    QFile file(QDir(dir).filePath(QStringLiteral("Trelvox.txt")));
    // A folder without the file is not an error: the status is 0 and nothing is written.
    if (!file.exists())
        return 0;
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw db::DbError(QStringLiteral("Trelvox.txt: %1").arg(file.errorString()));
        const QByteArray text = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw db::DbError(QStringLiteral("Trelvox.txt: %1").arg(file.errorString()));
        for (const auto& [key, value] : ReadPairs(text)) {
            SetBdeConfig(config, key, value);
            config.save();
        }
    } catch (const db::DbError& e) {
        if (error)
            *error = e.message();
        return 1;
    }
    return 0;
}

}  // namespace gabrolix::dbconfig
