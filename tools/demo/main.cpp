// gabrolix-demo --db DIR --data DIR [--store-room N]
// Fills a store room of a newly installed database with the demo kitchen.
#include "DemoKitchen.h"

#include "db/Database.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

using namespace gabrolix;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString dir, data;
    int room = 1;
    const QStringList args = app.arguments();
    // Arguments are read in pairs; an unknown option clears the database directory so the usage
    // message follows, and an unpaired last argument is ignored.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--db")
            dir = args[i + 1];
        else if (args[i] == u"--data")
            data = args[i + 1];
        else if (args[i] == u"--store-room")
            room = args[i + 1].toInt();
        else
            dir.clear();
    }
    // A non-numeric store room reads as 0 and is refused here.
    if (dir.isEmpty() || data.isEmpty() || room < 1) {
        std::fprintf(stderr, "Használat: gabrolix-demo --db KÖNYVTÁR --data KÖNYVTÁR [--store-room N]\n");
        return 2;
    }
    try {
        // Exit codes: 2 for usage, 1 for a DbError with its message, 0 on success.
        db::Database db(dir);
        demo::LoadDemoKitchen(db, data, room, QDate::currentDate());
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
