#pragma once
// The database engine's persistent configuration: nodes under paths such as
// "\DRIVERS\PARADOX\INIT\" holding named entries ("NET DIR"), and one node per
// alias ("\DATABASES\GabrolixDemo\DB INFO\" with "PATH").
// Kept in a small text file of its own; the configuration tool links only this.

#include <QString>
#include <utility>
#include <vector>

namespace gabrolix::db {

class EngineConfig {
public:
    struct Entry {
        QString name;
        QString value;
    };

    static constexpr int kMaxReadLength = 128;   // values are cut to this on reading
    static constexpr int kMaxWriteLength = 260;  // longer values are refused

    // GABROLIX_ENGINE_CFG, else $XDG_CONFIG_HOME/gabrolix/engine.cfg (~/.config when unset).
    static QString DefaultFile();

    // Reads the file; a missing file is an empty configuration.
    explicit EngineConfig(QString fileName = DefaultFile());

    const QString& fileName() const { return m_fileName; }
    bool hasPath(const QString& path) const;
    // The entries directly under path in file order; throws DbError when the path is unknown.
    std::vector<Entry> entries(const QString& path) const;
    // Sets the first entry whose name matches exactly (case-sensitive); false when none does.
    // Throws DbError for an unknown path, a value over kMaxWriteLength or one with a
    // LF in it (a CR is kept: what is read can be written back).
    bool modify(const QString& path, const QString& entryName, const QString& value);
    // Creates the path and the entry when missing, else sets it (used when installing).
    void set(const QString& path, const QString& entryName, const QString& value);
    // Writes the file atomically; throws DbError on failure.
    void save() const;

    static QString aliasPath(const QString& alias) { return "\\DATABASES\\" + alias + "\\DB INFO\\"; }

private:
    struct Node {
        QString path;
        std::vector<Entry> entries;
    };
    Node* findNode(const QString& path);
    const Node* findNode(const QString& path) const;

    QString m_fileName;
    std::vector<Node> m_nodes;
};

// The physical directory of an alias; throws DbError naming an unknown alias.
QString GetAliasPath(const QString& alias, const EngineConfig& config = EngineConfig());

}  // namespace gabrolix::db
