#pragma once
// Datasets: a table opened with an order, a range and a filter, or the result of
// a query; navigated row by row, searched with Locate, edited (tables) with
// Insert/Edit/Post/Delete. Fields are reached by name (any case) or position.
// A table dataset keeps only the row ids of its rows and reads the rows page by
// page, so a grid over a few hundred thousand rows loads what it shows; no
// statement stays open between calls, so other users are never locked out.

#include "base/Money.h"
#include "db/Database.h"
#include "db/Filter.h"
#include "db/RowStore.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <functional>
#include <limits>
#include <optional>

namespace gabrolix::db {

class DataSet;

// One field of the current row.
class Field {
public:
    Field(DataSet* ds, int index) : m_ds(ds), m_index(index) {}

    const QString& FieldName() const;
    FieldType DataType() const;
    int Size() const;
    int Index() const { return m_index; }

    QVariant Value() const;
    bool IsNull() const;
    // Blanks read as "", 0, false or an invalid date.
    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    Money AsMoney() const;
    bool AsBoolean() const;
    QDate AsDate() const;
    QDateTime AsDateTime() const;
    // Numbers in the general form with a decimal comma, short dates, "True"/"False".
    QString AsPlainText() const;

    // Only while the dataset is being edited or inserted.
    void SetValue(const QVariant& value) const;
    void SetString(const QString& v) const { SetValue(v); }
    void SetInteger(qint64 v) const { SetValue(v); }
    void SetFloat(double v) const { SetValue(v); }
    void SetMoney(Money v) const { SetValue(v.toDouble()); }
    void SetBoolean(bool v) const { SetValue(v); }
    void SetDate(const QDate& v) const { SetValue(v); }
    void SetDateTime(const QDateTime& v) const { SetValue(v); }
    void Clear() const { SetValue(QVariant()); }

private:
    DataSet* m_ds;
    int m_index;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // the last value is a prefix
};

class DataSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    DataSet() = default;
    DataSet(const DataSet&) = delete;  // m_defs may point into the dataset itself
    DataSet& operator=(const DataSet&) = delete;
    virtual ~DataSet();

    void Open();
    void Close();
    bool Active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecordCount();
    bool IsEmpty();
    // The rows held without reading further: a list still reading its ids has its
    // first ones (RowsPending()); RecordCount() reads them all.
    int RowsKnown();
    virtual bool RowsPending() const { return false; }
    // Called whenever the rows that were pending have been read (a bound grid adds them).
    void SetOnRestRead(std::function<void()> fn) { m_onRestRead = std::move(fn); }
    // 0-based position of the current row; -1 when there is none.
    int RecNo();
    void MoveTo(int position);

    qint64 GetBookmark();
    void GotoBookmark(qint64 bookmark);
    // A row's bookmark without moving to it (grids); -1 when there is no such row.
    qint64 BookmarkAt(int position);

    int FieldCount() const { return int(defs().size()); }
    const FieldDef& FieldDefAt(int index) const { return defs().at(size_t(index)); }
    int FieldIndex(const QString& name) const;  // -1 when there is no such field
    Field FieldByName(const QString& name);      // throws FieldError for an unknown name
    Field Fields(int index);
    // A row's value without moving to it (grids).
    QVariant ValueAt(int position, int field);

    // Moves to the first row (in the current order, range and filter) whose fields
    // match; false and no move when there is none.
    virtual bool Locate(const QStringList& fields, const QVariantList& values, LocateOptions options = {});
    bool Locate(const QString& fieldList, const QVariant& value, LocateOptions options = {});

    // Editing; the base refuses it (query results are read-only).
    virtual void Insert();
    void Append() { Insert(); }
    virtual void Edit();
    virtual void Post();
    virtual void Cancel();
    virtual void Delete();

protected:
    friend class Field;
    virtual void doOpen() = 0;
    virtual void doClose() = 0;
    virtual const std::vector<FieldDef>& fieldDefs() const = 0;
    virtual int rowCount() = 0;
    virtual int knownRows() { return rowCount(); }
    virtual QVariant rowValue(int position, int field) = 0;
    // A row's cell as SQLite stored it, for the typed readers to convert without a
    // QVariant; false when the dataset keeps its rows otherwise (rowValue then).
    virtual bool rowRaw(int /*position*/, int /*field*/, RawValue& /*out*/) { return false; }
    virtual qint64 bookmarkAt(int position) = 0;
    virtual int positionOf(qint64 bookmark) = 0;  // -1 when gone

    QVariant currentValue(int field);
    // The current row's stored cell (a null one when there is no row); false while
    // editing or inserting, or when the dataset has no stored cells.
    bool currentRaw(int field, RawValue& out);
    void setBufferValue(int field, const QVariant& value);
    void checkActive() const
    {
        if (m_state == State::Inactive)
            notActive();
    }
    [[noreturn]] static void notActive();
    // The field list without a virtual call, for the readers of every field of
    // every row: the datasets whose list is a member of theirs point it here.
    const std::vector<FieldDef>& defs() const { return m_defs ? *m_defs : fieldDefs(); }
    const std::vector<FieldDef>* m_defs = nullptr;
    // Posts a pending edit; the row count (0: positioned nowhere), or the rows
    // known when they are at least `needed` (a move within them counts nothing).
    int beginMove(int needed = std::numeric_limits<int>::max());
    void settle();  // keeps the position within the rows after a change

