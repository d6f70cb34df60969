#include "stock/forms/LekLeltarHason.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "db/PrivateTable.h"
#include "report/Columns.h"
#include "shell/Dialog.h"
#include "shell/ReportFrame.h"
#include "shell/core/WorkContext.h"
#include "stock/LeltarHason.h"
#include "stock/forms/EvRange.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"
#include "widgets/FlEdit.h"
#include "widgets/FormConventions.h"
#include "widgets/RunState.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"
#include "widgets/TypedCell.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace gabrolix::stockforms {

using widgets::Button;

namespace {


report::Column Col(const char16_t* caption, const char* text, const char* field, double width, const char* mask = "")
{
    return {.caption = QString::fromUtf16(caption), .field = QLatin1String(field), .width = width,
            .mask = QLatin1String(mask), .text = QLatin1String(text)};
}

// The worksheet's grid: only "Valós készlet" is typed into. In the check mode it
// holds the stored stock: read-only, blue on the tooltip colour.
std::vector<widgets::GridColumn> GridColumns(bool check)
{
    return {QueryColumn("FokSzam", u"Fők. sz.", 62),
            QueryColumn("NyilvSzam", u"Nyilv. szám", 86),
            QueryColumn("Megnevezes", u"Megnevezés", 180),
            QueryColumn("NyilvAr", u"Nyilv. ár", 80, kMoneyMask),
            QueryColumn("KeszletErtek", u"Program érték", 104, kMoneyMask),
            QueryColumn("KeszletMenny", check ? u"Egyenleg" : u"Program készlet", 116, kQuantityMask),
            QueryColumn("ValosKeszlet", check ? u"Készlet" : u"Valós készlet", 100, kQuantityMask),
            QueryColumn("Elteres", u"Eltérés", 80, kQuantityMask),
            QueryColumn("Mertekegyseg", u"Mért. egys.", 86),
            QueryColumn("ElteresAr", u"Eltérés érték", 100, kMoneyMask)};
}

}  // namespace

// ---------------------------------------------------------------- grid model

// Rows with a difference red with white text; the count cell always on its own
// colours, and typed into (not in the check mode) through the screen.
class LeltarHasonModel : public widgets::DataSetModel {
public:
    LeltarHasonModel(TfrmLekLeltarHason* form) : DataSetModel(form), m_form(form) {}

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = DataSetModel::flags(index);
        if (index.column() == TfrmLekLeltarHason::kColValos && !m_form->checkMode())
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        const bool valos = index.column() == TfrmLekLeltarHason::kColValos;
        if (role == Qt::EditRole && valos) {
            const QVariant v = dataSet()->ValueAt(index.row(), dataSet()->FieldIndex(QStringLiteral("ValosKeszlet")));
            // The count in digits, as the cell takes it again: never in powers of ten ("1E-6"),
            // and with the digits that give the stored count back.
            return v.isNull() ? QString()
                              : QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest)
                                    .replace(u'.', hu::kDecimalSeparator);
        }
        if (role == Qt::BackgroundRole) {
            if (valos)
                return m_form->checkMode() ? QApplication::palette().color(QPalette::ToolTipBase) : QColor(Qt::white);
            if (differs(index.row()))
                return QColor(Qt::red);
        }
        if (role == Qt::ForegroundRole) {
            if (valos)
                return m_form->checkMode() ? QColor(Qt::blue) : QApplication::palette().color(QPalette::Text);
            if (differs(index.row()))
                return QColor(Qt::white);
        }
        return DataSetModel::data(index, role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::ForegroundRole && orientation == Qt::Horizontal && section == TfrmLekLeltarHason::kColValos
            && m_form->checkMode())
            return QColor(Qt::blue);
        return DataSetModel::headerData(section, orientation, role);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || index.column() != TfrmLekLeltarHason::kColValos || m_form->checkMode())
            return false;
        return m_form->PostValosKeszlet(index.row(), value.isNull() ? std::nullopt : std::optional(value.toDouble()));
    }

private:
    bool differs(int row) const
    {
        return dataSet()->ValueAt(row, dataSet()->FieldIndex(QStringLiteral("Elteres"))).toDouble() != 0;
    }
    TfrmLekLeltarHason* m_form;
};

