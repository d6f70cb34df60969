#include "db/ProgramVersion.h"

#include "db/BuildSource.h"
#include "db/Database.h"

namespace gabrolix::db {

QString ProgramVersion()
{
    const BuildSource build = TheBuildSource();
    return QStringLiteral("%1.%2.%3")
        .arg(QLatin1String(Database::kStructureVersion))
        .arg(build.number)
        .arg(build.modified ? 1 : 0);
}

QString ProgramSource()
{
    const BuildSource build = TheBuildSource();
    // With no commit recorded, the text is "ismeretlen" and no modified mark follows.
    if (!*build.commit)
        return QStringLiteral("ismeretlen");
    return QLatin1String(build.commit) + (build.modified ? QStringLiteral(", módosítva") : QString());
}

QString WithProgramSource(const QString& version)
{
    return version + QStringLiteral(" (forrás: ") + ProgramSource() + u')';
}

QString ProgramVersionText()
{
    return WithProgramSource(ProgramVersion());
}

}  // namespace gabrolix::db
