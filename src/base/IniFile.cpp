/*
 * Keeps every line of the settings file as a Line record in file order and answers reads and
 * writes from those records. Reads find a key through sectionRange and findEntry, which scan from
 * the top for the first matching header and the first matching key under it. Writes change or
 * insert records and set m_modified. UpdateFile then rebuilds the text: lines unchanged since
 * reading come back exactly as read, and changed or new ones are rebuilt from their name and
 * value, each ending with the line ending found on reading.
 */
#include "base/IniFile.h"

#include "base/CodePage.h"
#include "base/HuFormat.h"

#include <QFile>
#include <QSaveFile>

namespace gabrolix {

namespace {
// Used for both section and key names, so "[Main]" and "[main]" are one section and "Width" and
// "WIDTH" are one key.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
}  // namespace

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName))
{
    QFile f(m_fileName);
    // A file that cannot be opened leaves m_lines empty, so every read gives its default and the
    // first write starts a new file.
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = f.readAll();
    // The three bytes checked here are removed before decoding, so they never become part of the
    // first line's text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString text = DecodeUtf8OrCp1250(bytes);
    // A single CRLF anywhere makes UpdateFile end every line with CRLF; otherwise each line ends
    // with "\n".
    if (text.contains(u"\r\n"))
        m_eol = QStringLiteral("\r\n");
    // CRLF is replaced before a lone CR, so "a\r\nb" gives two rows and not three.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList rows = text.split(u'\n');
    // A final line ending makes split give an empty last row; dropping it stops each save from
    // adding one more blank line, because UpdateFile writes m_eol after every line.
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    m_lines.reserve(rows.size());
    for (const QString& row : rows) {
        Line line;
        line.raw = row;
        // Set for every line read, headers and entries included, so lineText writes them back with
        // their own spacing and casing.
        line.asRead = true;
        const QString t = row.trimmed();
        if (t.startsWith(u'[') && t.contains(u']')) {
            line.kind = Line::Section;
            // The name is the text between '[' and the first ']', trimmed, so "[ Main ] ;note"
            // gives "Main".
            line.name = t.mid(1, t.indexOf(u']') - 1).trimmed();
        } else if (!t.startsWith(u';') && !t.startsWith(u'#') && t.contains(u'=')) {
            // Lines starting with ';' or '#' stay Other even when they hold '='. The split is at
            // the first '=', so "Path = a=b" gives the name "Path" and the value "a=b".
            const qsizetype eq = t.indexOf(u'=');
            line.name = t.left(eq).trimmed();
            line.value = t.mid(eq + 1).trimmed();
            if (!line.name.isEmpty())
                line.kind = Line::Entry;  // "=x" is a broken line, kept but never read
        }
        m_lines.push_back(std::move(line));
    }
}

std::pair<int, int> IniFile::sectionRange(const QString& section) const
{
    const int n = int(m_lines.size());
    for (int i = 0; i < n; ++i) {
        // Only the first header with the name is found; a later duplicate header and its lines are
        // never read.
        if (m_lines[i].kind == Line::Section && SameName(m_lines[i].name, section)) {
            int end = i + 1;
            while (end < n && m_lines[end].kind != Line::Section)
                ++end;
            // The range starts after the header and runs to the next header or the end of the
            // file.
            return {i + 1, end};
        }
    }
    return {-1, -1};
}

const IniFile::Line* IniFile::findEntry(const QString& section, const QString& key) const
{
    const auto [begin, end] = sectionRange(section);
    // The i >= 0 test makes an absent section, {-1, -1}, yield no lines. With duplicate keys the
    // first one wins.
    for (int i = begin; i >= 0 && i < end; ++i)
        if (m_lines[i].kind == Line::Entry && SameName(m_lines[i].name, key))
            return &m_lines[i];
    return nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Line* e = findEntry(section, key);
    return e ? e->value : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const Line* e = findEntry(section, key);
    if (!e)
        return def;
    bool ok = false;
    int v = 0;
    const QString& s = e->value;
    // "0x1F" and "$1F" both read as 31. Text that toInt does not take whole, such as "12abc" or an
    // empty value, gives def.
    if (s.startsWith(u"0x", Qt::CaseInsensitive))
        v = s.mid(2).toInt(&ok, 16);
    else if (s.startsWith(u'$'))
        v = s.mid(1).toInt(&ok, 16);
    else
        v = s.toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // Because it goes through ReadInteger, "-1" and "0x10" are true, while "true" falls back to
    // def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    const Line* e = findEntry(section, key);
    if (!e)
        return def;
    return hu::ParseNumber(e->value).value_or(def);
}