namespace {

// The count cell takes any count the user types, as large and as fine as typed, read as
// every numeric edit reads a number ("1 000" is a thousand, "1.000" is refused). A text that
// is no number, or a negative one, is refused saying so, and the cell opens again over the
// whole text typed; the count posted before stays.
QString PostCount(QAbstractItemModel* model, const QModelIndex& index, const QString& typed)
{
    if (typed.trimmed().isEmpty()) {
        model->setData(index, QVariant());  // no count
        return {};
    }
    QString why;
    const std::optional<double> count = widgets::ReadTypedNumber(typed, &why);
    if (count && *count >= 0) {
        model->setData(index, *count + 0.0);  // no "-0"
        return {};
    }
    return count ? widgets::FlEdit::ErrorText + QStringLiteral("\rA valós készlet nem lehet negatív.") : why;
}

}  // namespace

// ---------------------------------------------------------------- report

TqrpLeltarKul::TqrpLeltarKul() : Report(QStringLiteral("qrpLeltarKul"))
{
    auto* head = QueryPageHeader(*this, QStringLiteral("Anyagleltár külömbözet"), 36);
    head->addLabel(QStringLiteral("qrlDatum"), QString(), {45, 27.5, 0, 0})->setFont({.size = 11, .bold = true});

    // Two-line headings: ten columns share the width of the page.
    auto* titles = head->addChild(QStringLiteral("ChildBand1"), 11);
    auto* detail = addDetail(QStringLiteral("QRBand2"), 5);
    report::AddColumns(titles, detail,
                       {Col(u"Fők sz", "QRDBText1", "FokSzam", 12), Col(u"Azon.", "QRDBText2", "NyilvSzam", 11),
                        Col(u"Anyag megnevezése", "QRDBText3", "Megnevezes", 39),
                        Col(u"Mért.e.", "QRDBText4", "Mertekegyseg", 13),
                        Col(u"Nyilvánt. ár", "qrdNyilvAr", "NyilvAr", 17, "###,###,##0.00"),
                        Col(u"Készlet", "qrdKeszletMenny", "KeszletMenny", 17, "###,###,##0.000"),
                        Col(u"Készlet érték", "qrdKeszletErtek", "KeszletErtek", 21, "###,###,##0.00"),
                        Col(u"Valós készlet", "qrdValosKeszlet", "ValosKeszlet", 17, "###,###,##0.000"),
                        Col(u"Eltérés", "qrdElteres", "Elteres", 18, "###,###,##0.000"),
                        Col(u"Eltérés érték", "qrdElteresAr", "ElteresAr", 24, "###,###,##0.00")},
                       {.headingHeight = 9, .gap = 1, .headingPt = 8, .textPt = 8, .wrapHeadings = true});
    titles->addHLine(QStringLiteral("QRShape1"), {0, 10.5, report::kPortraitWidth, 0});
    // A row with a difference on silver, the others on white.
    detail->setBeforePrint([](report::Band& band, report::PrintContext& ctx) {
        const bool differs = ctx.dataSet && ctx.dataSet->FieldByName(QStringLiteral("Elteres")).AsFloat() != 0;
        band.setBackground(differs ? report::kSilver : QColor(Qt::white));
    });

    auto* summary = ListSummary(*this, 15, "QRLabel31", "QRLabel32");
    AddMoneySums(summary,
                 {{"QRExpr2", "KeszletErtek", u"Készlet érték: ", 100, 2, 90},
                  {"QRExpr3", "ElteresAr", u"Eltérés: ", 100, 8, 90}},
                 true);
    shell::AddSignatureBand(summary, report::kPortraitWidth, {.title = 9});
}

void TqrpLeltarKul::Fill(const QString& datum)
{
    label(QStringLiteral("qrlDatum"))->setText(datum);
}

// ---------------------------------------------------------------- screen

