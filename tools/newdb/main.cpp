// gabrolix-newdb --db DIR --superuser NAME [--store-rooms N] [--engine-config FILE]
// Creates an installed database. The Superuser's password is read from standard input.
#include "db/DbError.h"
#include "db/Install.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

using namespace gabrolix;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    db::InstallOptions o;
    auto usage = [] {
        std::fprintf(stderr, "Használat: gabrolix-newdb --db KÖNYVTÁR --superuser NÉV [--store-rooms N] "
                             "[--engine-config FÁJL]\nA jelszót a szabványos bemenet első sora adja.\n");
        return 2;
    };
    // Every option takes the next argument as its value; a last option without one, or any unknown
    // option, ends with the usage message and exit code 2.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size())
            return usage();
        const QString v = args[++i];
        if (a == u"--db")
            o.dir = v;
        else if (a == u"--superuser")
            o.superuser = v;
        else if (a == u"--store-rooms") {
            bool ok = false;
            // Only the number format is checked here; the count is passed on as read.
            o.storeRooms = v.toInt(&ok);
            if (!ok)
                return usage();
        } else if (a == u"--engine-config")
            o.engineConfigFile = v;
        else
            return usage();
    }
    if (o.dir.isEmpty() || o.superuser.isEmpty())
        return usage();
    std::string line;
    // Only the first line of standard input is read; empty input gives an empty password, which is
    // passed on as is.
    std::getline(std::cin, line);
    // A trailing carriage return from a CRLF line ending is not part of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    o.password = QString::fromStdString(line);
    try {
        // A DbError prints its message and exits with 1; success exits with 0.
        db::CreateInstalledDatabase(o);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
