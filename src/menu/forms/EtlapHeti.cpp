/*
 * The weekly menu dialog: a control panel for the year, the week, the day range (Monday to Friday
 * or Monday to Sunday), up to five meals, the font size and the diet caption, and a scrolling grid
 * of meal rows by day columns of editable text cells. The year builds the week list in
 * cmbEvChange, and the day range rebuilds that list, hides or shows the weekend columns and
 * resizes the cells. BitBtn1Click fills the weekly menu rows for the chosen week, meals and store
 * room, turns them into m_racs and writes it into the cells. btnNyomtatClick reads the cells back,
 * hand edits included, into a five- or seven-day report, and does nothing while runState finds the
 * build inputs changed since the last build.
 */
#include "menu/forms/EtlapHeti.h"

#include "analysis/Frame.h"
#include "base/HuFormat.h"
#include "master/Codes.h"
#include "menu/forms/EtlapHetiReports.h"
#include "shell/Dialog.h"
#include "shell/ReportFrame.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/EvRange.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/RunState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace gabrolix::menu {

namespace {

// The most meals that may be selected at once; lbxEtkezesekClick takes back any selection beyond
// it.
constexpr int kMaxEtkezes = 5;
// The cells' own widths: five days of 181, seven of 133. Five days narrow to share a view
// that has no room for five of 181, never below 133; seven days scroll where they do not fit.
constexpr int kCellWidthHP = 181;  // Monday to Friday
constexpr int kCellWidthHV = 133;  // Monday to Sunday
// Every cell keeps this height; only the widths change, in cellWidths.
constexpr int kCellHeight = 108;

const QString kMaxOt = QStringLiteral("Maximum 5 étkezést jelölhet meg egyszerre!");
const QString kNincsHet = QStringLiteral("Nincs kiválasztott hét!\rVálasszon egy hetet a listából!");

}  // namespace

// FormCreate runs here, after the full constructor, so the year, week and meal lists are filled
// only once every widget exists; the Valtozat constructor alone leaves them empty.
TfrmEtlapHeti::TfrmEtlapHeti(shell::WorkContext& ctx, QWidget* parent) : TfrmEtlapHeti(ctx, Valtozat{}, parent)
{
    FormCreate();
}

