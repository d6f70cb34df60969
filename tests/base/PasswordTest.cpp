#include "base/CodePage.h"
#include "base/Password.h"

#include <gtest/gtest.h>

using namespace gabrolix;

namespace {
// The old stored form: every character code one higher within a byte.
QString OldForm(const QByteArray& cp1250)
{
    QByteArray b = cp1250;
    for (char& c : b)
        c = char((unsigned char)c + 1);
    return FromCp1250(b);
}
}  // namespace

TEST(Password, Pbkdf2KnownAnswer)
{
    // RFC 7914 section 11 test vector for PBKDF2-HMAC-SHA-256.
    const QByteArray dk = Pbkdf2Sha256("passwd", "salt", 1, 64);
    EXPECT_EQ(dk.toHex(), QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                     "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
}

TEST(Password, NewFormVerifiesAndIsSalted)
{
    const QString a = HashPassword(QString::fromUtf8("Titok123ő"));
    const QString b = HashPassword(QString::fromUtf8("Titok123ő"));
    EXPECT_TRUE(a.startsWith("$pbkdf2-sha256$200000$"));
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_TRUE(IsNewPasswordForm(a));
    EXPECT_TRUE(VerifyPassword(a, QString::fromUtf8("Titok123ő")));
    EXPECT_FALSE(VerifyPassword(a, "Titok123o"));
    EXPECT_FALSE(VerifyPassword(a, ""));
}

TEST(Password, OldFormStillAccepted)
{
    EXPECT_EQ(OldForm("abc"), "bcd");
    EXPECT_TRUE(VerifyPassword("bcd", "abc"));
    EXPECT_FALSE(VerifyPassword("bcd", "abd"));
    EXPECT_FALSE(VerifyPassword("bcd", "ab"));
    EXPECT_FALSE(IsNewPasswordForm("bcd"));
    // Accented letters compare on the code-page bytes.
    EXPECT_TRUE(VerifyPassword(OldForm(ToCp1250(QString::fromUtf8("Jó ő"))), QString::fromUtf8("Jó ő")));
    // Code 255 wraps to 0.
    const QString typed255 = FromCp1250(QByteArray("x\xFF", 2));
    const QString stored = FromCp1250(QByteArray("y\x00", 2));
    EXPECT_EQ(stored.size(), 2);
    EXPECT_TRUE(VerifyPassword(stored, typed255));
    EXPECT_TRUE(VerifyPassword(OldForm(""), ""));
}

TEST(Password, MalformedNewFormIsTreatedAsOldForm)
{
    // Carries the marker but does not parse: compared as an old-form value.
    const QString malformed = "$pbkdf2-sha256$abc$!!$??";
    EXPECT_FALSE(IsNewPasswordForm(malformed));
    QByteArray typed = ToCp1250(malformed);
    for (char& c : typed)
        c = char((unsigned char)c - 1);
    EXPECT_TRUE(VerifyPassword(malformed, FromCp1250(typed)));
    EXPECT_FALSE(VerifyPassword(malformed, malformed));
}

TEST(Password, Pbkdf2MoreVectors)
{
    // RFC 7914: many rounds and a long password and salt (several blocks).
    EXPECT_EQ(Pbkdf2Sha256("Password", "NaCl", 80000, 64).toHex(),
              QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"));
    // A key longer than one block is hashed first.
    EXPECT_EQ(Pbkdf2Sha256(QByteArray(100, 'k'), "s", 2, 32).size(), 32);
}
