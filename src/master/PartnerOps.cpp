/*
 * Keeps partner logic apart from the screens. ProposePartAzon scans a loaded data set for the
 * largest numeric identifier. UpdateCegPartner writes the settings identity into row "00001"
 * through a table cursor. It writes only the fields that differ and cancels the cursor if posting
 * fails.
 */
#include "master/PartnerOps.h"

#include "db/DataSet.h"
#include "db/Database.h"
#include "db/RoomTable.h"

namespace gabrolix::master {

namespace {

const QString kCeg = QStringLiteral("00001");

QString WithoutTrailingBlanks(QString s)
{
    // Only spaces are removed, and only at the end; leading blanks stay.
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

}  // namespace

QString ProposePartAzon(db::DataSet& partners)
{
    const int field = partners.FieldIndex(QStringLiteral("PartAzon"));
    qint64 largest = 0;
    const int rows = partners.RecordCount();
    for (int i = 0; i < rows; ++i) {
        bool ok = false;
        const qint64 v = partners.ValueAt(i, field).toString().trimmed().toLongLong(&ok);
        if (ok && v > largest)
            largest = v;  // identifiers that are no whole number take no part
    }
    // Examples: a largest value of 42 gives "00043", no numeric row gives "00001", and 99999 gives
    // "100000".
    return QString::number(largest + 1).rightJustified(5, u'0');
}

bool UpdateCegPartner(db::Database& database, int storeRoom, const QString& cegNev, const QString& cegIrsz,
                      const QString& cegVaros, const QString& cegCim)
{
    if (cegNev.trimmed().isEmpty())
        return false;
    db::Table t(database, db::RoomTable(storeRoom, QStringLiteral("Partner.DB")));
    t.Open();
    const std::pair<QString, QString> values[] = {{QStringLiteral("Nev"), cegNev},
                                                  {QStringLiteral("Irszam"), cegIrsz},
                                                  {QStringLiteral("Telepules"), cegVaros},
                                                  {QStringLiteral("Utca"), cegCim}};
    // As the row would hold them: an identity longer than its field is cut, not refused
    // at every start.
    std::vector<std::pair<QString, QString>> wanted;
    for (const auto& [field, value] : values) {
        const db::FieldDef* def = t.ref().def->field(field);
        // A field without a definition keeps the full value. With a field size of 30, a
        // 40-character name is compared and stored as its first 30 characters.
        wanted.emplace_back(field, WithoutTrailingBlanks(value.left(def ? def->size : int(value.size()))));
    }
    if (t.Locate(QStringLiteral("PartAzon"), kCeg)) {
        std::vector<std::pair<QString, QString>> changed;
        for (const auto& [field, value] : wanted)
            if (t.FieldByName(field).AsString() != value)
                changed.emplace_back(field, value);
        // When nothing differs there is no Edit and no Post, and the result is false.
        if (changed.empty())
            return false;
        t.Edit();
        for (const auto& [field, value] : changed)
            t.FieldByName(field).SetString(value);
    } else {
        t.Insert();
        t.FieldByName(QStringLiteral("PartAzon")).SetString(kCeg);
        for (const auto& [field, value] : wanted)
            t.FieldByName(field).SetString(value);
    }
    // A failed Post cancels the cursor before rethrowing, so the table is not left in edit or
    // insert state.
    try {
        t.Post();
    } catch (...) {
        t.Cancel();
        throw;
    }
    return true;
}

}  // namespace gabrolix::master
