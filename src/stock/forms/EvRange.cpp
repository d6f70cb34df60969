/*
 * Helpers shared by the query screens: a year box filled from a store room's Munkaev.DB, two date
 * boxes held to the chosen year, and builders for their date boxes, grid columns, control rows,
 * status line and report bands. FillEvCombo reads the years through ReadEvList and fills the box
 * with its signals blocked. It then parses the shown text with EvOf and, only for a valid year,
 * sets the dates through SetEvRange. CheckYearBox applies the same EvOf test before a run. The
 * report helpers give their labels fixed object names, which the screens later use to find and
 * fill them.
 */
#include "stock/forms/EvRange.h"

#include "report/Report.h"
#include "widgets/Controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include "db/RoomTable.h"

#include "db/Database.h"
#include "shell/core/WorkContext.h"
#include "widgets/Controls.h"

#include "widgets/FlEdit.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include <QComboBox>
#include <QLineEdit>
#include <QDateEdit>
#include <QSignalBlocker>

namespace gabrolix::stockforms {

namespace {
const QDate kWideFrom(1900, 1, 1);
const QDate kWideTo(2099, 12, 31);

// Sets a date box to date, then limits it to January 1 .. December 31 of year; a null box is
// skipped, so either date box may be absent.
void SetYearDate(QDateEdit* box, const QDate& date, int year)
{
    if (!box)
        return;
    // Widen first: the new date must not be clamped by the old year's limits.
    box->setDateRange(kWideFrom, kWideTo);
    box->setDate(date);
    box->setDateRange(QDate(year, 1, 1), QDate(year, 12, 31));
}
}  // namespace

// Collects the MunkaEv texts in ascending order and marks as selected the last row whose AktivEv
// is nonzero, so a later active row overrides an earlier one. Example: rows 2022 and 2023 (active)
// give 2022, 2023, 2024 with selected 1. An empty table gives an empty list with selected -1, and
// a last year that is not an integer adds no next year.
EvList ReadEvList(db::Database& db, int storeRoom)
{
    const QString table = db::QuotedRoomTable(storeRoom, "Munkaev.DB");
    db::Statement st(db, QStringLiteral("SELECT MunkaEv, AktivEv FROM %1 ORDER BY MunkaEv").arg(table));
    EvList list;
    while (st.step()) {
        list.years << st.value(0).toString();
        if (st.int64(1) != 0)
            list.selected = int(list.years.size()) - 1;
    }
    if (!list.years.isEmpty()) {
        bool ok = false;
        const int last = list.years.back().trimmed().toInt(&ok);
        if (ok)
            list.years << QString::number(last + 1);
    }
    return list;
}

// The text is trimmed before parsing: " 2024 " gives 2024, while "20x4", an empty text or 2100
// give nothing, as does a null box.
std::optional<int> EvOf(const QComboBox* cmbEv)
{
    if (!cmbEv)
        return std::nullopt;
    bool ok = false;
    const int year = cmbEv->currentText().trimmed().toInt(&ok);
    if (!ok || year < kWideFrom.year() || year > kWideTo.year())
        return std::nullopt;
    return year;
}

void MakeYearBox(QComboBox* cmbEv)
{
    // Whatever is typed stays whole, for the run to refuse what is no year; a typed text
    // never becomes an entry of the list.
    cmbEv->setEditable(true);
    cmbEv->setInsertPolicy(QComboBox::NoInsert);
}

// The message is FlEdit::ErrorText, then after a carriage return the accepted year span; selecting
// the whole text lets the next keystroke replace the wrong entry.
bool CheckYearBox(QComboBox* cmbEv)
{
    if (EvOf(cmbEv))
        return true;
    widgets::ErrorMessage(widgets::FlEdit::ErrorText + QStringLiteral("\rAz év %1 és %2 közötti egész szám lehet.")
                                                           .arg(kWideFrom.year())
                                                           .arg(kWideTo.year()));
    cmbEv->setFocus(Qt::OtherFocusReason);
    if (QLineEdit* e = cmbEv->lineEdit())
        e->selectAll();
    return false;
}

// The blocker keeps currentTextChanged silent while the box is cleared and refilled, so a
// connected cmbEvChange cannot run on the passing texts; the dates are set once, afterwards.
// Example with no active year: 2022, 2023, 2024 select index 1, the last year read from the table
// rather than the added next one. An empty list leaves index -1 and the date boxes untouched.
std::optional<int> FillEvCombo(db::Database& db, int storeRoom, QComboBox* cmbEv, QDateEdit* dtpDatumtol,
                               QDateEdit* dtpDatumig)
{
    const EvList list = ReadEvList(db, storeRoom);
    {
        const QSignalBlocker block(cmbEv);
        cmbEv->clear();
        cmbEv->addItems(list.years);
        int selected = list.selected;
        // No active year (between a year closing and the next start): the latest one.
        if (selected < 0 && list.years.size() > 1)
            selected = int(list.years.size()) - 2;
        cmbEv->setCurrentIndex(selected);
    }
    const std::optional<int> year = EvOf(cmbEv);
    if (year)
        SetEvRange(*year, dtpDatumtol, dtpDatumig);
    return year;
}

std::optional<int> FillEvCombo(shell::WorkContext& ctx, QComboBox* cmbEv, QDateEdit* dtpDatumtol, QDateEdit* dtpDatumig)
{
    return FillEvCombo(ctx.Db(), ctx.AktivRaktar, cmbEv, dtpDatumtol, dtpDatumig);
}

// Example with today 2024-05-10: year 2024 gives 2024-01-01 .. 2024-05-10, and year 2023 gives
// 2023-01-01 .. 2023-12-31.
void SetEvRange(int year, QDateEdit* dtpDatumtol, QDateEdit* dtpDatumig, const QDate& today)
{
    SetYearDate(dtpDatumtol, QDate(year, 1, 1), year);
    SetYearDate(dtpDatumig, today.year() == year ? today : QDate(year, 12, 31), year);
}

void SetEvRange(const QComboBox* cmbEv, QDateEdit* dtpDatumtol, QDateEdit* dtpDatumig, const QDate& today)
{
    if (const std::optional<int> year = EvOf(cmbEv))
        SetEvRange(*year, dtpDatumtol, dtpDatumig, today);
}

QDateEdit* QueryDateBox(QWidget* parent, const char* name)
{
    QDateEdit* d = widgets::DateBox(parent, name);
    // At least the width of a full sample date in the box's font, plus 40 pixels.
    d->setMinimumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("0000. 00. 00.")) + 40);
    return d;
}

