/*
 * Implements datasets over SQLite. The DataSet base keeps the cursor (m_pos, m_bof, m_eof), the
 * state and the edit buffer. It drives navigation, Locate and field reads through virtual hooks
 * that the subclasses fill in: rowCount, knownRows, rowValue, rowRaw, bookmarkAt and positionOf.
 * Table keeps only an ordered list of rowids, which load() rebuilds from the order, range and
 * filter after invalidate() clears m_loaded; it reads cell contents by position through RowPages
 * and writes edits back with INSERT, UPDATE and DELETE. Query copies every result row into a
 * RowStore on Open, and the base refuses its edits.
 */
#include "db/DataSet.h"

#include "db/SqlText.h"
#include "db/Value.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <sqlite3.h>

namespace gabrolix::db {

namespace {

// Shared refusal for the editing calls the base does not support; it always throws DbError, so its
// callers never return normally.
[[noreturn]] void ReadOnly()
{
    throw DbError(QStringLiteral("Az adathalmaz csak olvasható."));
}

// Alpha and Memo are the text types; Matches and Table::Locate compare these as strings rather
// than through number or date conversion.
bool IsText(FieldType t)
{
    return t == FieldType::Alpha || t == FieldType::Memo;
}

// The match of one Locate value against a row value held in memory.
bool Matches(const QVariant& have, const QVariant& want, FieldType type, LocateOptions o)
{
    // A null or empty-string wanted value means blank: it matches only a row value that is null.
    if (want.isNull() || (want.typeId() == QMetaType::QString && want.toString().isEmpty()))
        return have.isNull();
    // Once the wanted value is not blank, a null row value cannot match it.
    if (have.isNull())
        return false;
    // Text comparison also applies to any cell held as a string, whatever the field type;
    // partialKey makes it a prefix test, so wanted "AB" matches "ABC" but not "XAB".
    if (IsText(type) || have.typeId() == QMetaType::QString) {
        QString h = have.toString(), w = want.toString();
        // Both sides are folded so that case differences drop out of either test.
        if (o.caseInsensitive) {
            h = FoldCase(h);
            w = FoldCase(w);
        }
        return o.partialKey ? h.startsWith(w) : h == w;
    }
    // For dates and booleans the wanted value is converted to the row value's type before
    // comparing.
    if (have.typeId() == QMetaType::QDate)
        return VariantToDate(want) == have.toDate();
    if (have.typeId() == QMetaType::Bool)
        return VariantToBool(want) == have.toBool();
    // Everything else compares as doubles, so a wanted 5 matches a stored 5.0.
    return VariantToDouble(want) == VariantToDouble(have);
}

}  // namespace

// ---------------------------------------------------------------- Field

const QString& Field::FieldName() const { return m_ds->FieldDefAt(m_index).name; }
// Each accessor asks the dataset again on every call, so a Field follows the cursor rather than
// holding a copied value.
int Field::Size() const { return m_ds->FieldDefAt(m_index).size; }
// Reads the edit buffer while editing or inserting, otherwise the current row (see currentValue).
QVariant Field::Value() const { return m_ds->currentValue(m_index); }

// The typed readers convert a stored cell without a QVariant where the dataset has it.

bool Field::IsNull() const
{
    // currentRaw fails while editing or for a dataset without stored cells; then the QVariant from
    // Value decides instead.
    RawValue raw;
    return m_ds->currentRaw(m_index, raw) ? raw.storage == SQLITE_NULL : Value().isNull();
}

QString Field::AsString() const
{
    // Same pattern in each typed reader: a stored SQLite cell is converted directly with the
    // field's type when available, otherwise the QVariant path is used.
    RawValue raw;
    return m_ds->currentRaw(m_index, raw) ? RawToString(raw, DataType()) : VariantToString(Value(), DataType());
}

qint64 Field::AsInteger() const
{
    RawValue raw;
    return m_ds->currentRaw(m_index, raw) ? RawToInteger(raw, DataType()) : VariantToInt(Value());
}

double Field::AsFloat() const
{
    RawValue raw;
    return m_ds->currentRaw(m_index, raw) ? RawToDouble(raw, DataType()) : VariantToDouble(Value());
}

// Built on AsFloat, so it follows the same raw-or-variant choice.
Money Field::AsMoney() const { return Money::fromDouble(AsFloat()); }
// These three always take the QVariant path, even when a stored cell is available.
bool Field::AsBoolean() const { return VariantToBool(Value()); }

QDate Field::AsDate() const
{
    RawValue raw;
    return m_ds->currentRaw(m_index, raw) ? RawToDate(raw, DataType()) : VariantToDate(Value());
}

QDateTime Field::AsDateTime() const { return VariantToDateTime(Value()); }
QString Field::AsPlainText() const { return VariantToPlainText(Value(), DataType()); }
// Throws unless the dataset is in Edit or Insert; see setBufferValue.
void Field::SetValue(const QVariant& value) const { m_ds->setBufferValue(m_index, value); }

// ---------------------------------------------------------------- DataSet

DataSet::~DataSet() = default;

// Kept out of line; checkActive calls it only in the Inactive state.
void DataSet::notActive()
{
    throw DbError(QStringLiteral("Az adathalmaz nincs megnyitva."));
}

// Opening twice does nothing. The state becomes Browse before First so that First's checkActive
// passes.
void DataSet::Open()
{
    if (Active())
        return;
    doOpen();
    m_state = State::Browse;
    First();
}

// Puts the cursor nowhere with both flags set and drops any edit buffer without posting it.
void DataSet::Close()
{
    if (!Active())
        return;
    doClose();
    m_state = State::Inactive;
    m_pos = -1;
    m_eof = m_bof = true;
    m_buffer.clear();
}

// Leaving Edit or Insert posts the row first.
void DataSet::First()
{
    checkActive();
    if (m_state != State::Browse)
        Post();
    // knownRows is tried first, so a list still reading its ids need not be read in full; rowCount
    // is asked only when no rows are known yet.
    const bool any = knownRows() > 0 || rowCount() > 0;
    m_pos = any ? 0 : -1;
    m_bof = true;
    m_eof = !any;
}

// needed is how many rows the move must see. Next from position 4 needs 6, because target 5 exists
// only with at least 6 rows. With 10 rows known no full count is taken; with 5 known, rowCount is
// read.
int DataSet::beginMove(int needed)
{
    checkActive();
    if (m_state != State::Browse)
        Post();
    const int known = knownRows();
    const int n = known >= needed ? known : rowCount();
    // An empty dataset puts the cursor nowhere, and the moving callers return straight after.
    if (n == 0) {
        m_pos = -1;
        m_eof = m_bof = true;
    }
    return n;
}

void DataSet::Next()
{
    // Past the last row the cursor stays on the last row and only Eof is set; with 3 rows, Next
    // from 2 keeps 2 and sets Eof.
    const int n = beginMove(m_pos + 2);
    if (n == 0)
        return;
    if (m_pos + 1 < n) {
        ++m_pos;
        m_bof = false;
        m_eof = false;
    } else {
        m_pos = n - 1;
        m_eof = true;
    }
}

void DataSet::Prior()
{
    // needed is max(m_pos, 1): from position 4 the target 3 needs 4 rows; from 0 or -1, one row is
    // enough.
    const int n = beginMove(std::max(m_pos, 1));
    if (n == 0)
        return;
    if (m_pos > 0) {
        // min guards a position left past the end after rows vanished: with m_pos 7 and 5 rows,
        // Prior lands on 4.
        m_pos = std::min(m_pos, n) - 1;
        m_eof = false;
        m_bof = false;
    } else {
        // At the first row, or with no position, the cursor goes to 0 and Bof is set; Eof keeps
        // its value.
        m_pos = 0;
        m_bof = true;
    }
}

void DataSet::Last()
{
    checkActive();
    if (m_state != State::Browse)
        Post();
    // The last row cannot be known without counting every row; with none, m_pos becomes -1 and
    // both flags are set.
    const int n = rowCount();
    m_pos = n - 1;
    m_eof = true;
    m_bof = n == 0;
}

int DataSet::RecordCount()
{
    checkActive();
    return rowCount();
}

bool DataSet::IsEmpty()
{
    checkActive();
    // A nonzero knownRows answers without a full count.
    return knownRows() == 0 && rowCount() == 0;
}

int DataSet::RowsKnown()
{
    checkActive();
    return knownRows();
}

int DataSet::RecNo()
{
    checkActive();
    knownRows();  // a table reads its ids here, finding its current row
    // Read after the knownRows call, so the value returned is the position that a reload may just
    // have found.
    return m_pos;
}

void DataSet::MoveTo(int position)
{
    // Out-of-range positions are clamped: with 10 rows, MoveTo(-3) goes to 0 and MoveTo(25) to 9,
    // and both flags are cleared either way.
    const int n = beginMove(std::max(position, 0) + 1);
    if (n == 0)
        return;
    m_pos = std::clamp(position, 0, n - 1);
    m_eof = m_bof = false;
}

// Repairs the cursor after the row list changed under it. An empty list puts it nowhere; a
// position past the end moves to the last row with Eof set; -1 with rows becomes 0. A valid
// position is left alone.
void DataSet::settle()
{
    const int n = rowCount();
    if (n == 0) {
        m_pos = -1;
        m_eof = m_bof = true;
    } else if (m_pos >= n) {
        m_pos = n - 1;
        m_eof = true;
    } else if (m_pos < 0) {
        m_pos = 0;
    }
}

qint64 DataSet::GetBookmark()
{
    checkActive();
    const int n = rowCount();
    // -1 when positioned nowhere or past the end; GotoBookmark(-1) then throws for both
    // subclasses.
    return m_pos >= 0 && m_pos < n ? bookmarkAt(m_pos) : -1;
}

qint64 DataSet::BookmarkAt(int position)
{
    checkActive();
    return position >= 0 && position < rowCount() ? bookmarkAt(position) : -1;
}

void DataSet::GotoBookmark(qint64 bookmark)
{
    checkActive();
    if (m_state != State::Browse)
        Post();
    // A table's bookmark is a rowid and a query's is a position; a row that has left the list
    // makes this throw instead of moving.
    const int pos = positionOf(bookmark);
    if (pos < 0)
        throw DbError(QStringLiteral("A keresett rekord már nem létezik."));
    m_pos = pos;
    m_eof = m_bof = false;
}

// Linear, case-insensitive scan; with duplicate names the first one wins.
int DataSet::FieldIndex(const QString& name) const
{
    const auto& defs = fieldDefs();
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Field DataSet::FieldByName(const QString& name)
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw FieldError(name, QStringLiteral("Ismeretlen mező: %1").arg(name));
    return Field(this, i);
}

Field DataSet::Fields(int index)
{
    // The index is range-checked here, so the Field it returns can be used without further checks.
    if (index < 0 || index >= FieldCount())
        throw FieldError(QString::number(index), QStringLiteral("Nincs %1. mező.").arg(index));
    return Field(this, index);
}

QVariant DataSet::ValueAt(int position, int field)
{
    checkActive();
    // A position beyond both the known and the counted rows gives an invalid QVariant rather than
    // an error; the known rows are checked first, so a position inside them skips a full count.
    if (position < 0 || field < 0 || field >= FieldCount() || (position >= knownRows() && position >= rowCount()))
        return QVariant();
    return rowValue(position, field);
}

QVariant DataSet::currentValue(int field)
{
    checkActive();
    // While editing or inserting the buffer stands for the row, so reads show values that are not
    // yet posted.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer[size_t(field)];
    const int known = knownRows();  // a table reads its ids here, finding its current row
    if (m_pos < 0 || (m_pos >= known && m_pos >= rowCount()))
        return QVariant();
    return rowValue(m_pos, field);
}

// Returns true with a null cell when there is no current row, so the typed readers report a blank
// without falling back to rowValue.
bool DataSet::currentRaw(int field, RawValue& out)
{
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return false;
    const int known = knownRows();  // a table reads its ids here, finding its current row
    if (m_pos < 0 || (m_pos >= known && m_pos >= rowCount())) {
        out = RawValue{};
        return true;
    }
    // Passes on the subclass's answer; the base rowRaw returns false and sends the reader to the
    // QVariant path.
    return rowRaw(m_pos, field, out);
}

void DataSet::setBufferValue(int field, const QVariant& value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("Az adathalmaz nincs szerkesztő vagy beszúró állapotban."));
    // The value is converted to the field's type before it is buffered, so Post writes normalized
    // values; the m_modified flag tells Table::Post which columns go into the UPDATE.
    m_buffer[size_t(field)] = NormalizeForField(FieldDefAt(field), value);
    m_modified[size_t(field)] = true;
}

