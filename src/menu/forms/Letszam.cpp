/*
 * Maintains the headcounts of the meals on one menu day. The upper grid lists the day's menu
 * items, the lower one the meals with their headcounts. Refill rebuilds the TmpEtlap table and
 * re-reads the meal query, and it runs after each date change, each tick of the box and each edit.
 * btnModositClick opens TfrmUjLetszam for the selected meal, but only on a day that is still open.
 * btnPrintClick prints the lower grid through MakeLetszamReport, which relabels a TQrpEnorm
 * layout. The dialog checks again that the day is open and that an issued headcount does not
 * become zero, and when it leaves, FormClose calls DropZeroLetszam.
 */
#include "menu/forms/Letszam.h"
#include "db/RoomTable.h"

#include "base/HuFormat.h"
#include "base/Rounding.h"
#include "db/DataSet.h"
#include "master/forms/CodeTable.h"
#include "master/forms/Etkezes.h"
#include "menu/EtlapBuild.h"
#include "menu/EtlapOps.h"
#include "menu/forms/Etlap.h"
#include "shell/Dialog.h"
#include "shell/ReportFrame.h"
#include "shell/core/WorkContext.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"
#include "widgets/FlEdit.h"
#include "widgets/EntryFrame.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace gabrolix::menu {

using shell::frmDialog;

namespace {

using widgets::Button;

}  // namespace

// Reuses the TQrpEnorm layout: the title carries the date, the "Étkezés" column is bound to
// EtkTip, and the headcount column is bound to F.
std::unique_ptr<master::TQrpEnorm> MakeLetszamReport(const QDate& datum)
{
    auto rep = std::make_unique<master::TQrpEnorm>();
    rep->label(QStringLiteral("QRLabel1"))->setText(QStringLiteral("Létszámok - ") + hu::DateToStr(datum));
    rep->label(QStringLiteral("QRLabel8"))->setText(QStringLiteral("Étkezés"));
    rep->label(QStringLiteral("QRLabel8"))->setGeometryMm({35, 1, 83, 5});
    rep->dataText(QStringLiteral("QRDBText3"))->setField(QStringLiteral("EtkTip"));
    rep->dataText(QStringLiteral("QRDBText3"))->setGeometryMm({35, 0.5, 83, 5});
    // The headcount stands right beside the meal name.
    auto* head = rep->label(QStringLiteral("QRLabel4"));
    head->setText(QStringLiteral("Létszám"));
    head->setGeometryMm({120, 1, 30, 5});
    head->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto* value = rep->dataText(QStringLiteral("QRDBText1"));
    // F is the same field that the lower grid shows as "Létszám".
    value->setField(QStringLiteral("F"));
    value->setGeometryMm({120, 0.5, 30, 5});
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return rep;
}

// ---------------------------------------------------------------- screen

TfrmTallozasLetszam::TfrmTallozasLetszam(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmTallozasLetszam"));
    setWindowTitle(QStringLiteral("Létszám karbantartása"));
    resize(860, 560);

    auto* lblDatum = new QLabel(QStringLiteral("Étlap dátuma:"), this);
    dtpEtlap = widgets::DateBox(this, "dtpEtlap");
    dtpEtlap->setMinimumWidth(120);
    lblDatum->setBuddy(dtpEtlap);
    chkDatum = widgets::Named(new QCheckBox(QStringLiteral("Minden bejegyzést mutasson"), this), "chkDatum");

    DBGrid1 = widgets::BrowseGrid(this, "DBGrid1");
    DBGrid2 = widgets::BrowseGrid(this, "DBGrid2");
    dsoTmpEtlap = widgets::Named(new widgets::DataSetModel(this), "dsoTmpEtlap");
    dsoEtk = widgets::Named(new widgets::DataSetModel(this), "dsoEtk");

    btnModosit = Button(this, "btnModosit", QStringLiteral("&Módosít"));
    btnPrint = Button(this, "btnPrint", QStringLiteral("&Nyomtat"));
    btnSugo = Button(this, "btnSugo", QStringLiteral("&Súgó"));
    btnKilep = Button(this, "btnKilep", QStringLiteral("&Bezár"));

    auto* top = new QHBoxLayout;
    top->addWidget(lblDatum);
    top->addWidget(dtpEtlap);
    top->addSpacing(12);
    top->addWidget(chkDatum);
    top->addStretch(1);
    auto* buttons = widgets::ButtonRow({btnModosit, btnPrint}, {btnSugo, btnKilep});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 3);
    layout->addWidget(DBGrid2, 2);
    layout->addLayout(buttons);

    connect(btnModosit, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmTallozasLetszam::btnModositClick));
    widgets::ClickOnActivate(DBGrid2, btnModosit);
    connect(btnPrint, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmTallozasLetszam::btnPrintClick));
    widgets::SetCancelButton(this, btnKilep);
    widgets::ConnectHelpButton(btnSugo, QStringLiteral("TallozasLetszam.htm"));

    // FormCreate runs before the dateChanged and toggled connections. So its setDate does not call
    // dtpEtlapChange, and Refill runs only once at start.
    FormCreate();
    connect(dtpEtlap, &QDateEdit::dateChanged, this, widgets::GuardedSlot(this, &TfrmTallozasLetszam::dtpEtlapChange));
    connect(chkDatum, &QCheckBox::toggled, this, widgets::GuardedSlot(this, &TfrmTallozasLetszam::chkDatumClick));
    widgets::ApplyFormConventions(this);
    DBGrid2->setFocus();
}