TfrmEtlapHeti::TfrmEtlapHeti(shell::WorkContext& ctx, const Valtozat& valtozat, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_valtozat(valtozat)
{
    setObjectName(m_valtozat.objectName);
    setWindowTitle(m_valtozat.caption);
    setMinimumSize(640, 457);
    resize(1000, 690);

    // ---- the control panel
    BuildLekKeret(this, {.dates = false, .helpTopic = m_valtozat.helpTopic});
    auto* lblHet = new QLabel(QStringLiteral("Hét:"), this);
    cmbHonap = widgets::Named(new QComboBox(this), "cmbHonap");
    // Editable, so text that matches no week can be typed; BitBtn1Click refuses it.
    cmbHonap->setEditable(true);
    cmbHonap->setMaxVisibleItems(16);
    cmbHonap->setMinimumWidth(300);
    lblHet->setBuddy(cmbHonap);

    GroupBox1 = widgets::Named(new QGroupBox(QStringLiteral("Hét napjai"), this), "GroupBox1");
    rbtnHP = widgets::Named(new QRadioButton(QStringLiteral("hétfő - péntek"), GroupBox1), "rbtnHP");
    // The five-day range is the default; hetfoPentek is true unless rbtnHV is checked.
    rbtnHP->setChecked(true);
    rbtnHV = widgets::Named(new QRadioButton(QStringLiteral("hétfő - vasárnap"), GroupBox1), "rbtnHV");
    auto* days = new QVBoxLayout(GroupBox1);
    days->addWidget(rbtnHP);
    days->addWidget(rbtnHV);

    chkDietas = widgets::Named(new QCheckBox(QStringLiteral("Diétás felirat"), this), "chkDietas");
    auto* lblMeret = new QLabel(QStringLiteral("Betűméret:"), this);
    SpinEdit1 = widgets::Named(new QSpinBox(this), "SpinEdit1");
    SpinEdit1->setRange(3, 34);  // two digits at most
    SpinEdit1->setValue(8);
    lblMeret->setBuddy(SpinEdit1);

    // The week goes on row 1 and the font size on row 2 of the frame's whenLayout.
    QGridLayout* when = whenLayout;
    when->addWidget(lblHet, 1, 0);
    when->addWidget(cmbHonap, 1, 1);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(lblMeret);
    sizeRow->addWidget(SpinEdit1);
    sizeRow->addStretch(1);
    when->addLayout(sizeRow, 2, 1);
    auto* look = new QVBoxLayout;
    look->addWidget(GroupBox1);
    look->addWidget(chkDietas);
    auto* top = new QHBoxLayout;
    top->addLayout(when);
    top->addSpacing(8);
    top->addLayout(look);
    top->addSpacing(8);
    top->addLayout(mealsLayout);
    top->addStretch(1);
    top->addLayout(ButtonGrid());

    // ---- the grid: meals down, days across, at the cells' own widths (cellWidths);
    // wider than the view, it scrolls.
    Panel2 = new QWidget;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* grid = new QGridLayout(Panel2);
    grid->setSpacing(2);
    auto* corner = widgets::Named(new QLabel(QStringLiteral("Étkezések / napok"), Panel2), "Label16");
    grid->addWidget(corner, 0, 0);
    const char* dayLabels[] = {"Label2", "Label4", "Label6", "Label7", "Label8", "Label9", "Label10"};
    for (int d = 0; d < kNapok; ++d) {
        // The weekday name with its first letter upper-cased; d + 1 runs from 1 for the first
        // column.
        auto* l = new QLabel(hu::WeekdayName(d + 1).left(1).toUpper() + hu::WeekdayName(d + 1).mid(1), Panel2);
        l->setObjectName(QLatin1String(dayLabels[d]));
        l->setAlignment(Qt::AlignCenter);
        // Columns from index 5 up, the ones showDays hides for Monday to Friday, get red titles.
        if (d >= 5)
            l->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
        napCimek[size_t(d)] = l;
        grid->addWidget(l, 0, d + 1);
    }
    for (int r = 0; r < kSorok; ++r) {
        auto* e = new QLineEdit(Panel2);
        // Row numbers in the names start at 1 and day numbers at 0, so Memo10 is the first meal
        // row on the first day.
        e->setObjectName(QStringLiteral("Edit%1").arg(r + 1));
        e->setFixedWidth(130);
        Edit[size_t(r)] = e;
        grid->addWidget(e, r + 1, 0, Qt::AlignTop);
        for (int d = 0; d < kNapok; ++d) {
            auto* m = new QPlainTextEdit(Panel2);
            m->setObjectName(QStringLiteral("Memo%1%2").arg(r + 1).arg(d));
            m->setLineWrapMode(QPlainTextEdit::NoWrap);
            // Every cell starts at the five-day width; cellWidths sets the real one once the view
            // has a size.
            m->setFixedSize(kCellWidthHP, kCellHeight);
            Memo[size_t(r)][size_t(d)] = m;
            grid->addWidget(m, r + 1, d + 1);
        }
    }
    grid->setRowStretch(kSorok + 1, 1);     // the rows stay at the top of a taller view
    grid->setColumnStretch(kNapok + 1, 1);  // and the days at the left of a wider one
    ScrollBox = widgets::Named(new QScrollArea(this), "ScrollBox");
    // Panel2 grows with the viewport so the stretch row and column take the slack while the cells
    // keep their fixed sizes.
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setWidget(Panel2);
    ScrollBox->horizontalScrollBar()->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBox->horizontalScrollBar()->setSingleStep(15);
    ScrollBox->horizontalScrollBar()->setPageStep(30);
    ScrollBox->verticalScrollBar()->setObjectName(QStringLiteral("ScrollBar2"));
    // Resizes of the viewport reach eventFilter, which recomputes the cell widths.
    ScrollBox->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblNemAktualis);
    layout->addWidget(ScrollBox, 1);

    // The week and the day range are the build's too; the looks of the print are not.
    for (QWidget* w : std::initializer_list<QWidget*>{cmbEv, cmbHonap, rbtnHP, rbtnHV, lbxEtkezesek})
        runState->Watch(w);
    // What the build wrote into the grid, hand edits and all.
    for (int r = 0; r < kSorok; ++r) {
        runState->ShowsFigures({Edit[size_t(r)]});
        for (QPlainTextEdit* m : Memo[size_t(r)])
            runState->ShowsFigures({m});
    }
    connect(rbtnHP, &QRadioButton::clicked, this, widgets::GuardedSlot(this, &TfrmEtlapHeti::rbtnHPClick));
    // Both buttons share one handler, since a click on either one may change the day range.
    connect(rbtnHV, &QRadioButton::clicked, this, widgets::GuardedSlot(this, &TfrmEtlapHeti::rbtnHPClick));
    connect(lbxEtkezesek, &QListWidget::itemSelectionChanged, this,
            widgets::GuardedSlot(this, &TfrmEtlapHeti::lbxEtkezesekClick));
    connect(SpinEdit1, &QSpinBox::valueChanged, this, widgets::GuardedSlot(this, &TfrmEtlapHeti::SpinEdit1Change));
    connect(BitBtn1, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmEtlapHeti::BitBtn1Click));
    connect(btnNyomtat, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmEtlapHeti::btnNyomtatClick));
    widgets::SetEntryOrder({cmbEv, cmbHonap, rbtnHP, rbtnHV, chkDietas, SpinEdit1, lbxEtkezesek, BitBtn1});
    widgets::ApplyFormConventions(this);
    // The starting size was set before the connect, so no signal carried it; this applies it to
    // every cell.
    SpinEdit1Change();
}