bool DataSet::Locate(const QStringList& fields, const QVariantList& values, LocateOptions options)
{
    // Scans every row in memory in order, comparing with Matches. Every field name is resolved
    // before the edit is posted, so an unknown name throws without posting.
    checkActive();
    if (fields.size() != values.size())
        throw DbError(QStringLiteral("A keresés mezőinek és értékeinek száma eltér."));
    std::vector<int> idx;
    for (const QString& f : fields) {
        idx.push_back(FieldIndex(f));
        if (idx.back() < 0)
            throw FieldError(f, QStringLiteral("Ismeretlen mező: %1").arg(f));
    }
    if (m_state != State::Browse)
        Post();
    const int n = rowCount();
    // The first match wins, so the result follows the dataset's order; with no match the cursor
    // stays where it was.
    for (int pos = 0; pos < n; ++pos) {
        bool all = true;
        for (size_t i = 0; i < idx.size() && all; ++i)
            all = Matches(rowValue(pos, idx[i]), values[qsizetype(i)], FieldDefAt(idx[i]).type, options);
        if (all) {
            m_pos = pos;
            m_eof = m_bof = false;
            return true;
        }
    }
    return false;
}

bool DataSet::Locate(const QString& fieldList, const QVariant& value, LocateOptions options)
{
    // Names are split on ';' with empty parts skipped. One field takes the value itself; several
    // take the value as a list, e.g. "A;B" with QVariantList{1, "x"}. A count mismatch reaches the
    // list overload and throws there.
    const QStringList fields = fieldList.split(u';', Qt::SkipEmptyParts);
    QVariantList values;
    if (fields.size() == 1)
        values << value;
    else
        values = value.toList();
    return Locate(fields, values, options);
}

