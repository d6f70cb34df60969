#include "admin/Cp852.h"

#include "base/CodePage.h"
#include "db/Database.h"

#include <QHash>
#include <array>

namespace gabrolix::admin {

namespace {

const QString kLetters = QStringLiteral("áéíóöőúüűÁÉÍÓÖŐÚÜŰ");

// The file's user version is ours: its lowest bit is the mark.
constexpr qint64 kAnyagConverted = 1;

// Byte of code page 852 -> byte of code page 1250, identity for all others.
const std::array<char, 256>& ByteMap()
{
    static const std::array<char, 256> map = [] {
        std::array<char, 256> m{};
        for (int i = 0; i < 256; ++i)
            m[size_t(i)] = char(i);
        for (const QChar letter : kLetters) {
            const QByteArray from = ToCp852(QString(letter));
            const QByteArray to = ToCp1250(QString(letter));
            m[uchar(from.at(0))] = to.at(0);
        }
        return m;
    }();
    return map;
}

// The same on characters: what a code page 852 byte reads as in Windows-1250 -> the letter.
const QHash<QChar, QChar>& CharMap()
{
    static const QHash<QChar, QChar> map = [] {
        QHash<QChar, QChar> m;
        for (const QChar letter : kLetters) {
            const QString read = FromCp1250(ToCp852(QString(letter)));
            if (read.size() == 1)
                m.insert(read.at(0), letter);
        }
        return m;
    }();
    return map;
}

qint64 UserVersion(db::Database& db, const QString& schemaName)
{
    return db.scalar(QStringLiteral("PRAGMA %1.user_version").arg(schemaName)).toLongLong();
}

}  // namespace

QByteArray Cp852ToCp1250(const QByteArray& text)
{
    const auto& map = ByteMap();
    QByteArray out(text);
    for (char& c : out)
        c = map[uchar(c)];
    return out;
}

QString Cp852ToCp1250(const QString& text)
{
    const auto& map = CharMap();
    QString out(text);
    for (QChar& c : out)
        c = map.value(c, c);
    return out;
}

bool AnyagNamesConverted(db::Database& db, const QString& schemaName)
{
    return (UserVersion(db, schemaName) & kAnyagConverted) != 0;
}

void MarkAnyagNamesConverted(db::Database& db, const QString& schemaName)
{
    const qint64 v = UserVersion(db, schemaName) | kAnyagConverted;
    db.exec(QStringLiteral("PRAGMA %1.user_version = %2").arg(schemaName).arg(v));
}

}  // namespace gabrolix::admin
