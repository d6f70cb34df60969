#pragma once
// The settings file: sections and keys compared without regard to case,
// typed reads with defaults, writes kept in memory until UpdateFile().
// UpdateFile() keeps the order of the existing sections, keys and comments.

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace gabrolix {

class IniFile {
public:
    // Reads the file if it exists; a missing file reads as all defaults.
    explicit IniFile(QString fileName);

    const QString& fileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // "0" is false, any other whole number true; text or a missing key gives def.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    // Decimal comma or point; an unreadable value gives def.
    double ReadFloat(const QString& section, const QString& key, double def) const;
    QDate ReadDate(const QString& section, const QString& key, const QDate& def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);  // "1" / "0"
    void WriteFloat(const QString& section, const QString& key, double value);
    void WriteDate(const QString& section, const QString& key, const QDate& value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const;  // the keys, in file order
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    bool isModified() const { return m_modified; }
    // Writes the file atomically (temporary file and rename). False with a reason on failure.
    bool UpdateFile(QString* error = nullptr);

private:
    struct Line {
        enum Kind { Other, Section, Entry } kind = Other;
        QString raw;    // the line as read (Other), kept as it is
        QString name;   // section name or key
        QString value;  // Entry
        bool asRead = false;  // unchanged since read: written back exactly as it was
    };

    // [begin, end) of the section's lines after its header; begin < 0 when absent.
    std::pair<int, int> sectionRange(const QString& section) const;
    const Line* findEntry(const QString& section, const QString& key) const;
    static QString lineText(const Line& line);

    QString m_fileName;
    std::vector<Line> m_lines;
    QString m_eol = QStringLiteral("\n");
    bool m_modified = false;
};

}  // namespace gabrolix
