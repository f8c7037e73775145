// The list of temporaries in the data folder: read at every start, swept and rewritten under
// its lock. The input is the list as stored; every entry is taken inside this process's own
// folder, so the sweep removes only what the input made there.
#include "FuzzSupport.h"

#include "common/fs/WriterTemporaries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const QString list = WriterTemporaries::listPath();
    if (list.isEmpty())
        return 0;
    QDir().mkpath(QFileInfo(list).absolutePath());
    const QString root = Fuzz::folder() + QStringLiteral("/t");
    QDir(root).removeRecursively();
    QDir().mkpath(root);

    // The stored bytes as they are, only read.
    if (!Fuzz::writeFileAt(list, Fuzz::bytes(data, size)))
        return 0;
    const QStringList stored = WriterTemporaries::entries();
    for (const QString& path : stored) {
        qint64 pid = 0;
        (void)WriterTemporaries::isTemporaryName(QFileInfo(path).fileName(), &pid);
        (void)WriterTemporaries::isPartName(QFileInfo(path).fileName(), &pid);
    }

    // The same lines below this process's folder, with a file for every other entry, then swept.
    QByteArray rooted;
    int line = 0;
    for (const QByteArray& entry : Fuzz::bytes(data, size).split('\n')) {
        if (entry.isEmpty())
            continue;
        const QString decoded = QFile::decodeName(QByteArray::fromPercentEncoding(entry));
        rooted += QFile::encodeName(root + QLatin1Char('/') + decoded).toPercentEncoding("/") + '\n';
        const QString file = QDir::cleanPath(root + QLatin1Char('/') + decoded);
        if ((line++ & 1) == 0 && file.startsWith(root + QLatin1Char('/')) && !decoded.contains(QLatin1Char('\0'))) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile touched(file);
            if (touched.open(QIODevice::WriteOnly))
                touched.close();
        }
    }
    if (!Fuzz::writeFileAt(list, rooted))
        return 0;
    (void)WriterTemporaries::sweep();
    (void)WriterTemporaries::removeDeadIn(root);
    const QString made = WriterTemporaries::create(root, QStringLiteral(".dmxcopy-"));
    if (!made.isEmpty())
        WriterTemporaries::forget({made});
    QFile::remove(list);
    return 0;
}
