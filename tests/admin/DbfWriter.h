#pragma once
// dBase files written the way the predecessor program left them, with shapelib:
// text in code page 852, numbers, logical and date fields, deleted records.

#include <QString>
#include <QVariant>
#include <set>
#include <vector>

namespace admintest {

struct DbfCol {
    const char* name;
    char type;  // C, N, L, D
    int width;
    int decimals = 0;
};

// A QString is written in code page 852, a QByteArray as it is; numbers, bool and
// QDate by their types; a null QVariant leaves the field blank.
void WriteDbf(const QString& path, const std::vector<DbfCol>& cols, const std::vector<QVariantList>& rows,
              const std::set<int>& deleted = {});

}  // namespace admintest
