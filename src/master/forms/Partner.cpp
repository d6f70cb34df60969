/*
 * Builds the partner browse and the partner dialog. The browse lists Partner.DB with searches and
 * named orders, treats 00000 and 00001 as fixed rows, and counts a partner as used when Raktar.DB
 * refers to it. The dialog lays out eleven edits from one table of rows and proposes the
 * identifier itself rather than letting it be typed. It checks four address fields and writes the
 * masked fields as they are displayed.
 */
#include "master/forms/Partner.h"
#include "widgets/Controls.h"

#include "db/DataSet.h"
#include "db/Database.h"
#include "master/forms/Reports.h"
#include "shell/core/WorkContext.h"

#include <QFormLayout>
#include <QLineEdit>

namespace gabrolix::master {

namespace {

const QString kEgyeb = QStringLiteral("00000");
const QString kCeg = QStringLiteral("00001");

// This is an exact string match: "0" or "1" without the leading zeros is not fixed.
bool IsFixedPartner(const QString& azon)
{
    return azon == kEgyeb || azon == kCeg;
}

BrowseDef PartnerDef()
{
    using M = SearchEntry::Match;
    // The identifier search matches the key exactly and is the only search given a number, 5. The
    // others match by prefix, except the postcode, which matches exactly. The first order names
    // the key field; the other three leave the field empty and name an index instead.
    return {.objectName = QStringLiteral("frmTallozasPartner"), .caption = QStringLiteral("Partnerek karbantartása"),
            .table = QStringLiteral("Partner.DB"), .keyField = QStringLiteral("PartAzon"),
            .columns = {{.field = QStringLiteral("PartAzon"), .title = QStringLiteral("Azonosító"),
                 .alignment = Qt::AlignRight | Qt::AlignVCenter, .background = QColor(Qt::yellow), .width = 80},
                {.field = QStringLiteral("Nev"), .title = QStringLiteral("Név"), .width = 200},
                {.field = QStringLiteral("Irszam"), .title = QStringLiteral("Ir. szám"), .width = 70},
                {.field = QStringLiteral("Telepules"), .title = QStringLiteral("Település"), .width = 130},
                {.field = QStringLiteral("Utca"), .title = QStringLiteral("Utca, házszám"), .width = 180},
                {.field = QStringLiteral("Telefon"), .title = QStringLiteral("Telefonszám"), .width = 100},
                {.field = QStringLiteral("Mobil"), .title = QStringLiteral("Mobiltelefon"), .width = 100},
                {.field = QStringLiteral("FAX"), .title = QStringLiteral("FAX"), .width = 100},
                {.field = QStringLiteral("E-mail"), .title = QStringLiteral("E-mail"), .width = 160},
                {.field = QStringLiteral("Adoszam"), .title = QStringLiteral("Adószám"), .width = 110},
                {.field = QStringLiteral("Szamlaszam"), .title = QStringLiteral("Számlaszám")}},
            .searches = {{QStringLiteral("Partner azonosító"), QStringLiteral("PartAzon"), M::KeyExact, 5},
                {QStringLiteral("Név"), QStringLiteral("Nev"), M::TextPrefix},
                {QStringLiteral("Irányítószám"), QStringLiteral("Irszam"), M::TextExact},
                {QStringLiteral("Település"), QStringLiteral("Telepules"), M::TextPrefix},
                {QStringLiteral("Utca, házszám"), QStringLiteral("Utca"), M::TextPrefix},
                {QStringLiteral("Telefonszám"), QStringLiteral("Telefon"), M::TextPrefix},
                {QStringLiteral("Mobiltelefon"), QStringLiteral("Mobil"), M::TextPrefix},
                {QStringLiteral("E-mail cím"), QStringLiteral("E-mail"), M::TextPrefix},
                {QStringLiteral("Adószám"), QStringLiteral("Adoszam"), M::TextPrefix},
                {QStringLiteral("Számlaszám"), QStringLiteral("Szamlaszam"), M::TextPrefix}},
            .orders = {{QStringLiteral("Partner azonosító szerint rendez"), QStringLiteral("PartAzon")},
                {QStringLiteral("Név szerint rendez"), {}, QStringLiteral("OrderNev")},
                {QStringLiteral("Irányítószám szerint rendez"), {}, QStringLiteral("OrderIrszam")},
                {QStringLiteral("Településnév, és irányítószám szerint rendez"), {}, QStringLiteral("OrderTelepules")}},
            .usage = {{QStringLiteral("Raktar.DB"), QStringLiteral("PartAzon")}},
            .fixedKey = IsFixedPartner, .fixedMessage = QStringLiteral("Ez a tétel nem módosítható!"),
            .csvFile = QStringLiteral("Partner.csv"), .helpTopic = QStringLiteral("tallozaspartner.htm")};
}


}  // namespace

TfrmTallozasPartner::TfrmTallozasPartner(shell::WorkContext& ctx, QWidget* parent)
    : CodeTableOf(ctx, PartnerDef(), parent) {}

void TfrmTallozasPartner::UpdateCegPartner(shell::WorkContext& s)
{
    // Passes the active store room and the institution's name and address from the context to the
    // shared update.
    master::UpdateCegPartner(s.Db(), s.AktivRaktar, s.CegNev, s.CegIrsz, s.CegVaros, s.CegCim);
}

TfrmUjPartner::TfrmUjPartner(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent)
    : KeyedFieldsEdit(ctx, torzs, parent, QStringLiteral("frmUjPartner"), QStringLiteral("ujpartner.htm"))
{
    // One row per edit: where its pointer is stored, its object name, its label, its length limit
    // (0 sets none) and its input mask (null for none).
    struct Row {
        QLineEdit** edit;
        const char* name;
        const char16_t* label;
        int maxLength;
        const char* mask;
    };
    // Qt masks: "9" a required digit, "0" an optional one, blanks shown as spaces.
    const Row rows[] = {
        {&edtPartAzon, "edtPartAzon", u"Partner azonosító:", 0, nullptr},
        {&edtNev, "edtNev", u"Név:", 50, nullptr},
        {&edtIrszam, "edtIrszam", u"Irányítószám:", 8, nullptr},
        {&edtTelepules, "edtTelepules", u"Település:", 20, nullptr},
        {&edtUtca, "edtUtca", u"Utca, házszám:", 30, nullptr},
        {&edtTelefon, "edtTelefon", u"Telefonszám:", 0, "(00)999-9990; "},
        {&edtMobil, "edtMobil", u"Mobiltelefon:", 0, "(99)999-9999; "},
        {&edtFAX, "edtFAX", u"FAX:", 0, "(99)999-9999; "},
        {&edtEmail, "edtEmail", u"E-mail:", 30, nullptr},
        {&edtAdoszam, "edtAdoszam", u"Adószám:", 0, "99999999-9-99; "},
        {&edtSzamlaszam, "edtSzamlaszam", u"Számlaszám:", 0, "99999999-99999999-99999999; "},
    };
    for (const Row& r : rows) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(r.name));
        // The identifier is only shown: a proposal past 99999 must reach the check whole.
        if (r.maxLength > 0)
            widgets::SetFieldLength(e, r.maxLength);
        // The masked rows set no length limit; the mask bounds their length.
        if (r.mask)
            e->setInputMask(QString::fromLatin1(r.mask));
        e->setMinimumWidth(260);
        // Rows are added in table order, so the form shows the fields top to bottom as listed.
        form()->addRow(QString::fromUtf16(r.label), e);
        *r.edit = e;
    }
    // The identifier is proposed by the dialog, never typed: it is read-only and takes no focus.
    setKeyEditable(edtPartAzon, false);
    edtPartAzon->setFocusPolicy(Qt::NoFocus);
    // The FAX edit is left out of the entry order. The Enter handler below moves from it to the
    // e-mail edit.
    setEntryOrder({edtPartAzon, edtNev, edtIrszam, edtTelepules, edtUtca, edtTelefon, edtMobil, edtEmail, edtAdoszam,
                   edtSzamlaszam});
    OnEnter(edtFAX, [this] { edtEmail->setFocus(Qt::TabFocusReason); });
}

