/*
 * Evaluates the "Változatossági mutató" for one selected meal over a date range. It shows the food
 * days, the dish occurrences and the index for each group, the overall index and the repeated
 * dishes. The constructor builds the shared controls with single selection and without a print,
 * then adds the results group, the method text and the repeat grid. FormCreate fills the year and
 * the meals. BitBtn1Click calls Valtozatossag and writes every figure. runState watches the inputs
 * and is handed every result widget, so a changed input shows the result as overtaken.
 */
#include "menu/forms/LekValtozatossagi.h"

#include "analysis/Frame.h"
#include "menu/Valtozatossag.h"
#include "shell/Dialog.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/EvRange.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gabrolix::menu {

namespace {

// Makes an empty bold label at least 80 pixels wide, named so that runState and the form
// conventions can find it.
QLabel* Result(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumWidth(80);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A caption of the results, with room for the accents of capitals ("Összesített").
QLabel* Caption(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    // A 2-pixel top margin and a 1-pixel bottom margin.
    l->setContentsMargins(0, 2, 0, 1);
    return l;
}

// Marked texts in red, good indexes in blue, the days otherwise in the window's colour;
// greyed with the rest of an overtaken result.
void Show(QLabel* label, const MutatoText& t, const char* goodColour)
{
    // If t.jo is false the text is red. If it is true and a colour is given, the text uses that
    // colour; with nullptr the style sheet is emptied. For example, a good overall index given
    // "blue" turns blue, and a good day count given nullptr takes the default colour. The
    // ":enabled" selector lets a disabled label lose the colour.
    label->setText(t.text);
    label->setStyleSheet(!t.jo ? QStringLiteral("QLabel:enabled { color: red; }")
                               : goodColour ? QStringLiteral("QLabel:enabled { color: %1; }").arg(QLatin1String(goodColour))
                                            : QString());
}

}  // namespace

TfrmLekValtozatossagi::TfrmLekValtozatossagi(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmLekValtozatossagi"));
    setWindowTitle(QStringLiteral("Változatossági mutató"));
    resize(940, 640);

    // Single selection means at most one meal code reaches Valtozatossag. The dates keep their
    // default of true.
    BuildLekKeret(this, {.mode = QAbstractItemView::SingleSelection, .helpTopic = QStringLiteral("LekValtozatossagi.htm")});
    // runState still owns this button, and Ran(false) in BitBtn1Click keeps it off.
    btnNyomtat->setEnabled(false);  // the index has no print

    auto* decree = new QLabel(QStringLiteral("37/2014. (IV. 30.) EMMI rendelet 2. melléklet előírása alapján"), this);
    decree->setObjectName(QStringLiteral("Label1"));
    QFont bold = decree->font();
    bold.setBold(true);
    decree->setFont(bold);

    auto* results = new QGroupBox(QStringLiteral("Eredmények"), this);
    auto* form = new QFormLayout(results);
    lblNapokszama = Result(results, "lblNapokszama");
    lblMutato = Result(results, "lblMutato");
    lblElofordulas = Result(results, "lblElofordulas");
    lblLevese = Result(results, "lblLevese");
    lblHuse = Result(results, "lblHuse");
    lblFozeleke = Result(results, "lblFozeleke");
    lblKorete = Result(results, "lblKorete");
    lblVmLeves = Result(results, "lblVmLeves");
    lblVmHus = Result(results, "lblVmHus");
    lblVmFozelek = Result(results, "lblVmFozelek");
    lblVmKoret = Result(results, "lblVmKoret");
    form->addRow(Caption(results, QStringLiteral("Étkezési napok száma:")), lblNapokszama);
    form->addRow(Caption(results, QStringLiteral("Összesített válozatossági mutató:")), lblMutato);
    form->addRow(Caption(results, QStringLiteral("Étel előfordulások [db]:")), lblElofordulas);
    form->addRow(Caption(results, QStringLiteral("Levesfélék:")), lblLevese);
    form->addRow(Caption(results, QStringLiteral("Húsfélék:")), lblHuse);
    form->addRow(Caption(results, QStringLiteral("Főzelékfélék:")), lblFozeleke);
    form->addRow(Caption(results, QStringLiteral("Köretfélék:")), lblKorete);
    form->addRow(Caption(results, QStringLiteral("Változatossági levesek:")), lblVmLeves);
    form->addRow(Caption(results, QStringLiteral("Változatossági húsfélék:")), lblVmHus);
    form->addRow(Caption(results, QStringLiteral("Változatossági főzelékek:")), lblVmFozelek);
    form->addRow(Caption(results, QStringLiteral("Változatossági köretek")), lblVmKoret);

    auto* method = new QGroupBox(QStringLiteral("Számítási módja"), this);
    // This is fixed explanatory text; the figures it describes come from Valtozatossag.
    auto* methodText = new QLabel(
        QStringLiteral("  Vm = (levesF+husF+fozelekF+koretF) / (levesE+husE+fozelekE+koretE) x100\n"
                       "  F - féleségek összes száma\n"
                       "  E - előfordulások száma\n\n"
                       "4. § (1) Az étrend összeállításánál biztosítani kell, hogy\n"
                       "a) két egymást követő tíz élelmezési nap főétkezéseinek változatossági\n"
                       "    mutatója ne legyen 60-nál kisebb,\n"
                       "b) ezen belül egy étel legfeljebb egyszer szerepeljen."),
        method);
    methodText->setObjectName(QStringLiteral("Label20"));
    methodText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    (new QVBoxLayout(method))->addWidget(methodText);

    auto* lblIsm = new QLabel(QStringLiteral("Ismétlődő ételek:"), this);
    // The grid starts with one row; clearGrid keeps it at one empty row whenever there is nothing
    // to list.
    StringGrid1 = widgets::Named(new QTableWidget(1, 2, this), "StringGrid1");
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Ismétlődés"), QStringLiteral("Ételnév")});
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setColumnWidth(0, 90);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    lblIsm->setBuddy(StringGrid1);


    // "Indít" takes row 3 under the dates. The other buttons go into ButtonRow at the bottom, so
    // ButtonGrid is not used here.
    whenLayout->addWidget(BitBtn1, 3, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(whenLayout);
    top->addSpacing(12);
    top->addLayout(mealsLayout);
    top->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(results);
    middle->addWidget(method, 1);
    auto* repeats = new QVBoxLayout;
    repeats->addWidget(lblIsm);
    repeats->addWidget(StringGrid1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(decree);
    layout->addLayout(top);
    layout->addWidget(lblNemAktualis);
    layout->addLayout(middle);
    layout->addLayout(repeats, 1);
    layout->addLayout(widgets::ButtonRow({btnNyomtat}, {btnSugo, btnKilep}));

    FormCreate();

    connect(BitBtn1, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmLekValtozatossagi::BitBtn1Click));
    for (QWidget* w : std::initializer_list<QWidget*>{cmbEv, dtpDatumtol, dtpDatumig, lbxEtkezesek})
        runState->Watch(w);
    // Every widget that BitBtn1Click writes is listed here, the repeat grid included, so all of
    // them are marked together when the result is overtaken.
    runState->ShowsFigures({lblNapokszama, lblMutato, lblElofordulas, lblLevese, lblHuse, lblFozeleke, lblKorete,
                            lblVmLeves, lblVmHus, lblVmFozelek, lblVmKoret, StringGrid1});
    widgets::SetEntryOrder({cmbEv, dtpDatumtol, dtpDatumig, lbxEtkezesek, BitBtn1});
    widgets::ApplyFormConventions(this);
}

TfrmLekValtozatossagi::~TfrmLekValtozatossagi() = default;

void TfrmLekValtozatossagi::FormCreate()
{
    {
        const QSignalBlocker block(cmbEv);
        stockforms::FillEvCombo(m_ctx, cmbEv, dtpDatumtol, dtpDatumig);
    }
    lbxEtkezesek->addItems(analysis::EtkezesItems(m_ctx.Db(), m_ctx.AktivRaktar));
    // The grid starts as a single empty row, the same state a result without repeats leaves
    // behind.
    clearGrid();
}

void TfrmLekValtozatossagi::clearGrid()
{
    // clearContents deletes the items but keeps the rows; setRowCount(1) then cuts the grid back
    // to one empty row.
    StringGrid1->clearContents();
    StringGrid1->setRowCount(1);
}

void TfrmLekValtozatossagi::BitBtn1Click()
{
    if (!runState->FieldsTaken(this))
        return;
    const Fut fut(*this);
    // The whole evaluation comes from this one call. The rest of the method only formats r.
    const ValtozatossagEredmeny r =
        Valtozatossag(m_ctx.Db(), m_ctx.AktivRaktar, dtpDatumtol->date(), dtpDatumig->date(),
                      analysis::CollectEtkKodok(SelectedItems()));

    // The day count uses no good colour, so it is either red or left in the default colour.
    Show(lblNapokszama, NapokText(r.D), nullptr);
    // The overall index turns red when it is marked, and blue when it is good.
    Show(lblMutato, MutatoOf(r.Vm()), "blue");
    lblElofordulas->setText(QString::number(r.osszE()));
    QLabel* const counts[] = {lblLevese, lblHuse, lblFozeleke, lblKorete};
    QLabel* const indexes[] = {lblVmLeves, lblVmHus, lblVmFozelek, lblVmKoret};
    // Index g selects the same group in both arrays: soup, meat, vegetable dish, side dish. The
    // counts come from r.E, and the index of each group comes from r.Vg(g).
    for (int g = 0; g < kValtCsoportok; ++g) {
        counts[g]->setText(QString::number(r.E[size_t(g)]));
        indexes[g]->setText(MutatoFormat(r.Vg(g)));
    }
    // Clearing first stops a shorter result from leaving rows of an earlier one. With no repeats,
    // the single empty row stays.
    clearGrid();
    if (!r.ismetlodo.empty())
        StringGrid1->setRowCount(int(r.ismetlodo.size()));
    // Row i holds the repeat count in column 0 and the dish name in column 1. For example, a pair
    // (2, name) becomes "2" beside that name.
    for (size_t i = 0; i < r.ismetlodo.size(); ++i) {
        StringGrid1->setItem(int(i), 0, new QTableWidgetItem(QString::number(r.ismetlodo[i].first)));
        StringGrid1->setItem(int(i), 1, new QTableWidgetItem(r.ismetlodo[i].second));
    }
    runState->Ran(false);  // the index has no print
}

}  // namespace gabrolix::menu
