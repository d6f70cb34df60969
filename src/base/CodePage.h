#pragma once
// The code pages of the outside world: Windows-1250 (CSV exports, old texts)
// and CP852 (the DOS program's files).

#include <QByteArray>
#include <QString>

namespace gabrolix {

enum class CodePage { Cp1250, Cp852 };

// A character the code page has no place for becomes "?"; *lossy tells it happened.
QByteArray EncodeCodePage(const QString& text, CodePage cp, bool* lossy = nullptr);
// Bytes the code page leaves undefined come back as the character of the same code.
QString DecodeCodePage(const QByteArray& bytes, CodePage cp);

// UTF-8 when the bytes are valid UTF-8, else Windows-1250 (files of older versions).
QString DecodeUtf8OrCp1250(const QByteArray& bytes);

// The characters of the text that Windows-1250 cannot hold (each once), empty when none.
QString UnstorableChars(const QString& text);

inline QByteArray ToCp1250(const QString& s, bool* lossy = nullptr) { return EncodeCodePage(s, CodePage::Cp1250, lossy); }
inline QString FromCp1250(const QByteArray& b) { return DecodeCodePage(b, CodePage::Cp1250); }
inline QByteArray ToCp852(const QString& s, bool* lossy = nullptr) { return EncodeCodePage(s, CodePage::Cp852, lossy); }
inline QString FromCp852(const QByteArray& b) { return DecodeCodePage(b, CodePage::Cp852); }

}  // namespace gabrolix
