/*
 * Shows a dataset in a QTableView through a DataSetModel, and colours the rows whose stock falls
 * short. BindKiszabatGrid builds one column per field and clears any row colouring. PaintShortage
 * then installs a colouring callback, so it must be called after the binding, or the binding wipes
 * it out.
 */
#include "ration/forms/KiszabatGrid.h"

#include "db/DataSet.h"
#include "db/Value.h"
#include "widgets/DataSetModel.h"

#include <QTableView>
#include <algorithm>

namespace gabrolix::rationforms {

namespace {

// The field types treated as figures and right-aligned.
bool IsNumber(db::FieldType t)
{
    using db::FieldType;
    return t == FieldType::Number || t == FieldType::Money || t == FieldType::Short || t == FieldType::Long
           || t == FieldType::AutoInc;
}

}  // namespace

void BindKiszabatGrid(widgets::DataSetModel* model, QTableView* grid, db::DataSet* ds, const QStringList& titles)
{
    std::vector<widgets::GridColumn> columns;
    if (ds)
        for (int i = 0; i < ds->FieldCount(); ++i) {
            const db::FieldDef& f = ds->FieldDefAt(i);
            // Titles go by position: with three titles and five fields, fields 3 and 4 show their
            // own field names.
            widgets::GridColumn c{f.name, i < titles.size() ? titles[i] : f.name};
            if (IsNumber(f.type))
                c.alignment = Qt::AlignRight | Qt::AlignVCenter;
            columns.push_back(c);
        }
    // Clears the colouring left over from an earlier dataset before the new one is bound.
    model->setRowColors({});
    model->setDataSet(ds, std::move(columns));
    grid->resizeColumnsToContents();
    // Names get room to be read whole; the figures keep their content width.
    if (ds)
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->FieldDefAt(i).name == QLatin1String("Megnevezes"))
                grid->setColumnWidth(i, std::max(grid->columnWidth(i), 260));
}

void PaintShortage(widgets::DataSetModel* model, db::DataSet* totals)
{
    // The callback keeps the raw totals pointer, so the dataset must stay alive while the model
    // paints. A failed read leaves the row in default colours.
    model->setRowColors([totals](int row) {
        widgets::RowColors c;
        try {
            // Example: field 3 = 3 and field 4 = 2.5 gives a red row; equal values stay plain.
            if (db::VariantToDouble(totals->ValueAt(row, 4)) < db::VariantToDouble(totals->ValueAt(row, 3))) {
                c.background = Qt::red;
                c.foreground = Qt::white;
            }
        } catch (const std::exception&) {
        }
        return c;
    });
}

}  // namespace gabrolix::rationforms
