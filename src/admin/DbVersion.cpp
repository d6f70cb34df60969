#include "admin/DbVersion.h"
#include "db/DbError.h"
#include "db/NoFollow.h"
#include "db/RoomTable.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <sys/stat.h>

namespace gabrolix::admin {

namespace {
bool Parts(const QString& text, QList<qint64>& out)
{
    out.clear();
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (const QString& p : t.split(u'.')) {
        bool ok = false;
        const qint64 v = p.toLongLong(&ok);
        if (!ok || v < 0 || p.startsWith(u'+'))
            return false;
        out << v;
    }
    return true;
}
}  // namespace

int CompareVersions(const QString& a, const QString& b, bool* ok)
{
    QList<qint64> pa, pb;
    const bool good = Parts(a, pa) && Parts(b, pb);
    if (ok)
        *ok = good;
    if (!good)
        return 0;
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = i < pa.size() ? pa[i] : 0;
        const qint64 y = i < pb.size() ? pb[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString CheckDbVersionText(const QString& dbPath, int dirCount, const QString& minVersion)
{
    QString missing, old;
    QStringList refusals;
    for (int n = 1; n <= dirCount; ++n) {
        // Read through no link below the folder (whoever may write it may put one there),
        // and not held up by a pipe.
        const QString relative = db::RoomDir(n) + QStringLiteral("/db_version.txt");
        QByteArray text;
        try {
            text = db::ReadNoFollow(dbPath, relative, 1 << 20);
        } catch (const db::DbError& e) {
            // A file that is there and refused (a second name, a pipe, no right to read it)
            // is named with the reason, as a link is; a missing one is only counted.
            struct stat st {};
            if (const QString link = db::LinkOnTheWay(dbPath, relative); !link.isEmpty())
                refusals << db::LinkRefusal(link);
            else if (::lstat(QFile::encodeName(QDir(dbPath).filePath(relative)).constData(), &st) == 0)
                refusals << e.message();
            missing += QString::number(n) + QStringLiteral(", ");
            continue;
        }
        const QString first = QString::fromUtf8(text).section(u'\n', 0, 0).trimmed();
        bool ok = false;
        const int c = CompareVersions(first, minVersion, &ok);
        if (!ok)  // unreadable version: as good as none
            missing += QString::number(n) + QStringLiteral(", ");
        else if (c < 0)
            old += QString::number(n) + QStringLiteral(", ");
    }
    QString text;
    if (!missing.isEmpty())
        text += QStringLiteral("Nincs verzióinfó: ") + missing + QStringLiteral(" raktár") + u'\r';
    if (!old.isEmpty())
        text += QStringLiteral("Régi verzió: ") + old + QStringLiteral(" raktár") + u'\r';
    if (text.isEmpty())
        return text;
    text = QStringLiteral("Az adatbázist frissíteni kell a megfelelő működéshez!\r") + text
           + QStringLiteral("Futtasson le egy programfrissítést (upgrade)!");
    for (const QString& refusal : refusals)
        text += u'\r' + refusal;
    return text;
}

}  // namespace gabrolix::admin