void DataSet::Insert() { ReadOnly(); }
void DataSet::Edit() { ReadOnly(); }
// Browse has nothing to post; any other state is refused.
void DataSet::Post()
{
    if (m_state == State::Browse)
        return;
    ReadOnly();
}
void DataSet::Cancel()
{
    // Only resets the state; the buffer is left as it was.
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
}
void DataSet::Delete() { ReadOnly(); }

// ---------------------------------------------------------------- Table

Table::Table(Database& db, const QString& tableName) : Table(db, db.resolve(tableName)) {}

Table::Table(Database& db, const TableRef& ref) : m_db(db), m_ref(ref)
{
    // m_defs points into the declaration, which is why the declaration must outlive the dataset.
    m_defs = &m_ref.def->fields;
    applyOrder();
    // The page query lists rowid first, then every declared field in declaration order; RowPages
    // is also given the field count.
    QStringList cols{QStringLiteral("rowid")};
    for (const FieldDef& f : m_ref.def->fields)
        cols << Quote(f.name);
    // One statement shape for every page, so it stays prepared.
    m_rows.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (%3)")
                      .arg(cols.join(u','), m_ref.sql(), RowPages::Marks()),
                  int(m_ref.def->fields.size()));
}

// Acts only when no order fields are set. It orders by the key fields the declaration knows, then
// by rowid, so rows with equal keys keep a stable order. Key (A, B) gives the terms A, B, rowid,
// each name passed through Quote.
void Table::applyOrder()
{
    // Chosen by SetIndexName / SetIndexFieldNames through m_orderFields; empty: the key.
    const TableDef& def = *m_ref.def;
    if (m_orderFields.empty()) {
        QStringList terms;
        for (const QString& k : def.primaryKey)
            if (const FieldDef* f = def.field(k))
                terms << Quote(f->name);
        terms << QStringLiteral("rowid");
        m_orderSql = terms.join(u", ");
    }
}