TfrmEtlapHeti::~TfrmEtlapHeti() = default;

void TfrmEtlapHeti::FormCreate()
{
    {
        // Keeps cmbEv quiet while it is filled; the week list is then built once by the explicit
        // call below.
        const QSignalBlocker block(cmbEv);
        stockforms::FillEvCombo(m_ctx, cmbEv);
    }
    cmbEvChange();
    // The meals offered are those of the active store room.
    lbxEtkezesek->addItems(ListItems());
    // No meal codes until the first build.
    m_etkKodok.clear();
    showDays();
}

QStringList TfrmEtlapHeti::ListItems()
{
    return analysis::EtkezesItems(m_ctx.Db(), m_ctx.AktivRaktar);
}

bool TfrmEtlapHeti::hetfoPentek() const
{
    return !rbtnHV->isChecked();
}

void TfrmEtlapHeti::cmbEvChange()
{
    // Clearing and refilling the week list sends no change signal for each item.
    const QSignalBlocker block(cmbHonap);
    cmbHonap->clear();
    m_hetek.clear();
    // Text that is no year leaves the list empty until it is one.
    const std::optional<int> year = stockforms::EvOf(cmbEv);
    if (!year)
        return;
    // The week periods depend on the day range, which is why a range change rebuilds this list.
    m_hetek = menu::Hetek(*year, hetfoPentek());
    for (size_t w = 0; w < m_hetek.size(); ++w)
        cmbHonap->addItem(HetText(int(w) + 1, m_hetek[w]));
    // Starts on the week AlapHetIndex picks for today's date in the chosen year.
    cmbHonap->setCurrentIndex(AlapHetIndex(*year, QDate::currentDate()));
}

void TfrmEtlapHeti::rbtnHPClick()
{
    // The week list is rebuilt first, then the columns follow the new range.
    cmbEvChange();
    showDays();
}

void TfrmEtlapHeti::showDays()
{
    const bool five = hetfoPentek();
    for (int d = 5; d < kNapok; ++d) {
        napCimek[size_t(d)]->setVisible(!five);
        for (int r = 0; r < kSorok; ++r)
            Memo[size_t(r)][size_t(d)]->setVisible(!five);
    }
    cellWidths();
}

void TfrmEtlapHeti::cellWidths()
{
    // Seven days keep the narrow width and scroll where they do not fit.
    int width = kCellWidthHV;
    if (hetfoPentek()) {
        // What the view has for the five days beside the meal column.
        const auto* grid = static_cast<QGridLayout*>(Panel2->layout());
        const QMargins m = grid->contentsMargins();
        int meals = 0;
        // Row 0 holds the corner label and the rows below it the meal titles; the widest size hint
        // sets the meal column.
        for (int r = 0; r <= kSorok; ++r)
            if (QLayoutItem* item = grid->itemAtPosition(r, 0))
                meals = std::max(meals, item->sizeHint().width());
        // For example, a viewport of 1000 with margins of 9 and 9, a meal column of 140 and a
        // spacing of 2 leaves 1000 - 18 - 140 - 10 = 832.
        const int room = ScrollBox->viewport()->width() - m.left() - m.right() - meals - 5 * grid->horizontalSpacing();
        // 832 / 5 gives 166; a room of 532 gives 106, raised to 133, so the grid scrolls; a room
        // of 1132 gives 226, lowered to 181.
        width = std::clamp(room / 5, kCellWidthHV, kCellWidthHP);
    }
    for (auto& row : Memo)
        for (QPlainTextEdit* cell : row)
            if (cell->width() != width || cell->minimumWidth() != width)
                cell->setFixedWidth(width);
}

bool TfrmEtlapHeti::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the scroll viewport recompute widths; every event is still passed on.
    if (event->type() == QEvent::Resize && ScrollBox && watched == ScrollBox->viewport())
        cellWidths();
    return QDialog::eventFilter(watched, event);
}