void TfrmUjPartner::prepareNew()
{
    // A new partner opens with a proposed identifier and the cursor on the name.
    edtPartAzon->setText(ProposePartAzon(Torzs()));
    edtNev->setFocus(Qt::OtherFocusReason);
}

void TfrmUjPartner::btnUjfelvitelClick()
{
    // Clears every edit except the identifier, which gets a fresh proposal from the table instead.
    for (QLineEdit* e : {edtNev, edtIrszam, edtTelepules, edtUtca, edtTelefon, edtMobil, edtFAX, edtEmail, edtAdoszam,
                         edtSzamlaszam})
        e->clear();  // a masked edit goes back to its blank template
    edtPartAzon->setText(ProposePartAzon(Torzs()));
    edtNev->setFocus(Qt::OtherFocusReason);
}

void TfrmUjPartner::loadCurrent()
{
    db::Table& t = Torzs();
    // Each edit is paired with its field. The identifier is loaded too, though fill never writes
    // it.
    const std::pair<QLineEdit*, const char*> fields[] = {
        {edtPartAzon, "PartAzon"}, {edtNev, "Nev"},         {edtIrszam, "Irszam"}, {edtTelepules, "Telepules"},
        {edtUtca, "Utca"},         {edtTelefon, "Telefon"}, {edtMobil, "Mobil"},   {edtFAX, "FAX"},
        {edtEmail, "E-mail"},      {edtAdoszam, "Adoszam"}, {edtSzamlaszam, "Szamlaszam"}};
    for (const auto& [edit, field] : fields)
        edit->setText(t.FieldByName(QString::fromLatin1(field)).AsString());
    edtNev->setFocus(Qt::OtherFocusReason);
}

