#pragma once
// A name in a shared folder taken away as what it is. Linux removes a name, never a
// file: a look at a name followed by its removal removes whatever another user put
// there in between (a database file moved there, say). So the name is first moved
// into a folder of this process's own beside it, mode 0700, where nobody but this
// user can change what is inside; there it is looked at, and then removed or put back.
//
// The folder (`<database file>.torol-XXXXXX`) is made once for a folder of database
// files and kept while this process has a database file open there: made and removed
// at every commit it would cost more than the commit's own removal (a folder takes a
// block of the disk). A kill leaves it, empty or holding what stood at a name; one
// somebody removed meanwhile is made anew.

#include <QByteArray>
#include <string>
#include <sys/stat.h>

namespace gabrolix::db {

// The suffix of a folder names are set aside in, before its six letters or digits.
inline constexpr char kSetAsideSuffix[] = ".torol-";

class SetAside {
public:
    // `name` in the folder `dir` (a descriptor, O_PATH will do; `folder` its path) moved
    // aside; taken() tells whether it was, errno set when not (ENOENT: nothing stood there).
    SetAside(int dir, const std::string& folder, const QByteArray& name);
    // What is still held goes back to its name.
    ~SetAside();
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;

    bool taken() const { return m_state == State::Held; }
    // What was moved aside, as it is now.
    const struct stat& what() const { return m_what; }
    // Its first `size` bytes read into `head` (opened without waiting, never written):
    // 0, or the errno of the open or read that failed (a short file reads as ENODATA).
    int readHead(char* head, size_t size) const;
    // Removed for good: true, or false with errno set (it is still held then).
    bool remove();
    // Back at its name, unless something stands there again: false with errno set,
    // and it stays aside (leftAt() names where, beside the name).
    bool putBack();
    QByteArray leftAt() const { return QByteArray(m_folderName).append('/').append(m_name); }

private:
    enum class State { None, Held, Gone, Left };
    int m_dir;
    QByteArray m_name, m_folderName;
    int m_folder = -1;  // this use's own descriptor of the kept folder
    State m_state = State::None;
    struct stat m_what {};
};

// This process has no database file open in `folder` any more: its folder there goes.
void ForgetSetAsideFolder(const std::string& folder);

// Whether `name` is one SetAside gives its folders beside the database file `file`.
bool IsSetAsideFolderName(const QByteArray& name, const QByteArray& file);

}  // namespace gabrolix::db
