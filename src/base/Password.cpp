/*
 * Turns passwords into the "$pbkdf2-sha256$iterations$salt$hash" text and checks typed passwords
 * against either that form or an older byte-shifted one. HashPassword draws a random salt and
 * calls Pbkdf2Sha256. Pbkdf2Sha256 runs on a local Hmac, whose inner and outer Sha256 states have
 * each absorbed one key block already. VerifyPassword parses the stored text with ParseNewForm and
 * recomputes the hash with the stored salt and iteration count. When parsing fails, it falls back
 * to the old byte comparison.
 */
#include "base/Password.h"

#include "base/CodePage.h"

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace gabrolix {

namespace {

const QString kMarker = QStringLiteral("$pbkdf2-sha256$");

struct NewForm {
    int iterations;
    QByteArray salt;
    QByteArray hash;
};

// Gives nothing unless the text is the marker followed by exactly three '$'-separated parts. The
// iteration count must be a positive integer, both base64 parts must decode strictly, the salt
// must be non-empty and the hash exactly 32 bytes. Any such failure sends VerifyPassword to the
// old-form path.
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
    // Differing sizes return at once. Otherwise every byte pair is XORed and ORed into diff, so
    // the loop always covers the whole length, wherever the first difference lies.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= (unsigned char)(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

namespace {

// SHA-256 with the HMAC pads hashed once: each PBKDF2 round then costs two
// compressions instead of four, which keeps a login well under a second.
struct Sha256 {
    std::array<quint32, 8> h{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // finish turns this count into the bit length that closes the message.
    quint64 length = 0;  // bytes hashed so far
    unsigned char buffer[64];
    // Bytes waiting in buffer; update leaves it below 64.
    size_t used = 0;

    static quint32 Rotr(quint32 x, int n) { return (x >> n) | (x << (32 - n)); }

    // Reads one 64-byte block as sixteen big-endian words, expands them to 64 schedule words, runs
    // 64 rounds and adds the result into h.
    void compress(const unsigned char* block)
    {
        static const quint32 k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        quint32 w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = quint32(block[4 * i]) << 24 | quint32(block[4 * i + 1]) << 16 | quint32(block[4 * i + 2]) << 8
                   | quint32(block[4 * i + 3]);
        for (int i = 16; i < 64; ++i) {
            const quint32 s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const quint32 s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        quint32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            const quint32 t1 = hh + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const quint32 t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
    }

    // Any length is accepted: data fills buffer, and each full 64 bytes is compressed at once.
    void update(const unsigned char* data, size_t n)
    {
        length += n;
        while (n > 0) {
            const size_t take = std::min(n, sizeof buffer - used);
            std::memcpy(buffer + used, data, take);
            used += take;
            data += take;
            n -= take;
            if (used == sizeof buffer) {
                compress(buffer);
                used = 0;
            }
        }
    }

    std::array<unsigned char, 32> finish()
    {
        // The bit count is taken before padding, because the update calls below raise length too.
        // For a 3-byte message, 0x80 lands at byte 3, zeros fill up to byte 56, the count 24 takes
        // the last 8 bytes, and that full block is compressed.
        const quint64 bits = length * 8;
        const unsigned char one = 0x80, zero = 0;
        update(&one, 1);
        while (used != 56)
            update(&zero, 1);
        unsigned char len[8];
        for (int i = 0; i < 8; ++i)
            len[i] = (unsigned char)(bits >> (56 - 8 * i));
        update(len, 8);
        std::array<unsigned char, 32> out;
        // h is written out big-endian, four bytes per word. finish changes the state, which is why
        // mac calls it only on copies.
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j)
                out[size_t(4 * i + j)] = (unsigned char)(h[size_t(i)] >> (24 - 8 * j));
        return out;
    }
};

struct Hmac {
    Sha256 inner, outer;  // states after the padded key

    explicit Hmac(const QByteArray& key)
    {
        unsigned char k[64] = {};
        // A key longer than 64 bytes is replaced by its 32-byte digest. A shorter key is
        // zero-filled to 64 bytes, so an empty password gives an all-zero block.
        if (key.size() > 64) {
            Sha256 s;
            s.update(reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
            const auto d = s.finish();
            std::memcpy(k, d.data(), d.size());
        } else {
            std::memcpy(k, key.constData(), size_t(key.size()));
        }
        unsigned char pad[64];
        for (int i = 0; i < 64; ++i)
            pad[i] = k[i] ^ 0x36;
        // Each state has now absorbed one 64-byte block, so every mac call skips those two
        // compressions.
        inner.update(pad, 64);
        for (int i = 0; i < 64; ++i)
            pad[i] = k[i] ^ 0x5c;
        outer.update(pad, 64);
    }

    std::array<unsigned char, 32> mac(const unsigned char* data, size_t n) const
    {
        // Works on copies of the two states, so one Hmac serves every call and stays const.
        Sha256 i = inner;
        i.update(data, n);
        const auto d = i.finish();
        Sha256 o = outer;
        o.update(d.data(), d.size());
        return o.finish();
    }
};

}  // namespace

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    const Hmac hmac(password);
    QByteArray out;
    // Block numbers start at 1 and follow the salt as 4 big-endian bytes. Each block gives 32
    // bytes, so a length of 32 takes one block, and a length of 0 or less returns an empty array.
    for (quint32 block = 1; out.size() < length; ++block) {
        QByteArray msg = salt;
        msg.append(char(block >> 24)).append(char(block >> 16)).append(char(block >> 8)).append(char(block));
        auto u = hmac.mac(reinterpret_cast<const unsigned char*>(msg.constData()), size_t(msg.size()));
        auto t = u;
        // U1 = HMAC(salt || block), and each next U is the HMAC of the previous one. t is the XOR
        // of them all, so with 1 iteration t is U1 itself.
        for (int i = 1; i < iterations; ++i) {
            u = hmac.mac(u.data(), u.size());
            for (size_t j = 0; j < t.size(); ++j)
                t[j] ^= u[j];
        }
        out.append(reinterpret_cast<const char*>(t.data()), qsizetype(t.size()));
    }
    out.truncate(length);
    return out;
}

QString HashPassword(const QString& password)
{
    QByteArray salt(16, Qt::Uninitialized);
    // 16 bytes from the operating system's generator.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = Pbkdf2Sha256(password.toUtf8(), salt, kPasswordIterations, 32);
    // The iteration count is stored in the text, and VerifyPassword uses that stored count, so
    // hashes made before a change of kPasswordIterations still verify.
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
    // Each byte of the typed text, once converted, is raised by one modulo 256 and then compared
    // with the stored text's bytes.
    for (char& c : shifted)
        c = char((unsigned char)c + 1);  // 255 wraps to 0
    return shifted == ToCp1250(stored);
}

}  // namespace gabrolix