widgets::GridColumn QueryColumn(const char* field, const char16_t* title, int width, const QString& mask)
{
    const Qt::Alignment align = (mask.isEmpty() ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    return {QLatin1String(field), QString::fromUtf16(title), align, {}, mask, width};
}

// A null widget marks a gap item: kStretch (-1) adds a stretch of factor 1, and any other value
// adds that many pixels of fixed spacing. The layout is returned without a parent, for the caller
// to add.
QHBoxLayout* QueryRow(std::initializer_list<RowItem> items)
{
    auto* row = new QHBoxLayout;
    for (const RowItem& item : items) {
        if (item.widget)
            row->addWidget(item.widget);
        else if (item.gap == kStretch)
            row->addStretch(1);
        else
            row->addSpacing(item.gap);
    }
    return row;
}

QLabel* StatusPanel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("pnlStatus"));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumHeight(l->fontMetrics().height() + 8);
    return l;
}

// Positions are in millimetres. QRLabel1 is both the title and the report's heading label. The
// owner, user and store-room labels are left blank and are filled later by name. With storeRoom
// false, qrlRaktar is not added.
report::Band* QueryPageHeader(report::Report& rep, const QString& title, double heightMm, bool storeRoom)
{
    using report::SysData;
    rep.setMarginsMm(10);
    rep.setHeadingLabel(QStringLiteral("QRLabel1"));
    auto* head = rep.addPageHeader(QStringLiteral("QRBand1"), heightMm);
    head->addImage(QStringLiteral("QRImage1"), {0, 0, 40, 20});
    head->addLabel(QStringLiteral("QRLabel1"), title, {45, 1, 0, 0})->setFont({.size = 16, .bold = true});
    head->addLabel(QStringLiteral("qrlTulajdonos"), QString(), {45, 12, 0, 0});
    head->addLabel(QStringLiteral("qrlFelhasznalo"), QString(), {45, 17, 0, 0});
    if (storeRoom)
        head->addLabel(QStringLiteral("qrlRaktar"), QString(), {45, 22, 0, 0});
    auto* pageCaption = head->addLabel(QStringLiteral("QRLabel2"), QStringLiteral("Oldal:"), {150, 1, 27, 5});
    pageCaption->setBold(true);
    pageCaption->setAlignment(report::kTopRight);
    head->addSysData(QStringLiteral("QRSysData1"), SysData::Kind::PageNumber, {178, 1, 12, 5})->setBold(true);
    head->addSysData(QStringLiteral("QRSysData2"), SysData::Kind::DateTime, {130, 7, 60, 5})->setAlignment(report::kTopRight);
    return head;
}

report::Band* ListSummary(report::Report& rep, double heightMm, const char* totalName, const char* countName)
{
    auto* summary = rep.addSummary(QStringLiteral("QRBand3"), heightMm);
    summary->addHLine(QStringLiteral("QRShape2"), {0, 0.5, report::kPortraitWidth, 0});
    summary->addLabel(QLatin1String(totalName), QStringLiteral("Összesítés:"), {0, 2, 30, 5})->setBold(true);
    summary->addLabel(QLatin1String(countName), QStringLiteral("Sorok száma:"), {0, 8, 25, 5});
    summary->addCount(QStringLiteral("QRExpr1"), {25, 8, 20, 5});
    return summary;
}

// Each sum is 5 mm high, uses kMoneyMask and ends in " Ft". The bold flag and resetGroup act
// independently, so one sum may be both bold and reset.
void AddMoneySums(report::Band* band, std::initializer_list<MoneySum> sums, bool bold, report::GroupBand* resetGroup)
{
    for (const MoneySum& s : sums) {
        auto* e = band->addSum(QLatin1String(s.name), QLatin1String(s.field), {s.x, s.y, s.w, 5}, kMoneyMask);
        e->setPrefix(QString::fromUtf16(s.prefix));
        e->setSuffix(QStringLiteral(" Ft"));
        e->setAlignment(report::kTopRight);
        if (bold)
            e->setBold(true);
        if (resetGroup)
            e->setResetGroup(resetGroup);
    }
}

}  // namespace gabrolix::stockforms
