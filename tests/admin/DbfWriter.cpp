/*
 * Builds dBase test fixtures through shapelib. WriteDbf switches the C library's numeric locale to
 * "C" for the whole write and puts it back on every way out. It adds one field per DbfCol, writes
 * each row cell by cell by its QVariant's type, and marks the listed rows deleted before closing
 * the file.
 */
#include "DbfWriter.h"

#include "base/CodePage.h"

#include <QDate>
#include <QFile>
#include <clocale>
#include <string>
#include <gtest/gtest.h>
#include <shapefil.h>

namespace admintest {

void WriteDbf(const QString& path, const std::vector<DbfCol>& cols, const std::vector<QVariantList>& rows,
              const std::set<int>& deleted)
{
    // dBase figures have a point whatever the C library's locale (the library writes them with printf).
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    // The previous locale name is copied into a std::string first, because the pointer setlocale
    // returns may be overwritten by the next call.
    std::setlocale(LC_NUMERIC, "C");
    // Restore's destructor runs on every exit, including the early return a failing ASSERT makes,
    // so a failed write never leaves the process in the C locale.
    struct Restore {
        const std::string& numeric;
        ~Restore() { std::setlocale(LC_NUMERIC, numeric.c_str()); }
    } restore{numeric};
    DBFHandle h = DBFCreate(QFile::encodeName(path).constData());
    ASSERT_NE(h, nullptr) << path.toStdString();
    for (const DbfCol& c : cols) {
        // Any letter other than C, L or D is numeric: with decimals it becomes a double field,
        // such as {'N', 12, 2}, otherwise an integer one.
        const DBFFieldType type = c.type == 'C' ? FTString
                                  : c.type == 'L' ? FTLogical
                                  : c.type == 'D' ? FTDate
                                  : c.decimals > 0 ? FTDouble
                                                   : FTInteger;
        ASSERT_GE(DBFAddField(h, c.name, type, c.width, c.decimals), 0) << c.name;
    }
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int f = 0; f < int(cols.size()); ++f) {
            // A row shorter than the column list leaves its remaining fields null, the same as an
            // invalid or null QVariant.
            const QVariant v = f < rows[size_t(r)].size() ? rows[size_t(r)][f] : QVariant();
            if (!v.isValid() || v.isNull()) {
                DBFWriteNULLAttribute(h, r, f);
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::QString:
                DBFWriteStringAttribute(h, r, f, gabrolix::ToCp852(v.toString()).constData());
                break;
            case QMetaType::QByteArray: DBFWriteStringAttribute(h, r, f, v.toByteArray().constData()); break;
            case QMetaType::Bool: DBFWriteLogicalAttribute(h, r, f, v.toBool() ? 'T' : 'F'); break;
            case QMetaType::QDate:  // shapelib writes a date field as the number yyyymmdd
                // For example, QDate(2024, 9, 2) is written as the integer 20240902.
                DBFWriteIntegerAttribute(h, r, f, v.toDate().toString(QStringLiteral("yyyyMMdd")).toInt());
                break;
            case QMetaType::Double: DBFWriteDoubleAttribute(h, r, f, v.toDouble()); break;
            default: DBFWriteIntegerAttribute(h, r, f, v.toInt()); break;
            }
        }
        // deleted holds zero-based row indexes; an index with no row is never looked at.
        if (deleted.count(r))
            DBFMarkRecordDeleted(h, r, 1);
    }
    DBFClose(h);
}

}  // namespace admintest