TfrmTallozasLetszam::~TfrmTallozasLetszam()
{
    // The grids let go of their models while tblTmpEtlap and qryEtk still exist, since those
    // members are destroyed right after this body.
    DBGrid1->setModel(nullptr);
    DBGrid2->setModel(nullptr);
}

int TfrmTallozasLetszam::StoreRoom() const
{
    return m_ctx.AktivRaktar;
}

void TfrmTallozasLetszam::FormCreate()
{
    db::Database& d = m_ctx.Db();
    // TmpEtlap.db belongs to the active store room and is read in the order of the OrderTip index.
    tblTmpEtlap = std::make_unique<db::Table>(d, db::RoomTable(StoreRoom(), QStringLiteral("TmpEtlap.db")));
    tblTmpEtlap->SetIndexName(QStringLiteral("OrderTip"));
    // The meal query has a :d parameter, which Refill sets before each Open.
    qryEtk = std::make_unique<db::Query>(d, MealListSql(StoreRoom()));
    dtpEtlap->setDate(QDate::currentDate());
    // Refill opens both data sets, so the models below are bound to open data.
    Refill();
    dsoTmpEtlap->setDataSet(tblTmpEtlap.get(),
                            EtlapSorColumns(0, {.field = QStringLiteral("EtlapAzon"), .title = QStringLiteral("Azon."),
                                                .alignment = Qt::AlignRight | Qt::AlignVCenter, .width = 60}));
    dsoTmpEtlap->attach(DBGrid1);
    dsoEtk->setDataSet(qryEtk.get(), {{.field = QStringLiteral("EtkTip"), .title = QStringLiteral("Étkezés"), .width = 300},
                                      {.field = QStringLiteral("F"), .title = QStringLiteral("Létszám"),
                                       .alignment = Qt::AlignRight | Qt::AlignVCenter}});
    dsoEtk->attach(DBGrid2);
}

void TfrmTallozasLetszam::Refill()
{
    TmpEtlapOptions o = MenuScreenOptions(StoreRoom(), dtpEtlap->date(), chkDatum->isChecked());
    // This screen builds the temporary menu without the nyilvSzam part.
    o.nyilvSzam = false;
    menu::BuildTmpEtlap(m_ctx.Db(), o);
    // BuildTmpEtlap rewrites the table's contents, so the table is closed and reopened to read
    // what was built.
    tblTmpEtlap->Close();
    tblTmpEtlap->Open();
    tblTmpEtlap->First();
    // The query is closed before the new date is set, and Open runs it again for that date.
    qryEtk->Close();
    qryEtk->SetParam(QStringLiteral(":d"), dtpEtlap->date());
    qryEtk->Open();
    qryEtk->First();
    // Both models reload only after both data sets have been reopened.
    dsoTmpEtlap->reload();
    dsoEtk->reload();
}

void TfrmTallozasLetszam::dtpEtlapChange()
{
    // Changes are allowed only while DatumNyitott reports the chosen day open. Refill still runs
    // for a closed day.
    btnModosit->setEnabled(DatumNyitott(m_ctx.Db(), StoreRoom(), dtpEtlap->date()));
    Refill();
    DBGrid2->setFocus();
}

void TfrmTallozasLetszam::chkDatumClick()
{
    Refill();
    DBGrid2->setFocus();
}

void TfrmTallozasLetszam::btnModositClick()
{
    // Returns with no dialog when the button is disabled or the day has no meals.
    if (!btnModosit->isEnabled() || qryEtk->IsEmpty())
        return;
    db::Database& d = m_ctx.Db();
    const QDate datum = dtpEtlap->date();
    // Closed since the day was chosen: no change any more.
    if (!DatumNyitott(d, StoreRoom(), datum)) {
        btnModosit->setEnabled(false);
        return;
    }
    // The code and name are read before the dialog, because the Refill afterwards reopens qryEtk.
    const QString kod = qryEtk->FieldByName(QStringLiteral("EtkKod")).AsString();
    const QString nev = qryEtk->FieldByName(QStringLiteral("EtkTip")).AsString();
    // A stored row for this date and meal is made sure of before the dialog reads it; row.kiadva
    // tells whether the headcount was already issued.
    const LetszamSor row = EnsureLetszam(d, StoreRoom(), datum, kod);
    // This only warns; the edit still goes ahead.
    if (row.kiadva)
        frmDialog->ShowMessage(QStringLiteral("Figyelmeztetés"), 1,
                               QStringLiteral("A létszám már ki lett adva kiszabattal! A kiszabat nem változik, "
                                              "csak saját felelősségre módosítsa!"),
                               QStringLiteral("OK"));
    {
        // The dialog is scoped so that it is destroyed, after its FormClose, before Refill reads
        // the tables again.
        TfrmUjLetszam dialog(m_ctx, d, StoreRoom(), datum, kod, nev, this);
        dialog.ShowModify();
    }
    Refill();
    DBGrid2->setFocus();
    // Refill left the cursor on the first meal, so Locate returns it to the edited meal by code,
    // and showCurrent brings the grid to that row.
    qryEtk->Locate(QStringLiteral("EtkKod"), kod);
    dsoEtk->showCurrent();
}