    State m_state = State::Inactive;
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;
    std::vector<QVariant> m_buffer;  // the row being edited or inserted
    std::vector<bool> m_modified;
    std::function<void()> m_onRestRead;
};

class Table : public DataSet {
public:
    Table(Database& db, const QString& tableName);
    // A table resolved otherwise (a file's own table through Database::describeTable);
    // the declaration must outlive the dataset.
    Table(Database& db, const TableRef& ref);

    const TableRef& ref() const { return m_ref; }
    Database& database() const { return m_db; }

    // Orders: a named index, or a field list "FokonyviSzam;Megnevezes"; neither: the primary key.
    void SetIndexName(const QString& name);
    void SetIndexFieldNames(const QString& fieldList);
    // A range on the leading fields of the order (inclusive at both ends).
    void SetRange(const QVariantList& start, const QVariantList& end);
    void CancelRange();
    // Validated at once; :name in the expression takes its value from `values`.
    void SetFilter(const QString& expression, const Params& values = {});
    void SetFiltered(bool on);
    const QString& Filter() const { return m_filterText; }
    bool Filtered() const { return m_filtered; }
    // Keeps the row of this bookmark among the rows whatever the range and filter say
    // (a grid's row being written, until its user leaves it); 0: none. A new range or
    // filter lets it go.
    void HoldRow(qint64 bookmark);
    qint64 HeldRow() const { return m_heldRowid; }

    // Reads the rows again (after others changed them), keeping the current row when it is still there.
    void Refresh();

    bool Locate(const QStringList& fields, const QVariantList& values, LocateOptions options = {}) override;
    using DataSet::Locate;
    void Insert() override;
    void Edit() override;
    void Post() override;
    void Cancel() override;
    void Delete() override;
    // Deletes every row of the table, whatever the range or filter.
    void EmptyTable();

protected:
    void doOpen() override;
    void doClose() override;
    const std::vector<FieldDef>& fieldDefs() const override { return m_ref.def->fields; }
    int rowCount() override
    {
        ensureLoaded();
        return int(m_rowids.size());
    }
    int knownRows() override { return Table::rowCount(); }
    QVariant rowValue(int position, int field) override;
    bool rowRaw(int position, int field, RawValue& out) override;
    qint64 bookmarkAt(int position) override;
    int positionOf(qint64 bookmark) override;

private:
    void applyOrder();
    void invalidate();      // row ids must be read again before the next move
    void ensureLoaded()
    {
        if (!m_loaded)
            load();
    }
    void load();
    QString whereClause(Params& params) const;
    bool narrowed() const { return !m_rangeStart.isEmpty() || (m_filtered && !m_filterSql.sql.isEmpty()); }

    Database& m_db;
    TableRef m_ref;
    QString m_orderSql;
    std::vector<const FieldDef*> m_orderFields;
    QVariantList m_rangeStart, m_rangeEnd;
    QString m_filterText;
    bool m_filtered = false;
    SqlCondition m_filterSql;
    qint64 m_heldRowid = 0;

    bool m_loaded = false;
    std::vector<qint64> m_rowids;
    RowPages m_rows;              // the rows read so far, by id
    qint64 m_currentRowid = 0;  // kept across reloads
};

class Query : public DataSet {
public:
    explicit Query(Database& db, const QString& sql = QString());

    void SetSQL(const QString& sql);
    const QString& SQL() const { return m_sql; }
    void SetParam(const QString& name, const QVariant& value);
    void ClearParams() { m_params.clear(); }
    // Runs a statement that returns no rows; the number of rows changed.
    int ExecSQL();

protected:
    void doOpen() override;
    void doClose() override;
    const std::vector<FieldDef>& fieldDefs() const override { return m_fields; }
    int rowCount() override { return m_rows.rows(); }
    QVariant rowValue(int position, int field) override
    {
        return m_rows.value(position, field, m_fields[size_t(field)].type);
    }
    bool rowRaw(int position, int field, RawValue& out) override
    {
        m_rows.raw(position, field, out);
        return true;
    }
    qint64 bookmarkAt(int position) override { return position; }
    int positionOf(qint64 bookmark) override { return bookmark < qint64(m_rows.rows()) ? int(bookmark) : -1; }

private:
    Database& m_db;
    QString m_sql;
    Params m_params;
    std::vector<FieldDef> m_fields;
    RowStore m_rows;
};

// Inline: an export asks it of every field of every row.
inline FieldType Field::DataType() const { return m_ds->FieldDefAt(m_index).type; }

}  // namespace gabrolix::db