TfrmLekLeltarHason::TfrmLekLeltarHason(shell::WorkContext& ctx, QWidget* parent) : QueryScreen(ctx, QStringLiteral("LekLeltarHason.htm"), parent)
{
    setObjectName(QStringLiteral("frmLekLeltarHason"));
    setWindowTitle(QStringLiteral("Leltár külömbözet kidolgozása"));
    resize(1010, 580);

    auto* lblDatum = new QLabel(QStringLiteral("Leltár zárási dátuma:"), this);
    dtpDatum = QueryDateBox(this, "dtpDatum");
    lblDatum->setBuddy(dtpDatum);
    BitBtn1 = Button(this, "BitBtn1", QStringLiteral("Új"));
    auto* lblOrder = new QLabel(QStringLiteral("Rendezés:"), this);
    comOrder = widgets::Named(new QComboBox(this), "comOrder");
    comOrder->addItems({QStringLiteral("Fők. szám + nyilv. szám szerint rendez"), QStringLiteral("Megnevezés szerint rendez")});
    lblOrder->setBuddy(comOrder);
    chkErrorPrint = widgets::Named(new QCheckBox(QStringLiteral("Csak a hibás sorok nyomtatása"), this), "chkErrorPrint");

    DBGrid1 = widgets::BrowseGrid(this, "DBGrid1");
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    dsoLeltar = widgets::Named(new LeltarHasonModel(this), "dsoLeltar");
    DBGrid1->setItemDelegateForColumn(
        kColValos, new widgets::TypedCellDelegate(DBGrid1, "edtValosKeszlet", Qt::AlignRight | Qt::AlignVCenter, PostCount));

    pnlStatus = StatusPanel(this);

    auto* buttons = makeQueryButtons();

    auto* top = QueryRow({lblDatum, dtpDatum, 12, BitBtn1, 24, chkErrorPrint, kStretch, lblOrder, comOrder});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(pnlStatus);
    layout->addLayout(buttons);

    // FormCreate: the worksheet as the last use left it.
    dtpDatum->setDate(QDate::currentDate());
    stock::UpgradeLeltarHason(m_ctx.Db(), m_ctx.AktivRaktar);
    tblLeltar = std::make_unique<db::Table>(m_ctx.Db(), m_ctx.RoomTable(QStringLiteral("TmpLeltarHason.db")));
    tblLeltar->SetIndexFieldNames(QStringLiteral("FokSzam;NyilvSzam"));
    tblLeltar->Open();
    setExport(tblLeltar.get(), dsoLeltar, QStringLiteral("LeltarHason.csv"));
    dsoLeltar->setDataSet(tblLeltar.get(), GridColumns(false));
    dsoLeltar->attach(DBGrid1);
    chkErrorPrintClick();
    refreshTotals();

    connect(BitBtn1, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmLekLeltarHason::BitBtn1Click));
    connect(chkErrorPrint, &QCheckBox::clicked, this,
            widgets::GuardedSlot(this, &TfrmLekLeltarHason::chkErrorPrintClick));
    connect(comOrder, &QComboBox::currentIndexChanged, this,
            [this](int entry) { widgets::Guarded(this, [&] { comOrderChange(entry); }); });
    connectQueryButtons();
    // The date box is no parameter of the print: the worksheet keeps the date it was
    // taken at, and a failed "Új" leaves the stored sheet, counts and date as they were.
    widgets::ApplyFormConventions(this);
}

TfrmLekLeltarHason::~TfrmLekLeltarHason()
{
    // The grid must not read a closed table while it goes; the check's table goes after its dataset.
    DBGrid1->setModel(nullptr);
    tblLeltar.reset();
}

QString TfrmLekLeltarHason::sheetSql() const
{
    return m_checkSheet ? m_checkSheet->sql() : QString();
}

void TfrmLekLeltarHason::PrepareKeszletCheck()
{
    m_check = true;
    setWindowTitle(QStringLiteral("Tárolt és valós készlet összehasonlítása"));
    BitBtn1->setText(QStringLiteral("Indít"));
    const widgets::GridFreeze freeze(dsoLeltar);
    // Starts empty, beside the worksheet: a count typed there stays.
    m_checkSheet = std::make_unique<db::PrivateTable>(m_ctx.Db(), QStringLiteral("TmpLeltarHason.db"));
    db::TableRef ref;
    ref.schemaName = QStringLiteral("temp");
    ref.table = m_checkSheet->def().name();
    ref.def = &m_checkSheet->def();
    dsoLeltar->setDataSet(nullptr, {});
    tblLeltar = std::make_unique<db::Table>(m_ctx.Db(), ref);
    tblLeltar->SetIndexFieldNames(QStringLiteral("FokSzam;NyilvSzam"));
    tblLeltar->Open();
    setExport(tblLeltar.get(), dsoLeltar, QStringLiteral("LeltarHason.csv"));
    dsoLeltar->setDataSet(tblLeltar.get(), GridColumns(true));
    chkErrorPrintClick();
    comOrderChange(comOrder->currentIndex());
    refreshTotals();
}