void Table::SetIndexName(const QString& name)
{
    const TableDef& def = *m_ref.def;
    m_orderFields.clear();
    // An empty name returns to the primary-key order.
    if (name.isEmpty()) {
        applyOrder();
    } else {
        const IndexDef* ix = def.index(name);
        if (!ix)
            throw DbError(QStringLiteral("A(z) %1 táblának nincs %2 nevű indexe.").arg(def.fileName, name));
        QStringList terms;
        for (const QString& fname : ix->fields) {
            const FieldDef* f = def.field(fname);
            m_orderFields.push_back(f);
            terms << OrderTerm(*f, ix->caseInsensitive, ix->descending);
        }
        // A descending index also sorts rowid descending, so ties reverse along with the fields.
        terms << (ix->descending ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
        m_orderSql = terms.join(u", ");
    }
    // While open, the ids are read again under the new order. invalidate remembers the current
    // rowid so load can put the cursor back on that row, and settle clamps the position if the row
    // is gone.
    if (Active()) {
        invalidate();
        settle();
    }
}

void Table::SetIndexFieldNames(const QString& fieldList)
{
    const TableDef& def = *m_ref.def;
    const QStringList names = fieldList.split(u';', Qt::SkipEmptyParts);
    m_orderFields.clear();
    if (names.isEmpty()) {
        applyOrder();
    } else {
        // An index over the same fields decides the collation, so the order can use it.
        bool ci = false;
        // The index must list exactly these fields in the same order, compared without case; the
        // first such index decides. The resulting order is always ascending.
        for (const IndexDef& ix : def.indexes) {
            if (ix.fields.size() != names.size())
                continue;
            bool same = true;
            for (qsizetype i = 0; i < names.size() && same; ++i)
                same = ix.fields[i].compare(names[i].trimmed(), Qt::CaseInsensitive) == 0;
            if (same) {
                ci = ix.caseInsensitive;
                break;
            }
        }
        QStringList terms;
        for (const QString& n : names) {
            // Names are trimmed before lookup; an unknown name throws.
            const FieldDef* f = def.field(n.trimmed());
            if (!f)
                throw FieldError(n, QStringLiteral("Ismeretlen mező: %1").arg(n));
            m_orderFields.push_back(f);
            terms << OrderTerm(*f, ci, false);
        }
        terms << QStringLiteral("rowid");
        m_orderSql = terms.join(u", ");
    }
    if (Active()) {
        invalidate();
        settle();
    }
}

void Table::SetRange(const QVariantList& start, const QVariantList& end)
{
    // start and end must have the same nonzero length, and no more entries than the order fields
    // (or primary-key fields when no order is set).
    if (start.size() != end.size() || start.isEmpty())
        throw DbError(QStringLiteral("A tartomány kezdő és záró értékeinek száma eltér."));
    std::vector<const FieldDef*> fields = m_orderFields;
    if (fields.empty())
        for (const QString& k : m_ref.def->primaryKey)
            fields.push_back(m_ref.def->field(k));
    if (start.size() > qsizetype(fields.size()))
        throw DbError(QStringLiteral("A tartomány több mezőre szól, mint az index."));
    m_rangeStart = start;
    m_rangeEnd = end;
    // A new range releases the held row. While open, the cursor goes to the first row of the new
    // range.
    m_heldRowid = 0;
    if (Active()) {
        invalidate();
        First();
    }
}

// Unlike SetRange, keeps the current row when it is still listed, through invalidate and settle.
void Table::CancelRange()
{
    m_rangeStart.clear();
    m_rangeEnd.clear();
    m_heldRowid = 0;
    if (Active()) {
        invalidate();
        settle();
    }
}

void Table::SetFilter(const QString& expression, const Params& values)
{
    // Translated at once, so errors surface here. It is stored even while filtering is off, and
    // the list reloads only when filtering is on.
    m_filterSql = TranslateFilter(expression, *m_ref.def, QStringLiteral("f"), values);
    m_filterText = expression;
    m_heldRowid = 0;
    if (Active() && m_filtered) {
        invalidate();
        First();
    }
}

void Table::SetFiltered(bool on)
{
    if (m_filtered == on)
        return;
    // Turning filtering on or off releases the held row and, while open, moves to the first row.
    m_filtered = on;
    m_heldRowid = 0;
    if (Active()) {
        invalidate();
        First();
    }
}

// Builds the range, filter and held-row conditions and appends their named parameters to params;
// an empty string means no WHERE clause.
QString Table::whereClause(Params& params) const
{
    QStringList conds;
    if (!m_rangeStart.isEmpty()) {
        std::vector<const FieldDef*> fields = m_orderFields;
        if (fields.empty())
            for (const QString& k : m_ref.def->primaryKey)
                fields.push_back(m_ref.def->field(k));
        QStringList cols, lo, hi;
        // equal tracks whether every start value equals its end value after normalization.
        bool equal = true;
        for (qsizetype i = 0; i < m_rangeStart.size(); ++i) {
            const FieldDef& f = *fields[size_t(i)];
            const QVariant a = NormalizeForField(f, m_rangeStart[i]);
            const QVariant b = NormalizeForField(f, m_rangeEnd[i]);
            equal = equal && a == b;
            cols << Quote(f.name);
            lo << QStringLiteral(":rl%1").arg(i);
            hi << QStringLiteral(":rh%1").arg(i);
            params.emplace_back(lo.back(), a);
            params.emplace_back(hi.back(), b);
        }
        // Equal ends become plain equality tests, e.g. start {5} and end {5} give col = :rl0, and
        // the :rh parameters are dropped because nothing binds them. Otherwise, row-value
        // comparisons bound both ends inclusively, e.g. (A, B) >= (:rl0, :rl1), which SQLite
        // compares field by field from the left.
        if (equal) {
            for (qsizetype i = 0; i < cols.size(); ++i)
                conds << cols[i] + QStringLiteral(" = ") + lo[i];
            params.erase(std::remove_if(params.begin(), params.end(),
                                        [](const auto& p) { return p.first.startsWith(u":rh"); }),
                         params.end());
        } else {
            conds << QStringLiteral("(%1) >= (%2)").arg(cols.join(u", "), lo.join(u", "));
            conds << QStringLiteral("(%1) <= (%2)").arg(cols.join(u", "), hi.join(u", "));
        }
    }
    if (m_filtered && !m_filterSql.sql.isEmpty()) {
        conds << m_filterSql.sql;
        params.insert(params.end(), m_filterSql.params.begin(), m_filterSql.params.end());
    }
    if (conds.isEmpty())
        return QString();
    // A held row is ORed around all the other conditions, so it stays listed even when it no
    // longer satisfies them. With no conditions at all, every row is listed and the held row needs
    // nothing.
    if (m_heldRowid == 0)
        return QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    params.emplace_back(QStringLiteral(":held"), m_heldRowid);
    return QStringLiteral(" WHERE ((%1) OR rowid = :held)").arg(conds.join(QStringLiteral(" AND ")));
}

void Table::HoldRow(qint64 bookmark)
{
    // Reloads only when the list is narrowed, since without a range or filter every row is listed
    // anyway.
    if (m_heldRowid == bookmark)
        return;
    m_heldRowid = bookmark;
    if (Active() && narrowed())
        invalidate();
}

void Table::doOpen()
{
    // Raises TableNotFound when the file does not have the table.
    Statement(m_db, QStringLiteral("SELECT 1 FROM %1 LIMIT 0").arg(m_ref.sql())).step();
    // Starts with no pages, no remembered row and no ids, then reads the ids at once so Open's
    // First finds them.
    m_rows.clear();
    m_currentRowid = 0;
    m_loaded = false;
    ensureLoaded();
}

void Table::doClose()
{
    // Releases the held row; the order, range and filter survive a reopen.
    m_heldRowid = 0;
    m_rowids.clear();
    m_rows.clear();
    m_loaded = false;
}

void Table::invalidate()
{
    // Records the current row's id while the list is still valid, so the next load can find the
    // row again. It only clears m_loaded; the ids stay until load replaces them.
    if (m_loaded && m_pos >= 0 && m_pos < int(m_rowids.size()))
        m_currentRowid = m_rowids[size_t(m_pos)];
    m_loaded = false;
}

// Reads every matching rowid in the current order; the row contents are read later, page by page.
void Table::load()
{
    Params params;
    const QString sql = QStringLiteral("SELECT rowid FROM %1%2 ORDER BY %3")
                            .arg(m_ref.sql(), whereClause(params), m_orderSql);
    Statement st(m_db, sql);
    st.bindAll(params);
    m_rowids.clear();
    while (st.step())
        m_rowids.push_back(st.int64(0));
    m_loaded = true;
    // If the remembered row is still listed, the cursor moves to its new position. If rowid 42 sat
    // at position 3 and sorts to 17 after a reorder, m_pos becomes 17. Otherwise the old position
    // is kept and clamped below.
    if (m_currentRowid != 0) {
        const auto it = std::find(m_rowids.begin(), m_rowids.end(), m_currentRowid);
        if (it != m_rowids.end()) {
            m_pos = int(it - m_rowids.begin());
            m_eof = m_bof = false;
        }
    }
    // The remembered id is used once.
    m_currentRowid = 0;
    if (m_pos >= int(m_rowids.size()))
        m_pos = int(m_rowids.size()) - 1;
    if (m_rowids.empty()) {
        m_pos = -1;
        m_eof = m_bof = true;
    }
}

QVariant Table::rowValue(int position, int field)
{
    if (field < 0 || field >= FieldCount())
        return QVariant();
    // The cell is read raw and converted with the field's declared type.
    RawValue raw;
    rowRaw(position, field, raw);
    return RawToVariant(raw, m_ref.def->fields[size_t(field)].type);
}

bool Table::rowRaw(int position, int field, RawValue& out)
{
    ensureLoaded();
    // RowPages is asked for the row's slot only for a valid position and field; it is given the
    // database and the id list.
    const int slot = position >= 0 && position < int(m_rowids.size()) && field >= 0
            && field < int(m_ref.def->fields.size())
        ? m_rows.slotOf(m_db, m_rowids, position)
        : -1;
    // A row deleted by someone else meanwhile reads as blank.
    if (slot >= 0)
        m_rows.raw(slot, field, out);
    else
        out = RawValue{};
    // Always true, since a table always has stored cells.
    return true;
}

qint64 Table::bookmarkAt(int position)
{
    ensureLoaded();
    // Not range-checked; GetBookmark and BookmarkAt check the position first.
    return m_rowids[size_t(position)];
}

int Table::positionOf(qint64 bookmark)
{
    ensureLoaded();
    // Linear search over the listed ids.
    const auto it = std::find(m_rowids.begin(), m_rowids.end(), bookmark);
    return it == m_rowids.end() ? -1 : int(it - m_rowids.begin());
}

void Table::Refresh()
{
    checkActive();
    if (m_state != State::Browse)
        Post();
    // Clearing the pages makes the cell contents be read again, not just the ids; invalidate's
    // remembered id keeps the current row.
    m_rows.clear();
    invalidate();
    settle();
}

bool Table::Locate(const QStringList& fields, const QVariantList& values, LocateOptions options)
{
    // Searches in SQL with the list's own range, filter and held-row conditions plus one condition
    // per field. It takes the first row in the current order and maps its rowid to a position in
    // the list.
    checkActive();
    if (fields.size() != values.size())
        throw DbError(QStringLiteral("A keresés mezőinek és értékeinek száma eltér."));
    if (m_state != State::Browse)
        Post();
    Params params;
    QString where = whereClause(params);
    QStringList conds;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const FieldDef* f = m_ref.def->field(fields[i].trimmed());
        if (!f)
            throw FieldError(fields[i], QStringLiteral("Ismeretlen mező: %1").arg(fields[i]));
        const QString col = Quote(f->name);
        const QString p = QStringLiteral(":loc%1").arg(i);
        // With caseInsensitive, the column goes through HU_FOLD and the value through FoldCase.
        // With partialKey, the column's first length(value) characters are compared, so value "AB"
        // matches "ABC".
        if (IsText(f->type) && (options.caseInsensitive || options.partialKey)) {
            QString v = values[i].toString();
            const QString lhs = options.caseInsensitive ? QStringLiteral("HU_FOLD(%1)").arg(col) : col;
            if (options.caseInsensitive)
                v = FoldCase(v);
            // An empty exact text value means a blank field. With partialKey, an empty value gives
            // substr(col, 1, 0) = '', which holds for every non-null value.
            if (v.isEmpty() && !options.partialKey) {
                conds << col + QStringLiteral(" IS NULL");
                continue;
            }
            conds << (options.partialKey ? QStringLiteral("substr(%1, 1, length(%2)) = %2").arg(lhs, p)
                                         : QStringLiteral("%1 = %2").arg(lhs, p));
            params.emplace_back(p, v);
            continue;
        }
        QVariant v;
        try {
            // A value that NormalizeForField rejects with FieldError ends the search with false.
            v = NormalizeForField(*f, values[i]);
        } catch (const FieldError&) {
            return false;  // a value the field cannot hold matches no row
        }
        // A null value needs IS NULL, because = NULL never holds in SQL.
        if (v.isNull()) {
            conds << col + QStringLiteral(" IS NULL");
        } else {
            conds << col + QStringLiteral(" = ") + p;
            params.emplace_back(p, v);
        }
    }
    where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + conds.join(QStringLiteral(" AND "));
    // LIMIT 1 under the list's own order gives the first match in the order the user sees.
    Statement st(m_db, QStringLiteral("SELECT rowid FROM %1%2 ORDER BY %3 LIMIT 1").arg(m_ref.sql(), where, m_orderSql));
    st.bindAll(params);
    if (!st.step())
        return false;
    const qint64 id = st.int64(0);
    // The id list can be older than the search query, so the found row may be missing from it;
    // then the answer is false.
    const int pos = positionOf(id);
    if (pos < 0)
        return false;
    m_pos = pos;
    m_eof = m_bof = false;
    return true;
}

