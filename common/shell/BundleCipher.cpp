#include "common/shell/BundleCipher.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

#include <cstring>

#ifndef DMX_RESOURCE_PASS_PHRASE
#define DMX_RESOURCE_PASS_PHRASE "Duskmeadow light over quiet water, 4.2.1 resources!"
#endif

namespace BundleCipher {
namespace {

constexpr int VersionOffset = 4;
constexpr int LengthOffset = 8;
constexpr int RoundsOffset = 16;
constexpr int SaltOffset = 20;
constexpr int SaltSize = 32;
constexpr int MacOffset = SaltOffset + SaltSize;
constexpr int MacSize = 32;
// The pass phrase ships inside the program, so stretching it guards nothing and only costs
// start-up time; one round keeps the format. Bundles written with more rounds still read.
constexpr quint32 Rounds = 1;
// Bounds a header may claim, so a forged file cannot make start-up spin.
constexpr quint32 MaxRounds = 1000000;

struct Keys {
    QByteArray cipher;
    QByteArray mac;
};

Keys deriveKeys(const QString& passPhrase, const QByteArray& salt, quint32 rounds)
{
    const QByteArray material = pbkdf2Sha256(passPhrase.toUtf8(), salt, rounds, 64);
    return {material.left(32), material.mid(32, 32)};
}

QByteArray headerMac(const QByteArray& key, const char* header, const char* body, qint64 size)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    mac.addData(header, MacOffset);
    mac.addData(body, int(size));
    return mac.result();
}

inline quint32 rotl(quint32 v, int n)
{
    return (v << n) | (v >> (32 - n));
}

inline void quarterRound(quint32& a, quint32& b, quint32& c, quint32& d)
{
    a += b; d ^= a; d = rotl(d, 16);
    c += d; b ^= c; b = rotl(b, 12);
    a += b; d ^= a; d = rotl(d, 8);
    c += d; b ^= c; b = rotl(b, 7);
}

} // namespace

void chacha20(const QByteArray& key, const QByteArray& nonce, quint32 counter, const char* in,
              char* out, qint64 size)
{
    quint32 state[16] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
    for (int i = 0; i < 8; ++i)
        state[4 + i] = qFromLittleEndian<quint32>(key.constData() + 4 * i);
    state[12] = counter;
    for (int i = 0; i < 3; ++i)
        state[13 + i] = qFromLittleEndian<quint32>(nonce.constData() + 4 * i);

    uchar stream[64];
    for (qint64 pos = 0; pos < size; pos += 64) {
        quint32 x[16];
        std::memcpy(x, state, sizeof x);
        for (int round = 0; round < 10; ++round) {
            quarterRound(x[0], x[4], x[8], x[12]);
            quarterRound(x[1], x[5], x[9], x[13]);
            quarterRound(x[2], x[6], x[10], x[14]);
            quarterRound(x[3], x[7], x[11], x[15]);
            quarterRound(x[0], x[5], x[10], x[15]);
            quarterRound(x[1], x[6], x[11], x[12]);
            quarterRound(x[2], x[7], x[8], x[13]);
            quarterRound(x[3], x[4], x[9], x[14]);
        }
        for (int i = 0; i < 16; ++i)
            qToLittleEndian<quint32>(x[i] + state[i], stream + 4 * i);
        const qint64 n = qMin<qint64>(64, size - pos);
        for (qint64 i = 0; i < n; ++i)
            out[pos + i] = char(in[pos + i] ^ char(stream[i]));
        ++state[12];
    }
}

namespace {

void applyKeystream(const QByteArray& key, const char* in, char* out, qint64 size)
{
    // Each file has its own salt and so its own key: a fixed nonce is sound here.
    chacha20(key, QByteArray(12, '\0'), 0, in, out, size);
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, quint32 rounds,
                        int length)
{
    QByteArray result;
    if (rounds == 0 || length <= 0)
        return result;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    for (quint32 block = 1; result.size() < length; ++block) {
        char index[4];
        qToBigEndian(block, index);
        mac.reset();
        mac.addData(salt);
        mac.addData(index, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (quint32 i = 1; i < rounds; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int k = 0; k < t.size(); ++k)
                t[k] = char(t.at(k) ^ u.at(k));
        }
        result += t;
    }
    result.truncate(length);
    return result;
}

QString defaultPassPhrase()
{
    return QStringLiteral(DMX_RESOURCE_PASS_PHRASE);
}

QByteArray encipher(const QByteArray& body, const QString& passPhrase, QString* error)
{
    if (body.isEmpty()) {
        fail(error, QStringLiteral("empty resource image"));
        return QByteArray();
    }
    QByteArray file(HeaderSize + body.size(), '\0');
    char* header = file.data();
    header[0] = 'R';
    header[1] = 'S';
    header[2] = 'C';
    header[3] = '\0';
    qToBigEndian(FormatVersion, header + VersionOffset);
    qToBigEndian(quint64(body.size()), header + LengthOffset);
    qToBigEndian(Rounds, header + RoundsOffset);
    QByteArray salt(SaltSize, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), SaltSize / 4);
    std::memcpy(header + SaltOffset, salt.constData(), SaltSize);

    const Keys keys = deriveKeys(passPhrase, salt, Rounds);
    applyKeystream(keys.cipher, body.constData(), file.data() + HeaderSize, body.size());
    const QByteArray mac = headerMac(keys.mac, file.constData(), file.constData() + HeaderSize,
                                     body.size());
    std::memcpy(file.data() + MacOffset, mac.constData(), MacSize);
    return file;
}

bool decipher(const QByteArray& file, const QString& passPhrase, QByteArray* body, QString* error)
{
    if (body)
        body->clear();
    if (file.size() <= HeaderSize)
        return fail(error, QStringLiteral("file too short"));
    const char* header = file.constData();
    if (header[0] != 'R' || header[1] != 'S' || header[2] != 'C' || header[3] != '\0')
        return fail(error, QStringLiteral("not a resource bundle"));
    const quint32 version = qFromBigEndian<quint32>(header + VersionOffset);
    if (version != FormatVersion)
        return fail(error, QStringLiteral("unknown bundle version %1").arg(version));
    const quint64 length = qFromBigEndian<quint64>(header + LengthOffset);
    const qint64 actual = file.size() - HeaderSize;
    if (length != quint64(actual))
        return fail(error, QStringLiteral("body length %1, header says %2").arg(actual).arg(length));
    const quint32 rounds = qFromBigEndian<quint32>(header + RoundsOffset);
    if (rounds == 0 || rounds > MaxRounds)
        return fail(error, QStringLiteral("bad key-derivation rounds %1").arg(rounds));

    const QByteArray salt(header + SaltOffset, SaltSize);
    const Keys keys = deriveKeys(passPhrase, salt, rounds);
    const QByteArray expected = headerMac(keys.mac, header, header + HeaderSize, actual);
    if (!constantTimeEqual(expected, QByteArray(header + MacOffset, MacSize)))
        return fail(error, QStringLiteral("digest mismatch (altered file or wrong pass phrase)"));

    if (body) {
        body->resize(int(actual));
        applyKeystream(keys.cipher, header + HeaderSize, body->data(), actual);
    }
    return true;
}

} // namespace BundleCipher
