#pragma once
// What the table editor does without its window: one table of one of our
// SQLite files opened on a connection of its own (a copy, a store room, the
// console's result file), or a dBase file read into a private copy and shown
// read-only; the index orders, the filter, the check, the index rebuild, the
// pack, and the code-page conversion of the material names.

#include "db/DataSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;

namespace gabrolix::admin {

class EditedTable {
public:
    ~EditedTable();

    // The tables of an SQLite file, by name; throws db::DbError when it is no database.
    static QStringList TablesOfFile(const QString& path);
    // Opens a table of an SQLite file (editable). Throws db::DbError.
    static std::unique_ptr<EditedTable> OpenSqlite(const QString& path, const QString& table);
    // Reads a dBase file (deleted records left out) into a private copy, read-only.
    // Throws Error when the file cannot be read.
    static std::unique_ptr<EditedTable> OpenDbf(const QString& path);

    db::Table& table() { return *m_table; }
    db::Database& database() { return *m_db; }
    bool readOnly() const { return m_readOnly; }
    const QString& path() const { return m_path; }
    // The table's name in its file; the file name for a dBase file.
    const QString& tableName() const { return m_tableName; }

    // The orders the table offers: its indexes by name (a field-list index by its
    // fields), with their fields as "A;B".
    struct Order {
        QString name;
        QString fields;
    };
    const std::vector<Order>& orders() const { return m_orders; }
    // One of orders(); -1: the primary key's order.
    void setOrder(int index);

    // Sets the filter and switches it on; a refused expression leaves the filter
    // off and empty and gives false, with what is wrong with it in *why.
    bool setFilter(const QString& expression, QString* why = nullptr);
    void clearFilter();

    // The file's integrity check of the table, then every field of every row read;
    // `step` runs every few hundred rows. False at the first fault.
    bool Check(const std::function<void()>& step = {});
    // Rebuilds the table's indexes; the result text as the editor shows it.
    bool RegenIndexes(QString* resultText);
    // The repair's pack of this table: checked, indexes rebuilt, the file rebuilt.
    bool Pack();

    enum class ConvertRefusal { None, NotAnyag, AlreadyConverted };
    // Only an Anyag table of one of our files, open and not yet converted.
    ConvertRefusal CanConvertNames();
    // Converts every material name and sets the mark, in one transaction; the number of names changed.
    int ConvertNames();

private:
    EditedTable() = default;
    void open(const QString& table);

    QString m_path, m_tableName;
    bool m_readOnly = false;
    std::unique_ptr<QTemporaryDir> m_copyDir;
    std::unique_ptr<db::Database> m_db;
    std::shared_ptr<db::TableDef> m_def;
    std::unique_ptr<db::Table> m_table;
    std::vector<Order> m_orders;
};

// A cell typed into the editor's grid as the field stores it; nothing when the
// text does not fit the field's type (a blank gives a blank). A number is read as every
// number box reads one ("1 000" is a thousand, "1.500" is refused); *why tells a refusal
// of a point grouping thousands, and is left empty for the others.
std::optional<QVariant> ParseCell(const db::FieldDef& field, const QString& text, QString* why = nullptr);

}  // namespace gabrolix::admin