QDate IniFile::ReadDate(const QString& section, const QString& key, const QDate& def) const
{
    const Line* e = findEntry(section, key);
    if (!e)
        return def;
    return hu::StrToDate(e->value).value_or(def);
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    QString v = value;
    // Line breaks become blanks so one value can never turn into several lines when the file is
    // written.
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    auto [begin, end] = sectionRange(section);
    if (begin < 0) {
        // A missing section is added at the end. A blank line goes before it unless the last line
        // is already blank or is a header.
        if (!m_lines.empty() && !m_lines.back().raw.trimmed().isEmpty()
            && m_lines.back().kind != Line::Section)
            m_lines.push_back(Line{});
        m_lines.push_back(Line{Line::Section, {}, section, {}, false});
        // begin == end == size, so the search below finds nothing and the key goes straight after
        // the new header.
        begin = end = int(m_lines.size());
    }
    for (int i = begin; i < end; ++i) {
        Line& l = m_lines[i];
        if (l.kind == Line::Entry && SameName(l.name, key)) {
            // An equal value leaves the line and m_modified alone, so UpdateFile can skip writing.
            if (l.value != v) {
                l.value = v;
                // The line is now written as "name=value" and loses its original spacing. The name
                // keeps the casing it had in the file.
                l.asRead = false;
                m_modified = true;
            }
            return;
        }
    }
    // New key: after the section's last non-blank line.
    int at = end;
    // Steps back over blank lines at the end of the section. For example, with "a=1", a blank line
    // and then the next header, the new key goes after "a=1" and the blank stays before the next
    // header.
    while (at > begin && m_lines[at - 1].kind == Line::Other && m_lines[at - 1].raw.trimmed().isEmpty())
        --at;
    m_lines.insert(m_lines.begin() + at, Line{Line::Entry, {}, key, v, false});
    m_modified = true;
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, hu::FloatToStr(value));
}

void IniFile::WriteDate(const QString& section, const QString& key, const QDate& value)
{
    WriteString(section, key, hu::DateToStr(value));
}

bool IniFile::SectionExists(const QString& section) const
{
    return sectionRange(section).first >= 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    return findEntry(section, key) != nullptr;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    const auto [begin, end] = sectionRange(section);
    for (int i = begin; i >= 0 && i < end; ++i)
        if (m_lines[i].kind == Line::Entry)
            keys << m_lines[i].name;
    return keys;
}

void IniFile::EraseSection(const QString& section)
{
    const auto [begin, end] = sectionRange(section);
    if (begin < 0)
        return;
    // begin - 1 is the header itself. Everything from it up to the next header is erased, comments
    // and blank lines included.
    m_lines.erase(m_lines.begin() + (begin - 1), m_lines.begin() + end);
    m_modified = true;
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    const auto [begin, end] = sectionRange(section);
    for (int i = begin; i >= 0 && i < end; ++i) {
        if (m_lines[i].kind == Line::Entry && SameName(m_lines[i].name, key)) {
            // Only the first matching key is removed; a duplicate later in the section stays.
            m_lines.erase(m_lines.begin() + i);
            m_modified = true;
            return;
        }
    }
}

QString IniFile::lineText(const Line& line)
{
    if (line.asRead)
        return line.raw;
    switch (line.kind) {
    case Line::Section:
        return u'[' + line.name + u']';
    case Line::Entry:
        return line.name + u'=' + line.value;
    case Line::Other:
        break;
    }
    // Other lines have only raw text. A blank line added by WriteString has an empty raw and so is
    // written as an empty line.
    return line.raw;
}

bool IniFile::UpdateFile(QString* error)
{
    // An unmodified file that exists is left untouched. A missing file is written even when
    // nothing changed.
    if (!m_modified && QFile::exists(m_fileName))
        return true;
    QString text;
    for (const Line& l : m_lines) {
        text += lineText(l);
        text += m_eol;
    }
    QSaveFile f(m_fileName);
    // QSaveFile writes to a temporary file and commit replaces the target. The text is always
    // written as UTF-8, whatever encoding it was read in.
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("A(z) %1 fájl nem írható: %2").arg(m_fileName, f.errorString());
        return false;
    }
    // Cleared only after a successful commit, so a failed save leaves the changes pending and can
    // be tried again.
    m_modified = false;
    return true;
}

}  // namespace gabrolix
