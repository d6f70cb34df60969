// Trelvox: writes the engine-configuration values of Trelvox.txt in the current directory.
// No window and no arguments; silent on success, the first error on standard error.
#include "dbconfig/Trelvox.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString error;
    int rc = 1;
    try {
        gabrolix::db::EngineConfig config;
        rc = gabrolix::dbconfig::Run(QDir::currentPath(), config, &error);
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    if (rc != 0)
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return rc;
}
