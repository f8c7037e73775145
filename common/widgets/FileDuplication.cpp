/*
 * Copies a file to the first free numbered name in its own folder, then puts the source's
 * modification time on the copy if the source's times could be read.
 */
#include "common/widgets/FileDuplication.h"

#include "common/fs/FileOperations.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString duplicateFile(const QString& sourcePath)
{
    qint64 creation = 0;
    qint64 modification = 0;
    const bool haveTimes = FS::fileTime(sourcePath, &creation, &modification);

    const QFileInfo info(sourcePath);
    const QString folder = info.absolutePath();
    // Split at the first dot, so the number lands before a compound extension: "a.tar.gz" becomes
    // "a (1).tar.gz".
    const QString baseName = info.baseName();
    const QString suffix = info.completeSuffix();

    static const QRegularExpression numbered(QStringLiteral("^(.*)\\s\\(([0-9]+)\\)$"));
    QString stem = baseName;
    qint64 first = 1;
    const QRegularExpressionMatch match = numbered.match(baseName);
    if (match.hasMatch()) {
        bool ok = false;
        const qint64 number = match.captured(2).toLongLong(&ok);
        // A number that does not fit or reaches 2^52 stays part of the stem and counting starts at
        // 1, so first + 100 cannot overflow.
        if (ok && number < (qint64(1) << 52)) {
            stem = match.captured(1);
            first = number + 1;
        }
    }

    for (qint64 n = first; n < first + 100; ++n) {
        QString name = QStringLiteral("%1 (%2)").arg(stem).arg(n);
        if (!suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
        const QString candidate = folder + QLatin1Char('/') + name;
        // exists() follows links and is false for a dangling one, so the link itself is tested
        // too.
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
            continue;
        // QFile::copy refuses an existing destination, so a file that appeared meanwhile is kept.
        if (!QFile::copy(sourcePath, candidate))
            return QString();
        if (haveTimes)
            FS::setFileTime(candidate, 0, modification);
        return candidate;
    }
    return QString();
}