void TfrmEtlapHeti::lbxEtkezesekClick()
{
    // Up to five selected meals pass without a word.
    if (lbxEtkezesek->selectedItems().size() <= kMaxEtkezes)
        return;
    widgets::Warning(kMaxOt);
    // The current item, normally the one just selected, is deselected with signals blocked, so the
    // handler does not run again and five stay selected.
    if (QListWidgetItem* item = lbxEtkezesek->currentItem()) {
        const QSignalBlocker block(lbxEtkezesek);
        item->setSelected(false);
    }
}

void TfrmEtlapHeti::SpinEdit1Change()
{
    for (auto& row : Memo)
        for (QPlainTextEdit* m : row) {
            QFont f = m->font();
            // Every cell gets the same size from the spin box.
            f.setPointSize(SpinEdit1->value());
            m->setFont(f);
        }
}

void TfrmEtlapHeti::BitBtn1Click()
{
    if (!stockforms::CheckYearBox(cmbEv) || !runState->FieldsTaken(this))
        return;
    // A week of the list, not text typed into the box.
    const int week = cmbHonap->currentIndex();
    // An index inside the list whose text no longer matches the box means typed text, for example
    // an edited week name, and is refused.
    if (week < 0 || week >= int(m_hetek.size()) || cmbHonap->currentText() != cmbHonap->itemText(week)) {
        widgets::Warning(kNincsHet);
        cmbHonap->setFocus(Qt::OtherFocusReason);
        return;
    }
    const Fut fut(*this);

    // The meal codes of the selected list items.
    m_etkKodok = analysis::CollectEtkKodok(SelectedItems());
    const HetiIdoszak& p = m_hetek[size_t(week)];
    // The week's rows from its first to its last day, for the active store room and the variant's
    // source.
    const std::vector<EtlapHetiSor> rows =
        FillTmpEtlapHeti(m_ctx.Db(), m_ctx.AktivRaktar, p.first, p.last, m_etkKodok, m_valtozat.forras);
    // The row titles come from SorCimek in the variant's order, then the rows are placed by day
    // from the week's first day.
    m_racs = BuildEtlapHetiRacs(rows, p.first, SorCimek(rows, m_valtozat.rend));
    for (int r = 0; r < kSorok; ++r) {
        Edit[size_t(r)]->setText(m_racs.sorCim[size_t(r)]);
        for (int d = 0; d < kNapok; ++d)
            Memo[size_t(r)][size_t(d)]->setPlainText(m_racs.tetelek[size_t(r)][size_t(d)].join(u'\n'));
    }
    runState->Ran(true);
}

EtlapHetiRacs TfrmEtlapHeti::ScreenGrid() const
{
    // Starts from the build's grid, so its Cellak stay; the row titles and items are taken from
    // the screen.
    EtlapHetiRacs g = m_racs;
    for (int r = 0; r < kSorok; ++r) {
        g.sorCim[size_t(r)] = Edit[size_t(r)]->text();
        for (int d = 0; d < kNapok; ++d) {
            const QString text = Memo[size_t(r)][size_t(d)]->toPlainText();
            // An empty cell becomes an empty list, since splitting an empty text would give one
            // empty item.
            g.tetelek[size_t(r)][size_t(d)] = text.isEmpty() ? QStringList() : text.split(u'\n');
        }
    }
    return g;
}

void TfrmEtlapHeti::FillCells(EtlapHetiReport& rep)
{
    // The cells come from the build's grid, not from the screen, so hand edits do not change them.
    FillEtlapHetiCells(rep, m_racs.Cellak, master::PicturesDir(m_ctx.ProgramPath));
}

void TfrmEtlapHeti::btnNyomtatClick()
{
    // The grid was built for another week, day range or meals than the boxes show.
    if (runState->Stale())
        return;
    std::unique_ptr<EtlapHetiReport> rep;
    // The seven-day report when Monday to Sunday is checked, the five-day one otherwise.
    if (rbtnHV->isChecked())
        rep = std::make_unique<TqrpEtlapHeti>();
    else
        rep = std::make_unique<TqrpEtlapHetiP>();
    shell::FillReportHeader(*rep, m_ctx);
    FillEtlapHetiFrame(*rep, cmbHonap->currentText(), chkDietas->isChecked(), m_ctx.GetFooterWeekly());
    const EtlapHetiRacs g = ScreenGrid();
    // The print uses the screen's font size.
    FillEtlapHetiGrid(*rep, g.sorCim, g.tetelek, SpinEdit1->value());
    FillCells(*rep);
    shell::ShowReport(*rep, m_ctx, this);
}

}  // namespace gabrolix::menu
