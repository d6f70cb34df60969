#pragma once
// Filter expressions on open tables, in the small language the forms use:
//   KeszletMenny<>0 and FokSzam='012'    Irany='BE'    RaktarKod<=3
// comparisons (= <> < > <= >=) of fields and literals, IS [NOT] NULL, AND, OR,
// NOT and parentheses; 'abc*' with = matches a prefix. A number has one decimal
// point ("1.500" is 1,5: the boxes' grouping of thousands is no part of the
// language) or comma, and no grouping. A value from outside
// (a code the user chose) goes in as :name, bound from `values` as it stands
// (no prefix rule, no quoting). Turned into SQL with bound values; an unknown
// field, a syntax error, nesting deeper than kMaxFilterDepth or more than
// kMaxFilterTerms comparisons raise InvalidFilter naming the expression.

#include "db/Database.h"

namespace gabrolix::db {

struct SqlCondition {
    QString sql;    // empty for an empty filter
    Params params;  // named ":f0", ":f1", ...
};

// Within what SQLite's parser takes in the worst shape (OR, AND and NOT in turn).
inline constexpr int kMaxFilterDepth = 16;   // parentheses and NOTs inside each other
inline constexpr int kMaxFilterTerms = 256;  // comparisons

SqlCondition TranslateFilter(const QString& expression, const TableDef& table, const QString& paramPrefix = "f",
                             const Params& values = {});

}  // namespace gabrolix::db
