/*
 * Keeps the engine configuration file as an ordered list of nodes, each a path with its named
 * entries. The constructor parses the file once into m_nodes. hasPath, entries, modify and set
 * work only on that in-memory copy, and nothing reaches disk until save rewrites the whole file.
 * Paths match through findNode without regard to case, while entry names match exactly.
 * GetAliasPath reads an alias's PATH entry through the same calls.
 */
#include "db/EngineConfig.h"

#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace gabrolix::db {

namespace {
// Paths compare without regard to case, as the engine's own did.
bool SamePath(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
}  // namespace

QString EngineConfig::DefaultFile()
{
    const QString env = qEnvironmentVariable("GABROLIX_ENGINE_CFG");
    if (!env.isEmpty())
        return env;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + "/.config";
    return base + "/gabrolix/engine.cfg";
}

EngineConfig::EngineConfig(QString fileName) : m_fileName(std::move(fileName))
{
    QFile f(m_fileName);
    // A missing or unreadable file leaves m_nodes empty without an error, so the first save
    // creates the file.
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Format: "[path]" lines open a node, "name=value" lines are its entries. Lines
    // end with LF or CR LF; any other CR belongs to the value (see save()).
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    Node* node = nullptr;
    // Each line is taken by value, so chopping the CR leaves the split list untouched.
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Entry lines before the first header are dropped, because node is still null there;
        // "[\DATABASES\X\DB INFO\]" gives the path "\DATABASES\X\DB INFO\".
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            m_nodes.push_back(Node{line.mid(1, line.size() - 2), {}});
            // The pointer into m_nodes would dangle after the next push_back, but it is reassigned
            // right after each one.
            node = &m_nodes.back();
        } else if (node && line.contains(u'=') && !line.startsWith(u'#')) {
            // The split is at the first '=', so "A=b=c" gives the name "A" and the value "b=c".
            const qsizetype eq = line.indexOf(u'=');
            node->entries.push_back(Entry{line.left(eq), line.mid(eq + 1)});
        }
    }
}

EngineConfig::Node* EngineConfig::findNode(const QString& path)
{
    for (Node& n : m_nodes)
        if (SamePath(n.path, path))
            return &n;
    return nullptr;
}

const EngineConfig::Node* EngineConfig::findNode(const QString& path) const
{
    // The const overload reuses the mutable search, which only reads.
    return const_cast<EngineConfig*>(this)->findNode(path);
}

bool EngineConfig::hasPath(const QString& path) const
{
    return findNode(path) != nullptr;
}

std::vector<EngineConfig::Entry> EngineConfig::entries(const QString& path) const
{
    const Node* n = findNode(path);
    if (!n)
        throw DbError(QStringLiteral("A konfigurációban nincs ilyen útvonal: %1").arg(path));
    std::vector<Entry> out = n->entries;
    // Only the returned copy is cut; the stored value stays whole, and save writes it uncut.
    for (Entry& e : out)
        e.value.truncate(kMaxReadLength);
    return out;
}

bool EngineConfig::modify(const QString& path, const QString& entryName, const QString& value)
{
    Node* n = findNode(path);
    if (!n)
        throw DbError(QStringLiteral("A konfigurációban nincs ilyen útvonal: %1").arg(path));
    if (value.size() > kMaxWriteLength)
        throw DbError(QStringLiteral("A konfigurációs érték legfeljebb %1 karakter lehet.").arg(kMaxWriteLength));
    // What the file can hold: a CR is kept (the reader keeps it), a LF would end the line.
    if (value.contains(u'\n'))
        throw DbError(QStringLiteral("A konfigurációs érték nem tartalmazhat sortörést."));
    // Only the first entry with that name is set; later duplicates keep their values.
    for (Entry& e : n->entries) {
        if (e.name == entryName) {
            e.value = value;
            return true;
        }
    }
    return false;
}

void EngineConfig::set(const QString& path, const QString& entryName, const QString& value)
{
    // A new path is appended, so save writes it after all the nodes that were read.
    if (!findNode(path))
        m_nodes.push_back(Node{path, {}});
    // modify applies the length and line-break checks, and the entry is appended only when no
    // entry of that name exists.
    if (!modify(path, entryName, value))
        findNode(path)->entries.push_back(Entry{entryName, value});
}

void EngineConfig::save() const
{
    QString text = QStringLiteral("# Gabrolix database engine configuration\n");
    for (const Node& n : m_nodes) {
        text += u'[' + n.path + QStringLiteral("]\n");
        for (const Entry& e : n.entries) {
            text += e.name + u'=' + e.value;
            // The reader takes one CR before the LF as part of the line end.
            text += e.value.endsWith(u'\r') ? QStringLiteral("\r\n") : QStringLiteral("\n");
        }
    }
    // The parent folder is created, so a first save into an empty config directory succeeds.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSaveFile f(m_fileName);
    // QSaveFile replaces the file only on commit, so a failed write leaves the old file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit())
        throw DbError(QStringLiteral("A konfigurációs fájl nem írható: %1 (%2)").arg(m_fileName, f.errorString()));
}

QString GetAliasPath(const QString& alias, const EngineConfig& config)
{
    const QString path = EngineConfig::aliasPath(alias);
    // Checking the path first keeps entries from throwing, so an unknown alias and a missing PATH
    // entry both end in the same alias error.
    if (config.hasPath(path)) {
        for (const EngineConfig::Entry& e : config.entries(path))
            if (e.name == u"PATH")
                return e.value;
    }
    throw DbError(QStringLiteral("Ismeretlen adatbázis-álnév: %1").arg(alias));
}

}  // namespace gabrolix::db