void TfrmTallozasLetszam::btnPrintClick()
{
    // The report prints the meal rows that qryEtk currently holds for the chosen date, and it is
    // freed when the method returns.
    std::unique_ptr<master::TQrpEnorm> rep = MakeLetszamReport(dtpEtlap->date());
    rep->setDataSet(qryEtk.get());
    shell::FillReportHeader(*rep, m_ctx);
    shell::ShowReport(*rep, m_ctx, this);
    dsoEtk->showCurrent();
}

// ---------------------------------------------------------------- dialog

TfrmUjLetszam::TfrmUjLetszam(const shell::WorkContext& ctx, db::Database& db, int storeRoom, const QDate& datum,
                             const QString& etkKod, const QString& etkNev, QWidget* parent)
    : QDialog(parent), m_db(db), m_room(storeRoom), m_datum(datum), m_kod(etkKod), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmUjLetszam"));
    // The title bar gets no context help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Label2 = widgets::Named(new QLabel(QStringLiteral("Étkezés: ") + etkNev, this), "Label2");
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    // The headcount field accepts 0 to 1000000.
    fleLetszam = master::DecimalEdit(this, QStringLiteral("fleLetszam"), 0, 1000000);
    fleLetszam->setMinimumWidth(100);
    auto* form = new QFormLayout;
    form->addRow(Label2);
    form->addRow(QStringLiteral("Létszám:"), fleLetszam);
    widgets::EntryFrame(this, form, QStringLiteral("UjLetszam.htm"));
    widgets::SetEntryOrder({fleLetszam, btnRogzit});
    widgets::ApplyFormConventions(this);
}

void TfrmUjLetszam::ShowModify()
{
    setWindowTitle(QStringLiteral("Létszám módosítása"));
    const std::optional<LetszamSor> row = ReadLetszam(m_db, m_room, m_datum, m_kod);
    // A missing row shows 0.
    fleLetszam->SetValue(row ? row->letszam : 0);
    fleLetszam->selectAll();
    fleLetszam->setFocus(Qt::OtherFocusReason);
    // Closing's destructor calls FormClose however ShowModify is left, whether ExecModal returns
    // or throws. It swallows any exception, because a destructor that throws during unwinding ends
    // the program.
    struct Closing {
        TfrmUjLetszam* dialog;
        ~Closing()
        {
            try {
                dialog->FormClose();
            } catch (...) {
            }
        }
    } closing{this};
    widgets::ExecModal(this);
}

void TfrmUjLetszam::btnRogzitClick()
{
    if (!widgets::CheckFields(this))
        return;
    // Closed meanwhile at another workstation.
    if (!DatumNyitott(m_db, m_room, m_datum)) {
        frmDialog->ShowMessage(QStringLiteral("Figyelmeztetés!"), 1,
                               QStringLiteral("Már lezárta ezt a hónapot!\rErre a hónapra étlapot nem módosíthat!"),
                               QStringLiteral("OK"));
        reject();
        return;
    }
    const std::optional<LetszamSor> row = ReadLetszam(m_db, m_room, m_datum, m_kod);
    // The value is rounded half to even at 0 decimals: 2.5 becomes 2, 3.5 becomes 4, and 0.4
    // becomes 0.
    const int value = int(RoundHalfEven(fleLetszam->Value(), 0));
    // An issued headcount cannot be written as 0. The edit is reset to 1 and the dialog stays
    // open.
    if (row && row->kiadva && value == 0) {
        fleLetszam->SetValue(1);
        widgets::ErrorMessage(QStringLiteral("Kiszabott létszám nem lehet nulla!"));
        return;
    }
    // A row deleted since the read is recreated before the value is written.
    if (!row)
        EnsureLetszam(m_db, m_room, m_datum, m_kod);  // removed meanwhile at another workstation
    WriteLetszam(m_db, m_room, m_datum, m_kod, value);
    // The success message appears only when GetDisplayModify is set.
    if (m_ctx.GetDisplayModify())
        widgets::Information(widgets::msg::ModositasSikeres);
    accept();
}

void TfrmUjLetszam::FormClose()
{
    // What is stored decides, not what the edit holds: a cancelled 0 keeps the saved headcount.
    DropZeroLetszam(m_db, m_room, m_datum, m_kod);
}

}  // namespace gabrolix::menu