void Table::Insert()
{
    checkActive();
    if (m_state != State::Browse)
        Post();
    // invalidate first remembers the current row, so Cancel can return to it. The buffer starts
    // all null, with no field modified.
    invalidate();
    m_buffer.assign(m_ref.def->fields.size(), QVariant());
    m_modified.assign(m_ref.def->fields.size(), false);
    m_state = State::Insert;
}

void Table::Edit()
{
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    // With no current row, Edit starts an insert instead.
    if (rowCount() == 0 || m_pos < 0) {  // nothing to edit: a new row instead
        Insert();
        return;
    }
    const int n = FieldCount();
    m_buffer.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        m_buffer[size_t(i)] = rowValue(m_pos, i);
    m_modified.assign(size_t(n), false);
    // The rowid is remembered so the UPDATE targets this row even after the list is reloaded.
    m_currentRowid = m_rowids[size_t(m_pos)];
    m_state = State::Edit;
}

void Table::Post()
{
    checkActive();
    if (m_state == State::Browse)
        return;
    const auto& defs = m_ref.def->fields;
    // Null buffer cells are left out of the INSERT, so those columns take their defaults; an
    // all-null buffer uses DEFAULT VALUES. The new rowid is remembered and a reload is marked, so
    // the cursor lands on the new row if it is listed.
    if (m_state == State::Insert) {
        QStringList cols, marks;
        Params params;
        for (size_t i = 0; i < defs.size(); ++i) {
            if (m_buffer[i].isNull())
                continue;  // blank; an auto-increment field gets its number
            cols << Quote(defs[i].name);
            marks << QStringLiteral(":v%1").arg(i);
            params.emplace_back(marks.back(), m_buffer[i]);
        }
        const QString sql = cols.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_ref.sql())
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_ref.sql(), cols.join(u", "), marks.join(u", "));
        m_db.exec(sql, params);
        m_currentRowid = m_db.lastInsertRowId();
        m_loaded = false;
    } else {
        QStringList sets;
        Params params;
        // The list is reloaded after an update when filtering is on, when a changed field is an
        // order field, or when the order is the primary key (no order fields). Otherwise only that
        // row's page data is forgotten.
        bool reorder = m_filtered && !m_filterSql.sql.isEmpty();
        for (size_t i = 0; i < defs.size(); ++i) {
            if (!m_modified[i])
                continue;
            sets << QStringLiteral("%1 = :v%2").arg(Quote(defs[i].name)).arg(i);
            params.emplace_back(QStringLiteral(":v%1").arg(i), m_buffer[i]);
            reorder = reorder || std::find(m_orderFields.begin(), m_orderFields.end(), &defs[i]) != m_orderFields.end()
                      || m_orderFields.empty();
        }
        if (!sets.isEmpty()) {
            params.emplace_back(QStringLiteral(":rid"), m_currentRowid);
            const int changed = m_db.exec(
                QStringLiteral("UPDATE %1 SET %2 WHERE rowid = :rid").arg(m_ref.sql(), sets.join(u", ")), params);
            // Zero rows changed means the row is gone. The throw comes before the state change, so
            // the dataset stays in Edit with its buffer.
            if (changed == 0)
                throw DbError(QStringLiteral("A rekordot közben egy másik felhasználó törölte."));
            m_rows.forget(m_currentRowid);
            if (reorder)
                m_loaded = false;
        }
        // If no reload is pending the remembered id is not needed; otherwise load uses it to find
        // the row again.
        if (m_loaded)
            m_currentRowid = 0;
    }
    m_state = State::Browse;
    m_buffer.clear();
}