void TfrmLekLeltarHason::BitBtn1Click()
{
    if (!widgets::CheckFields(this))
        return;
    stock::LeltarHasonRefusal refusal = stock::LeltarHasonRefusal::None;
    {
        const shell::ProgressMessage progress;
        BitBtn1->setEnabled(false);
        const auto enable = qScopeGuard([this] { BitBtn1->setEnabled(true); });
        const widgets::GridFreeze freeze(dsoLeltar, [this] { tblLeltar->Refresh(); });
        stock::LeltarHasonParams p;
        p.datum = dtpDatum->date();
        p.munkaEv = m_ctx.WorkYear();
        p.storeRoom = m_ctx.AktivRaktar;
        p.checkMode = m_check;
        p.sheet = sheetSql();
        refusal = stock::FillLeltarHason(m_ctx.Db(), p);
        tblLeltar->First();
    }
    runState->Ran(false);
    if (refusal != stock::LeltarHasonRefusal::None) {
        widgets::Warning(stock::RefusalText(refusal));
        dtpDatum->setFocus();
    }
    refreshTotals();
}

bool TfrmLekLeltarHason::PostValosKeszlet(int row, std::optional<double> valos)
{
    const QString fok = tblLeltar->ValueAt(row, tblLeltar->FieldIndex(QStringLiteral("FokSzam"))).toString();
    const QString nyilv = tblLeltar->ValueAt(row, tblLeltar->FieldIndex(QStringLiteral("NyilvSzam"))).toString();
    const bool posted = stock::PostValosKeszlet(m_ctx.Db(), m_ctx.AktivRaktar, fok, nyilv, valos);
    tblLeltar->MoveTo(row);
    // The grid is read again once its editor has closed: a reset under an open editor would pull it away.
    QMetaObject::invokeMethod(
        this,
        [this] {
            {
                const widgets::GridFreeze freeze(dsoLeltar);
                tblLeltar->Refresh();  // the row stays current, also when the filter now hides it
            }
            refreshTotals();
        },
        Qt::QueuedConnection);
    if (!posted)
        widgets::Warning(widgets::msg::NincsKivalasztott);  // another workstation started a new worksheet
    return posted;
}

void TfrmLekLeltarHason::refreshTotals()
{
    const stock::LeltarHasonTotals t = stock::TotalsOf(m_ctx.Db(), m_ctx.AktivRaktar, sheetSql());
    m_ertek = t.keszletErtek;
    m_elteres = t.elteresAr;
    pnlStatus->setText(QStringLiteral("Összérték: ") + hu::FormatMoney(m_ertek) + QStringLiteral(" Összes eltérés: ")
                       + hu::FormatMoney(m_elteres));
    runState->Printable(tblLeltar->RecordCount() > 0);
}

void TfrmLekLeltarHason::chkErrorPrintClick()
{
    {
        const widgets::GridFreeze freeze(dsoLeltar);
        tblLeltar->SetFilter(chkErrorPrint->isChecked() ? QStringLiteral("Elteres<>0") : QString());
        tblLeltar->SetFiltered(chkErrorPrint->isChecked());
        tblLeltar->First();
    }
    runState->Printable(tblLeltar->RecordCount() > 0);
}

void TfrmLekLeltarHason::comOrderChange(int entry)
{
    const widgets::GridFreeze freeze(dsoLeltar);
    if (entry == 1)
        tblLeltar->SetIndexName(QStringLiteral("OrderMegn"));
    else
        tblLeltar->SetIndexFieldNames(QStringLiteral("FokSzam;NyilvSzam"));
}

void TfrmLekLeltarHason::btnNyomtatClick()
{
    if (tblLeltar->RecordCount() == 0 || runState->Stale())
        return;
    TqrpLeltarKul rep;
    rep.setDataSet(tblLeltar.get());
    shell::FillReportHeader(rep, m_ctx);
    // The date the worksheet was taken at, kept with it (a reopened screen shows today in the
    // box); a worksheet of an earlier version, which kept none, prints none.
    const std::optional<QDate> datum = stock::LeltarHasonDatum(m_ctx.Db(), m_ctx.AktivRaktar, sheetSql());
    rep.Fill(datum ? hu::DateToStr(*datum) : QString());
    {
        const widgets::GridFreeze freeze(dsoLeltar);
        shell::ShowReport(rep, m_ctx, this);
    }
}

}  // namespace gabrolix::stockforms
