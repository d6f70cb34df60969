#pragma once
// A fresh database with store room 1 active, and the rows of AnalysisData.h.

#include "AnalysisData.h"
#include "analysis/Frame.h"
#include "db/DataSet.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace analysistest {

using namespace gabrolix;
using namespace gabrolix::analysis;

class AnalysisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        db = std::make_unique<db::Database>(tmp.path(), db::Database::Mode::Create);
        db->createRootTables();
        db->createStoreRoom(1);
        db->setDefaultStoreRoom(1);
        data = std::make_unique<Data>(Data{*db});
    }

    // The rows of a dataset as texts of the given fields, "|" between them.
    static QStringList Rows(db::DataSet& ds, const QStringList& fields)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QStringList cells;
            for (const QString& f : fields)
                cells << ds.FieldByName(f).AsPlainText();
            out << cells.join(u'|');
        }
        return out;
    }

    QTemporaryDir tmp;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<Data> data;
};

}  // namespace analysistest

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
