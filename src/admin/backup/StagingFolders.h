#pragma once
// A restore's staging folders beside the database: the archive's copies and the
// state before, made under names of their own, and removed once no record names them.

#include "admin/backup/OwnFiles.h"

#include "db/HandFile.h"

#include <QFileInfoList>
#include <QString>

class QDir;

namespace gabrolix::admin {

// The entries of the alias root named like a restore's staging folders.
QFileInfoList StagingEntries(const QDir& root);
// The staging folders of restores that no record names any more, and a record
// never renamed into place (cut off while it was written).
void RemoveStaging(const QString& dbPath);

// A restore's folder straight below the alias root, under a name of its own and
// with that access from the start (see MakeOwnUnique), removed when it goes unless
// kept, through no link: whoever may write the root could have put one in its place.
class StagingFolder {
public:
    StagingFolder(const QString& root, const QString& prefix, const Access& access);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    bool isValid() const { return m_folder.isOpen(); }
    QString path() const;
    void keep() { m_kept = true; }

private:
    QString m_root, m_name;
    db::HandFile m_folder;
    bool m_kept = false;
};

}  // namespace gabrolix::admin
