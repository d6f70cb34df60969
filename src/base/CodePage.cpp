/*
 * Converts between Qt strings and the single-byte Windows-1250 and CP852 encodings. It uses two
 * tables that iconv fills the first time either code page is used. Encoding looks each character
 * up in a hash from code point to byte. Decoding indexes a 256-entry array by byte.
 * DecodeUtf8OrCp1250 and UnstorableChars build on the Windows-1250 pair.
 */
#include "base/CodePage.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <array>
#include <iconv.h>
#include <mutex>

namespace gabrolix {

namespace {

// Both code pages are single-byte: iconv fills a 256-entry table once and
// conversions are plain lookups after that.
struct Table {
    // Indexed by byte value 0..255. Each entry is the code point that byte decodes to.
    std::array<char32_t, 256> toUnicode{};
    QHash<char32_t, unsigned char> fromUnicode;
};

Table BuildTable(const char* iconvName)
{
    Table t;
    iconv_t cd = iconv_open("UTF-32LE", iconvName);
    for (int b = 0; b < 256; ++b) {
        char32_t cp = char32_t(b);  // undefined bytes map to the same code
        if (cd != iconv_t(-1)) {
            char in = char(b);
            char out[8];
            char* inp = &in;
            char* outp = out;
            size_t inLeft = 1, outLeft = sizeof out;
            // A converted byte gives exactly four bytes of little-endian UTF-32. Any failure or
            // other length keeps cp at the byte's own value.
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1) && outLeft == 4) {
                cp = char32_t((unsigned char)out[0]) | char32_t((unsigned char)out[1]) << 8
                     | char32_t((unsigned char)out[2]) << 16 | char32_t((unsigned char)out[3]) << 24;
            }
            // Resets the converter's shift state so a failed byte leaves nothing behind for the
            // next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        t.toUnicode[b] = cp;
    }
    if (cd != iconv_t(-1))
        iconv_close(cd);
    // Runs from 255 down, so when two bytes yield the same code point the later insert wins and
    // the lower byte is kept.
    for (int b = 255; b >= 0; --b)
        t.fromUnicode.insert(t.toUnicode[b], (unsigned char)b);
    return t;
}

const Table& TableOf(CodePage cp)
{
    static std::once_flag once;
    static Table cp1250, cp852;
    std::call_once(once, [] {
        cp1250 = BuildTable("WINDOWS-1250");
        cp852 = BuildTable("CP852");
    });
    // Any value other than Cp1250 gets the CP852 table.
    return cp == CodePage::Cp1250 ? cp1250 : cp852;
}

}  // namespace

QByteArray EncodeCodePage(const QString& text, CodePage cp, bool* lossy)
{
    const Table& t = TableOf(cp);
    QByteArray out;
    // One output byte per character, so the input length is a close upper guess.
    out.reserve(text.size());
    bool lost = false;
    for (char32_t c : text.toUcs4()) {
        const auto it = t.fromUnicode.constFind(c);
        if (it == t.fromUnicode.constEnd()) {
            out.append('?');
            lost = true;
        } else {
            out.append(char(it.value()));
        }
    }
    if (lossy)
        *lossy = lost;
    return out;
}

QString DecodeCodePage(const QByteArray& bytes, CodePage cp)
{
    const Table& t = TableOf(cp);
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const char32_t c = t.toUnicode[(unsigned char)b];
        // Code points inside the Basic Multilingual Plane append as one QChar. Larger ones go
        // through fromUcs4 to become a surrogate pair.
        if (c < 0x10000) {
            out.append(QChar(char16_t(c)));
        } else {
            const char32_t u[] = {c};
            out.append(QString::fromUcs4(u, 1));
        }
    }
    return out;
}

QString DecodeUtf8OrCp1250(const QByteArray& bytes)
{
    // Stateless decoding checks the whole buffer at once. A single invalid sequence anywhere makes
    // the entire text decode as Windows-1250.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = FromCp1250(bytes);
    return text;
}

QString UnstorableChars(const QString& text)
{
    QString out;
    QSet<uint> seen;
    for (const uint c : text.toUcs4()) {
        // Line breaks are never reported. The seen set keeps a repeated character from being
        // listed twice.
        if (c == '\n' || c == '\r' || seen.contains(c))
            continue;
        bool lossy = false;
        const char32_t one[] = {c};
        // Each character is encoded on its own, so lossy refers to that one character only.
        ToCp1250(QString::fromUcs4(one, 1), &lossy);
        if (lossy) {
            seen.insert(c);
            out += QString::fromUcs4(one, 1);
        }
    }
    return out;
}

}  // namespace gabrolix
