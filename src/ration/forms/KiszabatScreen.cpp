/*
 * Builds and drives the screen shared by the ration forms: a grid over an information panel,
 * gathered in a KiszabatLayout. The other helpers act on that layout: they rebind the totals and
 * paint their shortages, show the date, meal and shortage lines, and edit or read the current
 * total. Around that sit the resume-or-start flow of an unfinished issue, opening the lookup
 * tables, writing the ration to an ini file and the CSV export. PrintedTotals narrows the totals
 * to non-zero quantities for its own lifetime and then restores them.
 */
#include "ration/forms/KiszabatScreen.h"

#include "base/HuFormat.h"
#include "base/IniFile.h"
#include "db/DataSet.h"
#include "ration/Kiszabat.h"
#include "ration/KiszabatKiadas.h"
#include "shell/CsvExport.h"
#include "shell/Dialog.h"
#include "shell/core/WorkContext.h"
#include "db/Value.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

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
    // Value-initialised, so every pointer stays null until set below.
    KiszabatLayout l{};
    l.DBGrid1 = widgets::BrowseGrid(form, "DBGrid1", false);
    {
        // The grid's base colour is replaced by the palette's tooltip base colour.
        QPalette p = l.DBGrid1->palette();
        p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
        l.DBGrid1->setPalette(p);
    }
    // Parented to the form, so the model lives as long as the form does.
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

    // No margins or spacing; the grid's stretch of 1 takes all extra height, and the panel keeps
    // its own height.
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
            // Field i takes titles[i] when there is one, else its field name.
            widgets::GridColumn c{f.name, i < titles.size() ? titles[i] : f.name};
            if (IsNumber(f.type))
                c.alignment = Qt::AlignRight | Qt::AlignVCenter;
            columns.push_back(c);
        }
    // Clears earlier row colours; PaintShortage installs them again afterwards.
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

// Returns Rejected without showing the form when Guarded reports failure or formShow returns
// false. Otherwise it returns the modal result.
int ShowUnlessClosed(QDialog* form, const std::function<bool()>& formShow)
{
    bool show = false;
    if (!widgets::Guarded(form, [&] { show = formShow(); }) || !show)
        return QDialog::Rejected;
    return widgets::ExecModal(form);
}

bool AskResume(const QString& what, const QString& whose)
{
    // With no whose, a single space joins the two sentences; otherwise whose stands on its own
    // line between carriage returns.
    const QString breakOrSpace = whose.isEmpty() ? QStringLiteral(" ") : u'\r' + whose + u'\r';
    return shell::frmDialog->ShowMessage(QStringLiteral("Kérdés"), 4,
                                         QStringLiteral("Találtam egy megkezdett %1, ami nem lett kiadva.%2"
                                                        "Visszatöltsem?")
                                             .arg(what, breakOrSpace),
                                         QStringLiteral("Igen"), QStringLiteral("Nem"))
           == 6;
}

// Three paths. If started and the user says yes, resume runs and the result is true without fresh.
// If started and the user says no, drop runs, then fresh. If not started, only fresh runs.
bool OpenIssue(bool started, const QString& what, const std::function<bool()>& fresh,
               const std::function<void()>& resume, const std::function<void()>& drop, const QString& whose)
{
    if (started && AskResume(what, whose)) {
        resume();
        return true;
    }
    if (started)
        drop();
    return fresh();
}

void OpenLookupTables(shell::WorkContext& ctx, std::unique_ptr<db::Table>& anyag,
                      std::unique_ptr<db::Table>& mertegys, std::unique_ptr<db::Table>& fokszam,
                      std::unique_ptr<db::Table>& leltar)
{
    // Each table is built on the active room's path for the file, via RoomTable.
    const auto table = [&ctx](const char* file) {
        return std::make_unique<db::Table>(ctx.Db(), ctx.RoomTable(QLatin1String(file)));
    };
    anyag = table("Anyag.DB");
    // The index is set before Open, so the table opens in that order.
    anyag->SetIndexName(QStringLiteral("OrderMegn"));
    anyag->Open();
    mertegys = table("Mertegys.DB");
    mertegys->Open();
    fokszam = table("Fokszam.DB");
    fokszam->Open();
    // Unlike the other three, leltar is created but not opened here.
    leltar = table("Leltar.db");
}

void ShowKiszabatInfo(KiszabatLayout& l, const QDate& datum, const QStringList& codes)
{
    l.lblDatumTart->setText(QStringLiteral("Kiszabat dátum: ") + hu::DateToStr(datum));
    l.lblEtkezesek->setText(ration::EtkezesekText(codes));
}

