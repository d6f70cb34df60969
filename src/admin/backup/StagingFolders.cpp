#include "admin/backup/StagingFolders.h"

#include "admin/backup/Basics.h"

#include "db/NoFollow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace gabrolix::admin {

// The entries of the alias root named like a restore's staging folders.
QFileInfoList StagingEntries(const QDir& root)
{
    return root.entryInfoList({kStagePrefix + u'*', kSavedPrefix + u'*'},
                              QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The staging folders of restores that no record names any more, and a record
// never renamed into place (cut off while it was written).
void RemoveStaging(const QString& dbPath)
{
    const QDir root(dbPath);
    db::RemoveNoFollow(dbPath, kNewRecordFile);
    // While a record is there (its removal failed) its folders are what the next start needs.
    if (QFileInfo::exists(root.filePath(kRecordFile)))
        return;
    for (const QFileInfo& fi : StagingEntries(root))
        if (fi.isSymLink() || fi.isDir())
            db::RemoveTreeNoFollow(dbPath, fi.fileName());  // a link only as a link, never what it points to
}

StagingFolder::StagingFolder(const QString& root, const QString& prefix, const Access& access) : m_root(root)
{
    const db::HandFile dir = db::HandFile::Folder(root);
    QByteArray name;
    if (dir.isOpen())
        m_folder = MakeOwnUnique(dir.fd(), QFile::encodeName(prefix), {}, db::NewKind::Folder, access, &name);
    m_name = QFile::decodeName(name);
}

StagingFolder::~StagingFolder()
{
    if (isValid() && !m_kept)
        db::RemoveTreeNoFollow(m_root, m_name);
}

QString StagingFolder::path() const
{
    return QDir(m_root).filePath(m_name);
}

}  // namespace gabrolix::admin
