// The lookup boxes: rows of several columns, the key in the shown column, selection by key.
#include "widgets/Lookup.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

using namespace gabrolix::widgets;

TEST(LookupTest, RowsCarryTheirKeyAndExtraInTheShownColumn)
{
    // shown is the column whose text the box displays. keys and extra hold one entry per row, and
    // columns is the column count the model is expected to have.
    struct Case {
        const char* name;
        int shown;
        std::vector<QStringList> rows;
        QStringList keys, extra;
        QString text, key, extraText;  // of the first row
        int columns;
    };
    // In the short row case the first row has no column 1, so its text is empty while its key K1
    // stays, and the second row has no key and reads as empty. The widest row sets the column
    // count, and an empty row still gives one column.
    const Case cases[] = {
        {"first column", 0, {{"Cukor", "kg"}, {"Liszt", "kg"}}, {"0001", "0002"}, {}, "Cukor", "0001", "", 2},
        {"third column with extra", 2, {{"01", "2024.01.01", "27"}}, {"A1"}, {"x"}, "27", "A1", "x", 3},
        // A row shorter than the shown column still has its key; missing keys read as "".
        {"short row", 1, {{"csak"}, {"kettő", "két"}}, {"K1"}, {}, "", "K1", "", 2},
        {"empty row", 0, {{}}, {"K"}, {}, "", "K", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QComboBox> box(MakeLookup(nullptr, QStringLiteral("dbcTest"), 300));
        EXPECT_EQ(box->objectName(), "dbcTest");
        ASSERT_NE(qobject_cast<QTableView*>(box->view()), nullptr);
        EXPECT_GE(box->view()->minimumWidth(), 300);
        // The spy is attached before filling, so its count proves that FillLookup emits no index
        // change.
        QSignalSpy changed(box.get(), &QComboBox::currentIndexChanged);
        FillLookup(box.get(), c.rows, c.keys, c.shown, c.extra);
        EXPECT_EQ(changed.count(), 0) << "filled without the box's signals";
        ASSERT_EQ(box->count(), int(c.rows.size()));
        EXPECT_EQ(box->model()->columnCount(), c.columns);
        EXPECT_EQ(box->currentIndex(), 0);
        EXPECT_EQ(box->currentText(), c.text);
        EXPECT_EQ(LookupKey(box.get()), c.key);
        // The extra text sits in the item data under Qt::UserRole + 1.
        EXPECT_EQ(box->currentData(Qt::UserRole + 1).toString(), c.extraText);
    }
}

TEST(LookupTest, SelectingByKey)
{
    std::unique_ptr<QComboBox> box(MakeLookup(nullptr, QStringLiteral("dbcMozgnem")));
    FillLookup(box.get(), {{"Vásárlás", "00"}, {"Selejt", "02"}}, {"00", "02"});
    QSignalSpy changed(box.get(), &QComboBox::currentIndexChanged);
    // An unknown or empty key clears the selection to -1, and the last case shows that a key is
    // found again after a miss.
    const struct {
        const char* key;
        bool found;
        int index;
    } cases[] = {{"02", true, 1}, {"00", true, 0}, {"99", false, -1}, {"", false, -1}, {"02", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(SelectLookupKey(box.get(), c.key), c.found);
        EXPECT_EQ(box->currentIndex(), c.index);
        EXPECT_EQ(LookupKey(box.get()), c.found ? c.key : "");
    }
    EXPECT_EQ(changed.count(), 0) << "selected without the box's signals";
    // Refilling with no rows leaves no current item and an empty key.
    FillLookup(box.get(), {}, {});
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(LookupKey(box.get()), "");
}
