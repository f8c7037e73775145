// The resource bundle beside the program: header, length and digest checks before anything is
// deciphered or registered.
#include "FuzzSupport.h"

#include "common/shell/BundleCipher.h"
#include "common/shell/Resources.h"

#include <QResource>
#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    // Key derivation is as slow as its stored round count asks (the reader caps it); the
    // target keeps to few rounds so the checks around it get the runs.
    if (size >= 20 && qFromBigEndian<quint32>(data + 16) > 64)
        return 0;
    const QByteArray bytes = Fuzz::bytes(data, size);
    QByteArray body;
    QString error;
    const bool ok = BundleCipher::decipher(bytes, BundleCipher::defaultPassPhrase(), &body, &error);
    if (!ok && (error.isEmpty() || !body.isEmpty()))
        abort();
    // The program registers its bundle once a process, and each refusal adds a line to the log
    // that the process keeps: run after run, refusals would grow it without end. The checks that
    // refuse are those of decipher above; registration follows for the bundles they let through.
    if (!ok)
        return 0;
    const QString path = Fuzz::writeFile(QStringLiteral("resource.rsc"), bytes);
    if (registerResourceBundle(path)) {
        // Only a bundle made with the pass phrase gets here; it is the program's own.
        QResource::unregisterResource(reinterpret_cast<const uchar*>(body.constData()));
    }
    return 0;
}