void Table::Cancel()
{
    // Reloads when Insert or a pending change left the list stale, so the row remembered by
    // invalidate places the cursor; then the remembered id is cleared.
    if (m_state == State::Edit || m_state == State::Insert) {
        m_state = State::Browse;
        m_buffer.clear();
        if (!m_loaded)
            ensureLoaded();
        m_currentRowid = 0;
    }
}

void Table::Delete()
{
    checkActive();
    // Deleting during Insert just drops the new row; during Edit the changes are discarded and the
    // current row is then deleted.
    if (m_state == State::Insert) {
        Cancel();
        return;
    }
    if (m_state == State::Edit)
        Cancel();
    const int n = rowCount();
    if (n == 0 || m_pos < 0)
        throw DbError(QStringLiteral("Nincs törölhető rekord."));
    const qint64 id = m_rowids[size_t(m_pos)];
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = :rid").arg(m_ref.sql()), {{":rid", id}});
    m_rows.forget(id);
    // The id is removed in place instead of reloading, so the next row slides into m_pos. With 5
    // rows, deleting position 4 leaves 4 ids, and settle moves m_pos to 3 with Eof set.
    m_rowids.erase(m_rowids.begin() + m_pos);
    m_bof = m_pos == 0;
    m_eof = false;
    settle();
}