void WriteKiszabatIni(IniFile& ini, const QString& section, const QString& keyPrefix, const QDate& datum,
                      const QStringList& codes)
{
    // Start date, then one key per code, then the count. Example: prefix "P" with two codes writes
    // P0, P1 and Count = 2.
    ini.WriteDate(section, QStringLiteral("KezdDat"), datum);
    for (int i = 0; i < codes.size(); ++i)
        ini.WriteString(section, keyPrefix + QString::number(i), codes[i]);
    ini.WriteInteger(section, QStringLiteral("Count"), int(codes.size()));
}

void ShowTotalsGrid(KiszabatLayout& l, db::Table& totals, const QStringList& titles)
{
    l.lblHiany->clear();
    // Close and Open re-read the table, and First puts the cursor on the first row before binding.
    totals.Close();
    totals.Open();
    totals.First();
    BindKiszabatGrid(l.dsoGrid, l.DBGrid1, &totals, titles);
    // Must follow BindKiszabatGrid, which clears the row colours.
    PaintShortage(l.dsoGrid, &totals);
}

void ShowShortage(KiszabatLayout& l, bool shortage, bool warn, bool& warned)
{
    l.lblHiany->setText(shortage ? ration::HianyText() : QString());
    // The label follows every call, but the warning box appears only while warned is false. The
    // caller's flag then stops further boxes.
    if (shortage && warn && !warned) {
        const ration::Notice n = ration::ShortageWarning();
        widgets::Message(n.caption, n.kind, n.text, {QStringLiteral("OK")});
        warned = true;
    }
}

bool EditCurrentTotal(widgets::DataSetModel* model, db::Table& totals, QString& fokSzam, QString& nyilvSzam,
                      const std::function<void()>& edit)
{
    // With no row there is nothing to edit: a warning, and false.
    if (totals.IsEmpty()) {
        widgets::Warning(widgets::msg::NincsKivalasztott);
        return false;
    }
    // The keys are copied before edit runs, so the caller knows which total was chosen even if the
    // edit moves the cursor.
    fokSzam = totals.FieldByName(QStringLiteral("FokSzam")).AsString();
    nyilvSzam = totals.FieldByName(QStringLiteral("NyilvSzam")).AsString();
    {
        // The freeze lasts only as long as edit runs; Refresh comes after it has ended.
        const widgets::GridFreeze freeze(model);
        edit();
    }
    totals.Refresh();
    return true;
}

ration::UjTetel CurrentTotal(db::DataSet& totals)
{
    // Reads the row under the totals' cursor; the caller positions it first.
    ration::UjTetel total;
    total.fokSzam = totals.FieldByName(QStringLiteral("FokSzam")).AsString();
    total.nyilvSzam = totals.FieldByName(QStringLiteral("NyilvSzam")).AsString();
    total.megnevezes = totals.FieldByName(QStringLiteral("Megnevezes")).AsString();
    total.mertekegyseg = totals.FieldByName(QStringLiteral("Mertekegyseg")).AsString();
    total.mennyiseg = totals.FieldByName(QStringLiteral("Mennyiseg")).AsFloat();
    return total;
}

std::vector<ration::EtkezesItem> EtkezesItems(const QStringList& texts)
{
    std::vector<ration::EtkezesItem> items;
    for (const QString& text : texts)
        items.push_back(ration::EtkezesItem::FromText(text));
    return items;
}

void ExportView(QWidget* owner, widgets::DataSetModel* model, int view, const QString& fileStem)
{
    db::DataSet* ds = model->dataSet();
    // Nothing is exported without a dataset or for view 0.
    if (!ds || view == 0)
        return;
    shell::TfrmCsvExport exporter(owner);
    exporter.ShowProgress = true;
    // File name is stem plus view number: stem "Kisz" with view 3 gives "Kisz3.csv".
    exporter.SaveDialog1FileName = QStringLiteral("%1%2.csv").arg(fileStem).arg(view);
    const widgets::GridFreeze freeze(model);
    exporter.ExportDataSet(*ds);
}

// The filter holds for this object's lifetime, so only totals with a positive quantity are seen,
// for example while printing.
PrintedTotals::PrintedTotals(db::Table& totals) : m_totals(totals)
{
    m_totals.SetFilter(QStringLiteral("Mennyiseg > 0"));
    m_totals.SetFiltered(true);
}

PrintedTotals::~PrintedTotals()
{
    // Removes the filter and goes back to the first row. Errors are swallowed so that the
    // destructor never throws.
    try {
        m_totals.SetFiltered(false);
        m_totals.SetFilter(QString());
        m_totals.First();
    } catch (const std::exception&) {
    }
}

}  // namespace gabrolix::rationforms
