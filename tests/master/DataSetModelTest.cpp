// The grid model over a dataset: cells by position, their formats, and the current
// row that the grid and the dataset share.
#include "MasterFixture.h"

#include "db/DataSet.h"
#include "db/PagedQuery.h"
#include "widgets/DataSetModel.h"

#include <QCoreApplication>
#include <QTableView>

using namespace gabrolix;
using gabrolix::widgets::DataSetModel;
using gabrolix::widgets::GridColumn;

namespace {
class DataSetModelTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        exec("INSERT INTO \"Raktar_1\\Afa.DB\" VALUES ('02', '01', '2006-07-01', 5.5), ('03', '02', NULL, 18)");
        afa = std::make_unique<db::Table>(database(), "Raktar_1\\Afa.DB");
        afa->Open();
    }
    std::unique_ptr<db::Table> afa;
};
}  // namespace

TEST_F(DataSetModelTest, CellsShowTheRowsInTheirFormats)
{
    DataSetModel model;
    model.setDataSet(afa.get(), {{.field = "AfaKod", .title = "ÁFA kód", .alignment = Qt::AlignRight,
                                  .background = QColor(Qt::yellow)},
                                 {.field = "Datum"},
                                 {.field = "AfaErtek", .mask = "0.00"},
                                 {.field = "NincsIlyen"}});
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "ÁFA kód");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Datum");  // untitled: the field name
    const QStringList row1{model.displayText(1, 0), model.displayText(1, 1), model.displayText(1, 2), model.displayText(1, 3)};
    EXPECT_EQ(row1, QStringList({"02", "2006. 07. 01.", "5,50", ""}));
    EXPECT_EQ(model.displayText(2, 1), "");  // a blank date shows nothing
    EXPECT_EQ(model.displayText(9, 0), "");  // past the rows
    EXPECT_EQ(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::BackgroundRole).isValid());

    DataSetModel all;  // no columns: every field under its name
    all.setDataSet(afa.get());
    EXPECT_EQ(all.columnCount(), 4);
    EXPECT_EQ(all.headerData(3, Qt::Horizontal).toString(), "AfaErtek");
    EXPECT_EQ(all.displayText(1, 3), "5,5");
}

TEST_F(DataSetModelTest, GridAndDatasetFollowEachOtherUnlessDisabled)
{
    QTableView view;
    DataSetModel model;
    model.setDataSet(afa.get(), {{.field = "AfaKod"}});
    model.attach(&view);
    EXPECT_EQ(view.currentIndex().row(), 0);

    view.setCurrentIndex(model.index(2, 0));  // a click moves the dataset
    EXPECT_EQ(afa->FieldByName("AfaKod").AsString(), "03");
    ASSERT_TRUE(afa->Locate("AfaKod", "02"));  // a search moves the grid
    model.showCurrent();
    EXPECT_EQ(view.currentIndex().row(), 1);

    // Disabled (a dialog works on the dataset): neither follows, reloads wait.
    model.setEnabled(false);
    exec("INSERT INTO \"Raktar_1\\Afa.DB\" VALUES ('00', '09', '2001-01-01', 0)");
    afa->Refresh();
    ASSERT_TRUE(afa->Locate("AfaKod", "03"));
    view.setCurrentIndex(model.index(0, 0));
    EXPECT_EQ(afa->FieldByName("AfaKod").AsString(), "03");
    model.reload();
    EXPECT_EQ(model.rowCount(), 3);
    model.setEnabled(true);  // back: the new row and the dataset's row show
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(view.currentIndex().row(), afa->RecNo());
    EXPECT_EQ(model.displayText(view.currentIndex().row(), 0), "03");
}

// A long list shows its first rows at once and the rest when the event loop comes
// back, below them: the current row and the grid's selection stay where they were.
TEST_F(DataSetModelTest, ALongListShowsItsFirstRowsAndAddsTheRestBelowThem)
{
    const int n = db::PagedQuery::kFirstIds + 40;
    exec("WITH RECURSIVE i(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM i WHERE x < :n) "
         "INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes) "
         "SELECT '101', printf('%04d', x), 'Anyag ' || x FROM i",
         {{":n", n}});
    db::PagedQuery list(database(), "SELECT rowid FROM \"Raktar_1\\Anyag.DB\" ORDER BY NyilvSzam",
                        "SELECT rowid AS id, NyilvSzam FROM \"Raktar_1\\Anyag.DB\" WHERE rowid IN ({ids})", "id");
    list.Open();
    QTableView view;
    DataSetModel model;
    model.setDataSet(&list, {{.field = "NyilvSzam"}});
    model.attach(&view);
    EXPECT_EQ(model.rowCount(), db::PagedQuery::kFirstIds);
    view.selectionModel()->setCurrentIndex(model.index(7, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(list.RecNo(), 7);
    int inserted = 0, reset = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++reset; });
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), n);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(reset, 0);
    EXPECT_EQ(view.currentIndex().row(), 7);
    EXPECT_EQ(model.displayText(n - 1, 0), QString::number(n).rightJustified(4, u'0'));

    // Counted by someone else first (a walk, an export): the grid follows at once.
    list.Close();
    list.Open();
    model.reload();
    EXPECT_EQ(model.rowCount(), db::PagedQuery::kFirstIds);
    list.Last();
    EXPECT_EQ(model.rowCount(), n);
}