void Table::EmptyTable()
{
    checkActive();
    Cancel();
    m_db.exec(QStringLiteral("DELETE FROM %1").arg(m_ref.sql()));
    m_rowids.clear();
    m_rows.clear();
    // The list is marked loaded and empty, so no reload query runs afterwards.
    m_loaded = true;
    m_pos = -1;
    m_eof = m_bof = true;
}

// ---------------------------------------------------------------- Query

Query::Query(Database& db, const QString& sql) : m_db(db), m_sql(sql) { m_defs = &m_fields; }

void Query::SetSQL(const QString& sql)
{
    // Closes any open result and drops every parameter along with the old text.
    Close();
    m_sql = sql;
    m_params.clear();
}


void Query::SetParam(const QString& name, const QVariant& value)
{
    SetNamedParam(m_params, name, value);
}

int Query::ExecSQL()
{
    // Closes any open result first; returns the count that st.exec() reports.
    Close();
    Statement st(m_db, m_sql);
    st.bindAll(m_params);
    return st.exec();
}


void Query::doOpen()
{
    // Runs the statement once and copies every row into m_rows, taking field definitions from the
    // declared column types.
    Statement st(m_db, m_sql);
    st.bindAll(m_params);
    std::vector<char> typed;
    m_fields = DeclaredFields(st.handle(), 0, typed);
    const int cols = int(m_fields.size());
    m_rows.reset(cols);
    // typed holds one flag per column. While any flag is 0, each new row's cells go to InferType
    // with that flag, and the rescan after each row stops the inference once no flag is 0.
    bool untyped = std::find(typed.begin(), typed.end(), 0) != typed.end();
    while (st.step()) {
        const int row = m_rows.append(st.handle());
        if (untyped) {
            for (int c = 0; c < cols; ++c)
                InferType(m_fields[size_t(c)], typed[size_t(c)], m_rows.raw(row, c));
            untyped = std::find(typed.begin(), typed.end(), 0) != typed.end();
        }
    }
}

void Query::doClose()
{
    // Drops every stored row and sets the column count to zero.
    m_rows.reset(0);
}

}  // namespace gabrolix::db
