#pragma once
// A query over many rows, read lazily: an id statement gives the row ids in
// their order (one integer column, cheap when an index covers it), and the
// rows themselves, joins and all, are read a page at a time by id as a grid
// asks for them. A list of a year of ledger rows opens with its ids only.

#include "db/DataSet.h"

#include <QHash>
#include <vector>

namespace gabrolix::db {

class PagedQuery : public DataSet {
public:
    // `rowSql` selects the rows whose id is in "{ids}" (the page's ids go there)
    // and returns the id in the column `keyField`; `idSql` takes the parameters.
    PagedQuery(Database& db, const QString& idSql, const QString& rowSql, const QString& keyField);

    void SetParam(const QString& name, const QVariant& value);
    // Reads the ids again (after others changed the rows), keeping the current row when it is still there.
    void Refresh();

protected:
    void doOpen() override;
    void doClose() override;
    const std::vector<FieldDef>& fieldDefs() const override { return m_fields; }
    int rowCount() override { return int(m_ids.size()); }
    QVariant rowValue(int position, int field) override;
    qint64 bookmarkAt(int position) override;
    int positionOf(qint64 bookmark) override;

private:
    void readIds();
    void fetchAround(int position);

    Database& m_db;
    QString m_idSql;
    QString m_pageSql;
    QString m_keyField;
    Params m_params;
    std::vector<FieldDef> m_fields;
    std::vector<bool> m_typed;  // a declared column type converts the values
    int m_keyColumn = -1;
    std::vector<qint64> m_ids;
    QHash<qint64, std::vector<QVariant>> m_rows;  // cache of fetched rows
};

}  // namespace gabrolix::db
