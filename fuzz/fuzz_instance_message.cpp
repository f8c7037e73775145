// Single-instance messages: what a later start (or any local process of the user) sends the
// running program, read in pieces as they arrive on the socket.
// Input: a byte that places the split (n/255 of the rest), then the bytes sent.
#include "FuzzSupport.h"

#include "app/platform/SingleInstance.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const uint8_t split = Fuzz::takeByte(data, size);
    const QByteArray bytes = Fuzz::bytes(data, size);
    // First the bytes up to the split point arrive, then the rest.
    const int first = size == 0 ? 0 : int(size_t(split) * size / 255);
    QByteArray arrived = bytes.left(first);
    QStringList files;
    for (int round = 0; round < 2; ++round) {
        QBuffer socket(&arrived);
        socket.open(QIODevice::ReadOnly);
        const SingleInstance::MessageResult result = SingleInstance::readMessage(&socket, &files);
        if (result != SingleInstance::MessageOk && !files.isEmpty())
            abort();
        if (result != SingleInstance::MessageIncomplete)
            break;
        arrived = bytes;
    }
    return 0;
}
