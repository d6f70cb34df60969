#pragma once
// A query over many rows, read lazily: the row ids in the list's order first
// (one integer column, cheap when an index covers it), then the rows
// themselves, joins and all, a page at a time by id as a grid, a print or an
// export asks for them. A list of a year of ledger rows opens with its first
// ids only: the rest, the count and the totals are read when first asked for
// (a grid asks after its first screen).

#include "db/DataSet.h"

#include <functional>
#include <vector>

namespace gabrolix::db {

// A key the listed rows must find in another table: an inner join that only
// checks presence. The row ids are read from the driving table alone, and a
// row is listed when its key is among the keys `valid` selects, held in memory
// (a master table's few thousand), instead of a search per row; the joins of
// `from` still give the pages their columns.
struct ListLookup {
    QStringList keys;  // the driving row's columns: {"r.FokSzla", "r.NyilvSzam"}
    QString valid;     // a SELECT of the keys that exist, column for column
};

// The SQL of a list over one table's rows joined with their lookups (by key, so
// that a row of the driving table gives at most one row of the list).
struct ListSql {
    QString columns;  // the select list
    QString from;     // the driving table with its alias, and its joins
    QString where;    // may be empty
    QString orderBy;
    QString rowId;    // the driving table's row id: "r.rowid"
    // With lookups: the driving table with its alias alone (where and orderBy
    // then name only its columns), and the lookups standing for the joins.
    QString driving = {};
    std::vector<ListLookup> lookups = {};
    // Summed over the listed rows while their ids are read (Totals).
    QStringList sums = {};
    // A leading key no index serves with the filter: the list is ordered by
    // "sortKey, orderBy, rowId". It opens with its first ids, the smallest rows
    // SQLite keeps while reading the filter's range; all of them are read in
    // "orderBy, rowId" order (an index's, without a sort, when orderBy names the
    // index's whole order) and then ordered stably by this column's bytes (blanks
    // first, as SQLite orders a BINARY text), without SQLite sorting every row.
    QString sortKey = {};
    // With sortKey, where the first screen is looked for first: the driving
    // table's rows in the key's order as one of its indexes holds them, without
    // a filter or a LIMIT (one is added), as "id, key, hit", hit telling whether
    // the filter's terms that index holds let the row through.
    QString keyWalk = {};
};

class PagedQuery : public DataSet {
public:
    // A list given as its parts (SetSQL).
    explicit PagedQuery(Database& db);
    // A list given as two statements: `idSql` gives the ids in order and takes the
    // parameters; `rowSql` selects the rows whose id is in "{ids}" (a page's ids go
    // there) and returns the id in the column `keyField`.
    PagedQuery(Database& db, const QString& idSql, const QString& rowSql, const QString& keyField);

    void SetSQL(const ListSql& sql);
    const ListSql& SQL() const { return m_sql; }
    void SetParam(const QString& name, const QVariant& value);
    void ClearParams() { m_params.clear(); }
    // Reads the ids again (after others changed the rows), keeping the current row when it is still there.
    void Refresh();

    // The ids an open list reads before it shows its first rows; the rest follow when asked for.
    static constexpr int kFirstIds = 2 * RowPages::kPageRows;
    bool RowsPending() const override { return m_pending; }
    // Runs `fn` once every id of the open list has been read: now when they are,
    // else when the rest is read. Closing the list drops it.
    void WhenAllRead(std::function<void()> fn);

    // The sums of ListSql::sums over the listed rows (blanks count as 0), added up
    // in the pass that read the ids: no row is loaded for them.
    const std::vector<double>& Totals();
    // Rows read from the database since the list was opened (the ids not counted).
    qint64 RowsRead() const { return m_rows.rowsRead(); }

protected:
    void doOpen() override;
    void doClose() override;
    const std::vector<FieldDef>& fieldDefs() const override { return m_fields; }
    int rowCount() override;
    int knownRows() override { return int(m_rowids.size()); }
    QVariant rowValue(int position, int field) override;
    bool rowRaw(int position, int field, RawValue& out) override;
    qint64 bookmarkAt(int position) override { return m_rowids[size_t(position)]; }
    int positionOf(qint64 bookmark) override;

private:
    QString whereClause() const;
    // Reads the listed ids in order, all of them, or with `limit` up to that many
    // (m_pending tells whether more follow).
    void readIds(int limit = -1);
    // Reads every id when only the first ones are, keeping the current row.
    void readRest();
    void restRead();  // tells those waiting for the rest

    Database& m_db;
    ListSql m_sql;
    QString m_idSql, m_rowSql, m_keyField;  // the two-statement form
    Params m_params;
    std::vector<FieldDef> m_fields;
    std::vector<qint64> m_rowids;
    std::vector<double> m_totals;
    bool m_pending = false;
    std::function<void()> m_whenAllRead;
    RowPages m_rows;
};

}  // namespace gabrolix::db