// Lengths are measured after trimming: the name, settlement and street need two characters, and
// the postcode four. A name of " A " trims to "A" and is refused. The telephone, e-mail, tax and
// account fields are not checked.
bool TfrmUjPartner::checkFields()
{
    if (edtNev->text().trimmed().size() < 2)
        return refuse(edtNev, QStringLiteral("A partnernév megadása kötelező!"));
    if (edtIrszam->text().trimmed().size() < 4)
        return refuse(edtIrszam, QStringLiteral("Az irányítószám megadása kötelező!"));
    if (edtTelepules->text().trimmed().size() < 2)
        return refuse(edtTelepules, QStringLiteral("A település nevének megadása kötelező!"));
    if (edtUtca->text().trimmed().size() < 2)
        return refuse(edtUtca, QStringLiteral("Az utca. és házszám megadása kötelező!"));
    return true;
}

void TfrmUjPartner::fill(db::Table& t)
{
    // The identifier is not written here; newRowKey carries it for a new row.
    t.FieldByName(QStringLiteral("Nev")).SetString(edtNev->text());
    t.FieldByName(QStringLiteral("Irszam")).SetString(edtIrszam->text());
    t.FieldByName(QStringLiteral("Telepules")).SetString(edtTelepules->text());
    t.FieldByName(QStringLiteral("Utca")).SetString(edtUtca->text());
    // Masked fields with their literals; unfilled positions are blanks.
    t.FieldByName(QStringLiteral("Telefon")).SetString(edtTelefon->displayText());
    t.FieldByName(QStringLiteral("Mobil")).SetString(edtMobil->displayText());
    t.FieldByName(QStringLiteral("FAX")).SetString(edtFAX->displayText());
    t.FieldByName(QStringLiteral("E-mail")).SetString(edtEmail->text());
    t.FieldByName(QStringLiteral("Adoszam")).SetString(edtAdoszam->displayText());
    t.FieldByName(QStringLiteral("Szamlaszam")).SetString(edtSzamlaszam->displayText());
}

CodeTableEdit::KeyedInsert TfrmUjPartner::newRowKey()
{
    // The new row's key: no key edit, the proposed text, a width of 5, the PartAzon field, then
    // the messages for a number outside 0 to 99999 and for one already taken.
    return {nullptr, edtPartAzon->text(), 5, QStringLiteral("PartAzon"),
            QStringLiteral("Hibás azonosítót adott meg!\rA szám 0 és 99999 közötti lehet"),
            QStringLiteral("A partner azonosító már létezik!\rMég nem létező számot adhat meg csak")};
}

}  // namespace gabrolix::master
