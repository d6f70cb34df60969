#pragma once
// Stored form of user passwords.
// New form: "$pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in base64),
// PBKDF2-HMAC-SHA-256 over the UTF-8 password with a fresh 16-byte salt.
// Old form, still accepted: every character code one higher within a byte (255 -> 0).

#include <QByteArray>
#include <QString>

namespace gabrolix {

inline constexpr int kPasswordIterations = 200000;

QString HashPassword(const QString& password);
bool VerifyPassword(const QString& stored, const QString& typed);
// True when the stored value is in the new form (an old one is rewritten after login).
bool IsNewPasswordForm(const QString& stored);

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

}  // namespace gabrolix
