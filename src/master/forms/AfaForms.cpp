/*
 * Defines the VAT code browse and its new-entry dialog. The browse is configured by one BrowseDef
 * naming the table, key, columns, searches, sort indexes and usage check, and its modify button
 * only shows a message. The dialog reads a two-digit code and group, a rate and a start date. It
 * checks them in a fixed order with the rules of Afa.h and writes a new row.
 */
#include "master/forms/AfaForms.h"
#include "widgets/Controls.h"

#include "base/ZeroPad.h"
#include "db/DataSet.h"
#include "master/Afa.h"
#include "master/forms/Reports.h"
#include "widgets/FieldEdit.h"
#include "widgets/FlEdit.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace gabrolix::master {

namespace {
// Each message serves both an over-long entry and a value that ZeroPad rejects.
const QString kAfaKodRange = QStringLiteral("Hibás kódot adott meg!\rA szám 0 és 99 közötti lehet");
const QString kCsoportRange = QStringLiteral("Hibás Csoportkódot adott meg!\rA szám 0 és 99 közötti lehet");

BrowseDef AfaDef()
{
    // The code search matches the key exactly with width 2. Every sort option but the first uses a
    // named index, OrderDatum among them, which is the index AfaCalc also selects.
    return {.objectName = QStringLiteral("frmTallozasAfa"), .caption = QStringLiteral("Áfa kód karbantartása"),
            .table = QStringLiteral("Afa.DB"), .keyField = QStringLiteral("AfaKod"),
            .columns = {{.field = QStringLiteral("AfaKod"), .title = QStringLiteral("ÁFA kód"),
                 .alignment = Qt::AlignRight | Qt::AlignVCenter, .background = QColor(Qt::yellow), .width = 80},
                {.field = QStringLiteral("AfaCsoport"), .title = QStringLiteral("ÁFA csoport"),
                 .alignment = Qt::AlignRight | Qt::AlignVCenter, .width = 90},
                {.field = QStringLiteral("Datum"), .title = QStringLiteral("Dátum"), .width = 110},
                {.field = QStringLiteral("AfaErtek"), .title = QStringLiteral("Áfa értéke (%)"),
                 .alignment = Qt::AlignRight | Qt::AlignVCenter}},
            .searches = {{QStringLiteral("Áfakód"), QStringLiteral("AfaKod"), SearchEntry::Match::KeyExact, 2},
                {QStringLiteral("Dátum"), QStringLiteral("Datum"), SearchEntry::Match::Date},
                {QStringLiteral("Áfaérték"), QStringLiteral("AfaErtek"), SearchEntry::Match::Rate}},
            .orders = {{QStringLiteral("ÁFA kód szerint rendez"), QStringLiteral("AfaKod")},
                {QStringLiteral("Dátum, és  érték szerint rendez"), {}, QStringLiteral("OrderDatum")},
                {QStringLiteral("ÁFA értéke, és dátum szerint rendez"), {}, QStringLiteral("OrderErtek")},
                {QStringLiteral("ÁFA csoport, és dátum szerint rendez"), {}, QStringLiteral("OrderCsopDate")}},
            // Every row of a group in use stays, also a past rate.
            .usage = {{QStringLiteral("Anyag.DB"), QStringLiteral("AfaCsoport"), QStringLiteral("AfaCsoport")}},
            .csvFile = QStringLiteral("Afa.csv"), .helpTopic = QStringLiteral("tallozasafa.htm")};
}
}  // namespace

TfrmTallozasAfa::TfrmTallozasAfa(shell::WorkContext& ctx, QWidget* parent)
    : CodeTableOf(ctx, AfaDef(), parent) {}

void TfrmTallozasAfa::btnModositClick()
{
    // Shows an information message and opens no edit form, so an existing row is never changed in
    // place from this screen.
    Information(QStringLiteral("A módosítás nem alkalmazható itt.\rJavítani törléssel, és újbóli felvitellel lehet."));
}

