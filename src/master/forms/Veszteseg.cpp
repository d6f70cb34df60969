#include "master/forms/Veszteseg.h"
#include "widgets/Controls.h"

#include "base/Rounding.h"
#include "db/DataSet.h"
#include "master/forms/Reports.h"
#include "widgets/FieldEdit.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace gabrolix::master {

namespace {

BrowseDef VesztesegDef()
{
    // No columns given: every field in table order under its own name.
    return {.objectName = QStringLiteral("frmTallozasVeszteseg"),
            .caption = QStringLiteral("Veszteségi kódok karbantartása"), .table = QStringLiteral("Veszteseg.db"),
            .keyField = QStringLiteral("Vkod"), .usage = {{QStringLiteral("Anyag.DB"), QStringLiteral("Vkod")}},
            .csvFile = QStringLiteral("Veszteseg.csv"), .helpTopic = QStringLiteral("TallozasVeszteseg.htm")};
}

QString MonthField(int month)  // 1..12
{
    return QStringLiteral("V%1").arg(month, 2, 10, QChar(u'0'));
}

}  // namespace

TfrmTallozasVeszteseg::TfrmTallozasVeszteseg(shell::WorkContext& ctx, QWidget* parent)
    : CodeTableOf(ctx, VesztesegDef(), parent) {}

TfrmUjVeszteseg::TfrmUjVeszteseg(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent)
    : KeyedFieldsEdit(ctx, torzs, parent, QStringLiteral("frmUjVeszteseg"), QStringLiteral("UjVeszteseg.htm"))
{
    edtVesztKod = widgets::FieldEdit(this, QStringLiteral("edtVesztKod"), 2);
    edtFajta = widgets::FieldEdit(this, QStringLiteral("edtFajta"), 25);
    form()->addRow(QStringLiteral("Veszteségi kód"), edtVesztKod);
    form()->addRow(QStringLiteral("Anyagfajta:"), edtFajta);

    auto* group = new QGroupBox(QStringLiteral("Veszteség havi hányada (%)"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    const char16_t* names[] = {u"Január", u"Február", u"Március",   u"Április", u"Május",    u"Június",
                               u"Július", u"Augusztus", u"Szeptember", u"Október", u"November", u"December"};
    for (int m = 0; m < 12; ++m) {
        auto* box = new QSpinBox(group);
        box->setObjectName(QStringLiteral("flo%1").arg(m + 1, 2, 10, QChar(u'0')));
        box->setRange(0, 100);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setAlignment(Qt::AlignRight);
        flo[size_t(m)] = box;
        grid->addWidget(new QLabel(QString::fromUtf16(names[m]), group), m % 6, (m / 6) * 2);
        grid->addWidget(box, m % 6, (m / 6) * 2 + 1);
        connect(box, &QSpinBox::valueChanged, this, [this] { flo01Change(); });
    }
    form()->addRow(group);
    floAVG = new QSpinBox(this);
    floAVG->setObjectName(QStringLiteral("floAVG"));
    floAVG->setRange(0, 100);
    floAVG->setButtonSymbols(QAbstractSpinBox::NoButtons);
    floAVG->setAlignment(Qt::AlignRight);
    floAVG->setEnabled(false);
    form()->addRow(QStringLiteral("Súlyozott átlag"), floAVG);

    std::vector<QWidget*> order{edtVesztKod, edtFajta};
    for (QSpinBox* box : flo)
        order.push_back(box);
    setEntryOrder(order);
}

void TfrmUjVeszteseg::flo01Change()
{
    std::array<double, 12> months{};
    for (int m = 0; m < 12; ++m) {
        // Found by name, as every month edit shares this handler.
        auto* box = findChild<QSpinBox*>(QStringLiteral("flo%1").arg(m + 1, 2, 10, QChar(u'0')));
        months[size_t(m)] = box ? box->value() : 0;
    }
    floAVG->setValue(int(VesztesegAtlag(months)));
}

void TfrmUjVeszteseg::btnUjfelvitelClick()
{
    edtVesztKod->clear();
    edtFajta->clear();
    for (QSpinBox* box : flo)
        box->setValue(0);
    edtVesztKod->setFocus(Qt::OtherFocusReason);
}

void TfrmUjVeszteseg::prepareNew()
{
    btnUjfelvitelClick();
    setKeyEditable(edtVesztKod, true);
}

void TfrmUjVeszteseg::loadCurrent()
{
    db::Table& t = Torzs();
    edtVesztKod->setText(t.FieldByName(QStringLiteral("Vkod")).AsString());
    edtFajta->setText(t.FieldByName(QStringLiteral("ElelmiAnyag")).AsString());
    for (int m = 0; m < 12; ++m)
        flo[size_t(m)]->setValue(int(RoundHalfEven(t.FieldByName(MonthField(m + 1)).AsFloat(), 0)));
    setKeyEditable(edtVesztKod, false);
    edtFajta->setFocus(Qt::OtherFocusReason);
}

void TfrmUjVeszteseg::fill(db::Table& t)
{
    t.FieldByName(QStringLiteral("ElelmiAnyag")).SetString(edtFajta->text());
    for (int m = 0; m < 12; ++m)
        t.FieldByName(MonthField(m + 1)).SetFloat(flo[size_t(m)]->value());
    t.FieldByName(QStringLiteral("Vatl")).SetFloat(floAVG->value());
}

CodeTableEdit::KeyedInsert TfrmUjVeszteseg::newRowKey()
{
    return {edtVesztKod, edtVesztKod->text(), 2, QStringLiteral("Vkod"),
            QStringLiteral("Hibás veszteségi kódot adott meg!\rA szám 0 és 99 közötti lehet"),
            QStringLiteral("A veszteségi kód már létezik!\rMég nem létező számot adhat meg csak")};
}

}  // namespace gabrolix::master
