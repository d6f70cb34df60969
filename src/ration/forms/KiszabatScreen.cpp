#include "ration/forms/KiszabatScreen.h"

#include "db/DataSet.h"
#include "db/Value.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"

#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace gabrolix::rationforms {

namespace {

bool IsNumber(db::FieldType t)
{
    using db::FieldType;
    return t == FieldType::Number || t == FieldType::Money || t == FieldType::Short || t == FieldType::Long
           || t == FieldType::AutoInc;
}

}  // namespace

KiszabatLayout BuildKiszabatLayout(QDialog* form, const QString& normaDesignText)
{
    KiszabatLayout l{};
    l.DBGrid1 = widgets::BrowseGrid(form, "DBGrid1", false);
    {
        QPalette p = l.DBGrid1->palette();
        p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
        l.DBGrid1->setPalette(p);
    }
    l.dsoGrid = new widgets::DataSetModel(form);
    l.dsoGrid->setObjectName(QStringLiteral("dsoGrid"));
    l.dsoGrid->attach(l.DBGrid1);

    l.Panel1 = new QFrame(form);
    l.Panel1->setObjectName(QStringLiteral("Panel1"));
    l.Panel1->setFrameShape(QFrame::StyledPanel);
    l.Panel1->setAutoFillBackground(true);

    l.lblNorma = new QLabel(normaDesignText, l.Panel1);
    l.lblNorma->setObjectName(QStringLiteral("lblNorma"));
    l.lblNorma->setAlignment(Qt::AlignCenter);
    l.lblNorma->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l.lblNorma->setStyleSheet(QStringLiteral("QLabel { color: maroon; font-weight: bold; }"));
    l.lblNorma->setMinimumHeight(24);

    l.GroupBox1 = new QGroupBox(QStringLiteral("Kiszabat információ"), l.Panel1);
    l.GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    l.lblDatumTart = new QLabel(l.GroupBox1);
    l.lblDatumTart->setObjectName(QStringLiteral("lblDatumTart"));
    l.lblDatumTart->setStyleSheet(QStringLiteral("QLabel { color: fuchsia; font-weight: bold; }"));
    l.lblEtkezesek = new QLabel(l.GroupBox1);
    l.lblEtkezesek->setObjectName(QStringLiteral("lblEtkezesek"));
    l.lblHiany = new QLabel(l.GroupBox1);
    l.lblHiany->setObjectName(QStringLiteral("lblHiany"));
    l.lblHiany->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    auto* info = new QVBoxLayout(l.GroupBox1);
    info->addWidget(l.lblDatumTart);
    info->addWidget(l.lblEtkezesek);
    info->addWidget(l.lblHiany);

    l.panelLayout = new QVBoxLayout(l.Panel1);
    l.panelLayout->addWidget(l.lblNorma);
    l.panelLayout->addWidget(l.GroupBox1);

    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(l.DBGrid1, 1);
    layout->addWidget(l.Panel1);
    return l;
}

void BindKiszabatGrid(widgets::DataSetModel* model, QTableView* grid, db::DataSet* ds, const QStringList& titles)
{
    std::vector<widgets::GridColumn> columns;
    if (ds)
        for (int i = 0; i < ds->FieldCount(); ++i) {
            const db::FieldDef& f = ds->FieldDefAt(i);
            widgets::GridColumn c{f.name, i < titles.size() ? titles[i] : f.name};
            if (IsNumber(f.type))
                c.alignment = Qt::AlignRight | Qt::AlignVCenter;
            columns.push_back(c);
        }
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
    model->setRowColors([totals](int row) {
        widgets::RowColors c;
        try {
            if (db::VariantToDouble(totals->ValueAt(row, 4)) < db::VariantToDouble(totals->ValueAt(row, 3))) {
                c.background = Qt::red;
                c.foreground = Qt::white;
            }
        } catch (const std::exception&) {
        }
        return c;
    });
}

PrintedTotals::PrintedTotals(db::Table& totals) : m_totals(totals)
{
    m_totals.SetFilter(QStringLiteral("Mennyiseg > 0"));
    m_totals.SetFiltered(true);
}

PrintedTotals::~PrintedTotals()
{
    try {
        m_totals.SetFiltered(false);
        m_totals.SetFilter(QString());
        m_totals.First();
    } catch (const std::exception&) {
    }
}

}  // namespace gabrolix::rationforms
