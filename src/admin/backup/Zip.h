#pragma once
// ZIP archives through libzip: writing a list of files (deflated at level 5),
// the test pass that reads every entry to its end (libzip checks size and CRC
// there), and reading entries one by one for a checked extraction.

#include "admin/Error.h"

#include <QStringList>
#include <functional>
#include <vector>

class QIODevice;
struct zip;

namespace gabrolix::admin {

class ZipError : public Error {
public:
    using Error::Error;
};

// Called now and then while an archive is written or read (the screens let their events run).
using ZipProgress = std::function<void()>;

// The Hungarian reason of a libzip error code (with the system's error number
// where the code comes from the system).
QString ZipErrorText(int zipCode, int systemCode = 0);

// Files whose extension shows they are compressed already are stored as they are.
bool StoredUncompressed(const QString& fileName);

// Writes `files` (relative to `baseDir`, "/" between folders; a name ending in
// "/" is a folder entry) into `archive`, replacing it once the new one is whole.
// It is written into a new file beside it first, whose name `onTemp` is told before
// that file is made. The files are read through no link: `baseDir` is a real path
// (db::NoLinkName), so a link anywhere on the way to a file is refused. Throws ZipError.
void WriteZip(const QString& archive, const QString& baseDir, const QStringList& files,
              const ZipProgress& progress = {}, const std::function<void(const QString& temp)>& onTemp = {});

struct ZipEntry {
    qint64 index = 0;
    QString name;          // as stored (UTF-8 or guessed), not yet checked
    bool folder = false;   // the name ends in "/"
    qint64 size = 0;       // uncompressed, as declared
    qint64 compressedSize = 0;
    bool encrypted = false;
    bool special = false;  // a link, device or other non-regular file
};

class ZipReader {
public:
    // Throws ZipError when the file is not a readable, consistent archive.
    explicit ZipReader(const QString& archive);
    ~ZipReader();
    Q_DISABLE_COPY(ZipReader)

    const std::vector<ZipEntry>& entries() const { return m_entries; }
    // Reads the entry to its end into `out`, open for writing and named `dest` in a
    // message (nothing written when null); at most its declared size is accepted.
    // Throws ZipError on a bad size or CRC.
    void read(const ZipEntry& entry, QIODevice* out, const QString& dest = {}, const ZipProgress& progress = {});

private:
    zip* m_zip = nullptr;
    QString m_archive;
    std::vector<ZipEntry> m_entries;
};

// The test pass: the number of entries and of those read back whole.
struct ZipCounts {
    int entries = 0;
    int succeeded = 0;
    bool ok() const { return entries > 0 && succeeded == entries; }
};
ZipCounts TestZip(const QString& archive, const ZipProgress& progress = {});

}  // namespace gabrolix::admin
