#pragma once

#include <QByteArray>
#include <QString>

// Cipher and digest of the resource bundle "resource.rsc", shared by the program and the packer.
//
// File layout (integers big-endian):
//   0-3    'R' 'S' 'C' 0x00
//   4-7    format version (1)
//   8-15   body length
//   16-19  key-derivation rounds
//   20-51  salt
//   52-83  HMAC-SHA256 over bytes 0-51 and the enciphered body
//   84-511 zero
//   512-   body: a Qt binary resource image, enciphered
//
// Keys: PBKDF2-HMAC-SHA256 of the pass phrase with the salt (the header's rounds; the packer
// writes 1) gives 64 bytes, the first half keys ChaCha20 (RFC 8439, zero nonce, block counter
// from 0), the second half the HMAC.
namespace BundleCipher {

constexpr int HeaderSize = 512;
constexpr quint32 FormatVersion = 1;

// The built-in pass phrase; the program reads "System/ResourcePassPhrase" with this default.
QString defaultPassPhrase();

// PBKDF2 with HMAC-SHA256 (RFC 8018).
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, quint32 rounds,
                        int length);

// ChaCha20 (RFC 8439): XORs size bytes of in with the keystream into out.
// key: 32 bytes, nonce: 12 bytes.
void chacha20(const QByteArray& key, const QByteArray& nonce, quint32 counter, const char* in,
              char* out, qint64 size);

// Builds a whole bundle file from a resource image. Returns an empty array on failure.
QByteArray encipher(const QByteArray& body, const QString& passPhrase, QString* error = nullptr);

// Checks the header, length and digest of a bundle file and deciphers its body.
// On any mismatch returns false with a reason and leaves body empty.
bool decipher(const QByteArray& file, const QString& passPhrase, QByteArray* body,
              QString* error = nullptr);

} // namespace BundleCipher
