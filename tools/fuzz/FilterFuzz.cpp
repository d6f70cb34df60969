// libFuzzer target: the filter language. Whatever it accepts SQLite must take:
// a filter that passes the translator but fails in SQLite (parser stack,
// expression depth, a syntax the translator wrote wrong) is a finding.
#include "db/Filter.h"
#include "db/Schema.h"

#include <cstdlib>
#include <sqlite3.h>

using namespace gabrolix::db;

namespace {

sqlite3* Db(const TableDef& def)
{
    static sqlite3* db = [&] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        QStringList cols;
        for (const FieldDef& f : def.fields)
            cols << u'"' + f.name + u'"';
        sqlite3_exec(d, ("CREATE TABLE t (" + cols.join(u',') + ")").toUtf8().constData(), nullptr, nullptr, nullptr);
        return d;
    }();
    return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TableDef& def = *schema::FindTable(QStringLiteral("Anyag"));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    SqlCondition c;
    try {
        c = TranslateFilter(text, def, QStringLiteral("f"), {{QStringLiteral(":v"), QStringLiteral("x'y*")}});
    } catch (const DbError&) {
        return 0;
    }
    if (c.sql.isEmpty())
        return 0;
    const QByteArray sql = ("SELECT 1 FROM t WHERE " + c.sql).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(Db(def), sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        fprintf(stderr, "SQLite refused: %s\n%s\n", sqlite3_errmsg(Db(def)), sql.constData());
        std::abort();
    }
    sqlite3_finalize(st);
    return 0;
}
