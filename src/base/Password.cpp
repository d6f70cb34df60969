#include "base/Password.h"

#include "base/CodePage.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <optional>

namespace gabrolix {

namespace {

const QString kMarker = QStringLiteral("$pbkdf2-sha256$");

struct NewForm {
    int iterations;
    QByteArray salt;
    QByteArray hash;
};

std::optional<NewForm> ParseNewForm(const QString& stored)
{
    if (!stored.startsWith(kMarker))
        return std::nullopt;
    const QStringList parts = stored.mid(kMarker.size()).split(u'$');
    if (parts.size() != 3)
        return std::nullopt;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    if (!ok || iterations < 1)
        return std::nullopt;
    const auto salt = QByteArray::fromBase64Encoding(parts[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != 32)
        return std::nullopt;
    return NewForm{iterations, salt.decoded, hash.decoded};
}

bool ConstantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= (unsigned char)(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray out;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    for (quint32 block = 1; out.size() < length; ++block) {
        QByteArray msg = salt;
        msg.append(char(block >> 24)).append(char(block >> 16)).append(char(block >> 8)).append(char(block));
        mac.reset();
        mac.addData(msg);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        out += t;
    }
    out.truncate(length);
    return out;
}

QString HashPassword(const QString& password)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = Pbkdf2Sha256(password.toUtf8(), salt, kPasswordIterations, 32);
    return kMarker + QString::number(kPasswordIterations) + u'$' + QString::fromLatin1(salt.toBase64())
           + u'$' + QString::fromLatin1(hash.toBase64());
}

bool IsNewPasswordForm(const QString& stored)
{
    return ParseNewForm(stored).has_value();
}

bool VerifyPassword(const QString& stored, const QString& typed)
{
    if (const auto form = ParseNewForm(stored))
        return ConstantTimeEqual(Pbkdf2Sha256(typed.toUtf8(), form->salt, form->iterations, 32), form->hash);
    // Old form: compared on the Windows code-page bytes the old program stored.
    QByteArray shifted = ToCp1250(typed);
    for (char& c : shifted)
        c = char((unsigned char)c + 1);  // 255 wraps to 0
    return shifted == ToCp1250(stored);
}

}  // namespace gabrolix