TfrmUjAfa::TfrmUjAfa(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent)
    : CodeTableEdit(ctx, torzs, parent, QStringLiteral("frmUjAfa"), QStringLiteral("ujafa.htm"))
{
    // edtMegnev takes the rate; ParseAfaRate and the decimals check in saveNew decide what is
    // accepted.
    edtAfa = widgets::FieldEdit(this, QStringLiteral("edtAfa"), 2);
    edtCsoport = widgets::FieldEdit(this, QStringLiteral("edtCsoport"), 2);
    // Too long a code is refused as any code out of range.
    widgets::SetFieldLength(edtAfa, 2, kAfaKodRange);
    widgets::SetFieldLength(edtCsoport, 2, kCsoportRange);
    edtMegnev = widgets::FieldEdit(this, QStringLiteral("edtMegnev"), 50);
    dtpErvDat = widgets::DateBox(this, "dtpErvDat");
    dtpErvDat->setDate(QDate::currentDate());

    auto* rate = new QHBoxLayout;
    rate->addWidget(edtMegnev);
    rate->addWidget(new QLabel(QStringLiteral("%"), this));
    form()->addRow(QStringLiteral("ÁFA kód:"), edtAfa);
    form()->addRow(QStringLiteral("ÁFA csoport:"), edtCsoport);
    form()->addRow(QStringLiteral("ÁFA értéke [%]:"), rate);
    form()->addRow(QStringLiteral("Érvényesség kezdete:"), dtpErvDat);
    setEntryOrder({edtAfa, edtCsoport, edtMegnev, dtpErvDat});
}

void TfrmUjAfa::prepareNew()
{
    setKeyEditable(edtAfa, true);
    edtAfa->setFocus(Qt::OtherFocusReason);
}

void TfrmUjAfa::btnUjfelvitelClick()
{
    // Clears the code, group and rate for the next row. The start date stays as chosen.
    edtAfa->clear();
    edtCsoport->clear();
    edtMegnev->clear();
    edtAfa->setFocus(Qt::OtherFocusReason);
}

bool TfrmUjAfa::saveNew()
{
    // The checks run group, code, rate, decimals, then duplicate code. The first failure refuses
    // with its own message and edit.
    const auto csoport = ZeroPad(edtCsoport->text(), 2);
    if (!csoport)
        return refuse(edtCsoport, kCsoportRange);
    const auto kod = ZeroPad(edtAfa->text(), 2);
    if (!kod)
        return refuse(edtAfa, kAfaKodRange);
    bool pointGroup = false;
    const auto rate = ParseAfaRate(edtMegnev->text(), &pointGroup);
    // Tested before the null result, because ParseAfaRate also returns nothing in this case.
    // "1.500" gets the point-group message, not the range one.
    if (pointGroup)
        return refuse(edtMegnev, widgets::PointGroupText(edtMegnev->text()));
    if (!rate)
        return refuse(edtMegnev, QStringLiteral("Az ÁFA értéke hibás!\rCsak 0 és 100 közötti értéket adhat meg!"));
    // ParseAfaRate would round "27,125" to 27.12. This check refuses that text, so the rounded
    // value is never stored.
    if (!AfaRateFitsTwoDecimals(edtMegnev->text()))
        return refuse(edtMegnev, QStringLiteral("Az ÁFA értéke hibás!\rLegfeljebb két tizedesjegyet adhat meg!"));
    // Only the code must be unique. Several rows may share a group and even a start date, and
    // AfaKodInForce then chooses among them.
    if (Torzs().Locate(QStringLiteral("AfaKod"), *kod))
        return refuse(edtAfa, QStringLiteral("Az áfakód már létezik!\rMég nem létező számot adhat meg csak"));
    const QDate from = dtpErvDat->date();
    // Every field is set from the checked values, the rate as the two-decimal double from
    // ParseAfaRate.
    writeRow(true, [&](db::Table& t) {
        t.FieldByName(QStringLiteral("AfaKod")).SetString(*kod);
        t.FieldByName(QStringLiteral("AfaCsoport")).SetString(*csoport);
        t.FieldByName(QStringLiteral("Datum")).SetDate(from);
        t.FieldByName(QStringLiteral("AfaErtek")).SetFloat(*rate);
    });
    return true;
}

}  // namespace gabrolix::master
