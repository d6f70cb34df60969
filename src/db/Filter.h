#pragma once
// Filter expressions on open tables, in the small language the forms use:
//   KeszletMenny<>0 and FokSzam='012'    Irany='BE'    RaktarKod<=3
// comparisons (= <> < > <= >=) of fields and literals, IS [NOT] NULL, AND, OR,
// NOT and parentheses; 'abc*' with = matches a prefix. Turned into SQL with
// bound values; an unknown field or a syntax error raises InvalidFilter.

#include "db/Database.h"

namespace gabrolix::db {

struct SqlCondition {
    QString sql;    // empty for an empty filter
    Params params;  // named ":f0", ":f1", ...
};

SqlCondition TranslateFilter(const QString& expression, const TableDef& table, const QString& paramPrefix = "f");

}  // namespace gabrolix::db
