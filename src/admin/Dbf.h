#pragma once
// dBase files of the predecessor DOS program, read through shapelib's DBF API.
// Text comes as the file's bytes (the DOS program wrote code page 852); the
// callers decide how to read them.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

namespace gabrolix::admin {

struct DbfField {
    QString name;
    char type = 'C';  // the file's own letter: C, N, F, L, D, M ...
    int width = 0;
    int decimals = 0;
};

class DbfFile {
public:
    // Opens the file read-only; throws Error naming it when it cannot.
    explicit DbfFile(const QString& path);
    ~DbfFile();
    Q_DISABLE_COPY(DbfFile)

    const QString& path() const { return m_path; }
    // Deleted records included: the readers skip them through isDeleted.
    int recordCount() const;
    const std::vector<DbfField>& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const;  // -1 when absent; any letter case

    bool isDeleted(int record) const;
    bool isNull(int record, int field) const;
    QByteArray bytes(int record, int field) const;  // blanks at both ends removed
    double number(int record, int field) const;
    bool logical(int record, int field) const;      // T, t, Y, y
    QDate date(int record, int field) const;        // invalid when blank

private:
    QString m_path;
    void* m_handle = nullptr;
    std::vector<DbfField> m_fields;
};

// The file of that name in the directory whatever its letter case ("kovt002.dbf");
// empty when there is none.
QString FindFileNoCase(const QString& dir, const QString& name);

}  // namespace gabrolix::admin
