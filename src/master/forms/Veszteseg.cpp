/*
 * Maintains the loss-code table: a browse screen described by VesztesegDef and an edit dialog. The
 * dialog holds a two-digit code, a material kind, twelve monthly percentages and a read-only
 * average. prepareNew or loadCurrent fill the boxes, and flo01Change recomputes the average after
 * each edit and after each reset or load. checkFields refuses the first month its box will not
 * accept. fill then writes the kind, the months and the average into the row, and newRowKey
 * supplies the key edit, its length and the messages used when a row is inserted.
 */
#include "master/forms/Veszteseg.h"
#include "widgets/Controls.h"

#include "base/Rounding.h"
#include "db/DataSet.h"
#include "master/forms/Etkezes.h"
#include "master/forms/Reports.h"
#include "widgets/FieldEdit.h"
#include "widgets/FlEdit.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace gabrolix::master {

namespace {

// The usage entry lists Anyag.DB's Vkod column as a place where this key is used.
BrowseDef VesztesegDef()
{
    // No columns given: every field in table order under its own name.
    return {.objectName = QStringLiteral("frmTallozasVeszteseg"),
            .caption = QStringLiteral("Veszteségi kódok karbantartása"), .table = QStringLiteral("Veszteseg.db"),
            .keyField = QStringLiteral("Vkod"), .usage = {{QStringLiteral("Anyag.DB"), QStringLiteral("Vkod")}},
            .csvFile = QStringLiteral("Veszteseg.csv"), .helpTopic = QStringLiteral("TallozasVeszteseg.htm")};
}

// For example, 3 gives "V03". The result must match the column names that TqrpVeszteseg also
// builds.
QString MonthField(int month)  // 1..12
{
    return QStringLiteral("V%1").arg(month, 2, 10, QChar(u'0'));
}

}  // namespace

TfrmTallozasVeszteseg::TfrmTallozasVeszteseg(shell::WorkContext& ctx, QWidget* parent)
    : CodeTableOf(ctx, VesztesegDef(), parent) {}

namespace {
// Shared by the length check on the code edit and by newRowKey.
const QString kVesztKodRange = QStringLiteral("Hibás veszteségi kódot adott meg!\rA szám 0 és 99 közötti lehet");
}  // namespace

