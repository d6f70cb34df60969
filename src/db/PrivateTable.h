#pragma once
// A work table private to one connection: a temporary table with the name and
// the fields of a store-room table of the registry (or with fields given at run
// time), so that what one workstation's analysis writes no other one sees or
// overwrites. Unlike the registry's connection tables (made with the connection),
// it carries a store-room table's own name and may change its fields between runs.
// Created empty, dropped when this goes; one at a time per name.

#include "db/DataSet.h"

#include <memory>

namespace gabrolix::db {

class PrivateTable {
public:
    // The registry's table `fileName` ("TmpLetszam.db"), created empty now.
    PrivateTable(Database& db, const QString& fileName);
    ~PrivateTable();
    PrivateTable(const PrivateTable&) = delete;
    PrivateTable& operator=(const PrivateTable&) = delete;

    // Deletes every row (the refilled kind).
    void Empty();
    // Drops the table and creates it with these fields and key (the re-created kind).
    // The dataset of the old shape goes: take dataset() again.
    void Recreate(const std::vector<FieldDef>& fields, const QStringList& primaryKey = {});

    const TableDef& def() const { return *m_def; }
    // The table in SQL text: temp."Name".
    QString sql() const;
    // The table as a dataset in its key order (insertion order without a key), opened
    // at the first call; Refresh() it after writing through SQL.
    Table& dataset();
    Database& database() const { return m_db; }

private:
    void create();
    void drop() noexcept;

    Database& m_db;
    std::shared_ptr<TableDef> m_def;
    std::unique_ptr<Table> m_table;
};

}  // namespace gabrolix::db