TfrmUjVeszteseg::TfrmUjVeszteseg(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent)
    : KeyedFieldsEdit(ctx, torzs, parent, QStringLiteral("frmUjVeszteseg"), QStringLiteral("UjVeszteseg.htm"))
{
    edtVesztKod = widgets::FieldEdit(this, QStringLiteral("edtVesztKod"), 2);
    // Two characters at most, which keeps the code within 0..99.
    widgets::SetFieldLength(edtVesztKod, 2, kVesztKodRange);  // too long: out of range as well
    edtFajta = widgets::FieldEdit(this, QStringLiteral("edtFajta"), 25);
    form()->addRow(QStringLiteral("Veszteségi kód"), edtVesztKod);
    form()->addRow(QStringLiteral("Anyagfajta:"), edtFajta);

    auto* group = new QGroupBox(QStringLiteral("Veszteség havi hányada (%)"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    const char16_t* names[] = {u"Január", u"Február", u"Március",   u"Április", u"Május",    u"Június",
                               u"Július", u"Augusztus", u"Szeptember", u"Október", u"November", u"December"};
    for (int m = 0; m < 12; ++m) {
        // An emptied or wrong month stays as typed for the save to refuse, never the last value.
        auto* box = DecimalEdit(group, QStringLiteral("flo%1").arg(m + 1, 2, 10, QChar(u'0')), 0, 100);
        // Kept by position, so fill and loadCurrent can address a month by its index.
        flo[size_t(m)] = box;
        // January to June fill columns 0 and 1, and July to December fill columns 2 and 3. For
        // example, m = 7 (August) lands in row 1, with its label in column 2 and its box in column
        // 3.
        grid->addWidget(new QLabel(QString::fromUtf16(names[m]), group), m % 6, (m / 6) * 2);
        grid->addWidget(box, m % 6, (m / 6) * 2 + 1);
        // Every edit, after the box's own judgement: a month it cannot take leaves no average.
        connect(box, &QLineEdit::textEdited, this, [this] { flo01Change(); });
    }
    form()->addRow(group);
    // Disabled, so that only flo01Change writes it.
    floAVG = DecimalEdit(this, QStringLiteral("floAVG"), 0, 100);
    floAVG->setEnabled(false);
    form()->addRow(QStringLiteral("Súlyozott átlag"), floAVG);

    // The average box is left out of the entry order because it cannot be edited.
    std::vector<QWidget*> order{edtVesztKod, edtFajta};
    for (widgets::FlEdit* box : flo)
        order.push_back(box);
    setEntryOrder(order);
}

void TfrmUjVeszteseg::flo01Change()
{
    std::array<double, 12> months{};
    for (int m = 0; m < 12; ++m) {
        // Found by name, as every month edit shares this handler.
        auto* box = findChild<widgets::FlEdit*>(QStringLiteral("flo%1").arg(m + 1, 2, 10, QChar(u'0')));
        // A month box that cannot be found counts as 0. A box that refuses its text yields no
        // value.
        const std::optional<double> taken = box ? box->Checked() : std::optional<double>(0.0);
        if (!taken) {
            // Computed only from what the months take: a month refused shows no average at all.
            floAVG->Blank();
            return;
        }
        months[size_t(m)] = *taken;
    }
    floAVG->SetValue(VesztesegAtlag(months));
}

// Resets the dialog for a new entry: empties the code and kind and sets every month to 0.
void TfrmUjVeszteseg::btnUjfelvitelClick()
{
    edtVesztKod->clear();
    edtFajta->clear();
    for (widgets::FlEdit* box : flo)
        box->SetValue(0);
    // The connected signal is textEdited, which fires on typing, so the average is recomputed here
    // explicitly.
    flo01Change();
    edtVesztKod->setFocus(Qt::OtherFocusReason);
}

void TfrmUjVeszteseg::prepareNew()
{
    btnUjfelvitelClick();
    // The key can be edited only for a new row. loadCurrent locks it.
    setKeyEditable(edtVesztKod, true);
}

void TfrmUjVeszteseg::loadCurrent()
{
    db::Table& t = Torzs();
    edtVesztKod->setText(t.FieldByName(QStringLiteral("Vkod")).AsString());
    edtFajta->setText(t.FieldByName(QStringLiteral("ElelmiAnyag")).AsString());
    for (int m = 0; m < 12; ++m)
        flo[size_t(m)]->SetValue(RoundHalfEven(t.FieldByName(MonthField(m + 1)).AsFloat(), 0));
    flo01Change();
    setKeyEditable(edtVesztKod, false);
    // Focus goes to the kind, because the key is locked here.
    edtFajta->setFocus(Qt::OtherFocusReason);
}

// Writes the kind, the twelve months and the average. Vkod is not written here.
void TfrmUjVeszteseg::fill(db::Table& t)
{
    t.FieldByName(QStringLiteral("ElelmiAnyag")).SetString(edtFajta->text());
    for (int m = 0; m < 12; ++m)
        t.FieldByName(MonthField(m + 1)).SetFloat(flo[size_t(m)]->Value());
    // Vatl takes the value that the average box currently shows.
    t.FieldByName(QStringLiteral("Vatl")).SetFloat(floAVG->Value());
}

bool TfrmUjVeszteseg::checkFields()
{
    // Stops at the first month its box will not accept and refuses with that box's own text.
    for (widgets::FlEdit* box : flo)
        if (!box->Checked())
            return refuse(box, box->RefusalText());
    return true;
}

CodeTableEdit::KeyedInsert TfrmUjVeszteseg::newRowKey()
{
    // Supplies the code edit and its text, the length 2, the key field Vkod, the range message,
    // and the message for a code that already exists.
    return {edtVesztKod, edtVesztKod->text(), 2, QStringLiteral("Vkod"),
            kVesztKodRange,
            QStringLiteral("A veszteségi kód már létezik!\rMég nem létező számot adhat meg csak")};
}

}  // namespace gabrolix::master
