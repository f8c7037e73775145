/*
 * Runs one numbered metadata operation on a file and reports the outcome. process() checks the
 * format, the operation number and the optional backup before run() touches the file, then
 * translates the code that run() returns. Inside run(), write errors pass through the failed and
 * saved helpers, which record the reason and put the file times back.
 */
#include "tools/batch/BatchExifWorker.h"

#include "browser/viewer/MetadataWriteFormats.h"
#include "common/fs/FileOperations.h"
#include "image/Exif.h"
#include "image/encode/FileBackup.h"

#include <QDateTime>

BatchExifWorker::BatchExifWorker() = default;

bool BatchExifWorker::supportsFormat(int operation, const QString& extension)
{
    return metadataWriteSupported(operation, extension);
}

void BatchExifWorker::process(QString src, QVariantMap parameters)
{
    const int operation = parameters.value(QStringLiteral("operation")).toInt();
    const int dot = src.lastIndexOf(QLatin1Char('.'));
    // Takes the text after the last dot with its case kept: "a.b.JPG" gives "JPG", and a path
    // without a dot gives an empty extension.
    const QString extension = dot < 0 ? QString() : src.mid(dot + 1);
    if (!supportsFormat(operation, extension))
        return reportInPlace(src, Failed, UnsupportedFormat, extension);
    if (operation < 1 || operation > 5)
        return reportInPlace(src, Failed, InvalidParameters);
    // The backup has to exist before run() writes, so a failed backup stops the file from being
    // changed.
    if (m_backup && !IMG::backupFile(src))
        return reportInPlace(src, Failed, BackupFailed);
    const int result = run(operation, src, parameters);
    if (result < 0)
        return reportInPlace(src, Skipped, NoFailure);
    if (result > 0)
        return reportInPlace(src, Failed, result);
    reportInPlace(src, Done, NoFailure);
}

// 0 done, -1 skipped, else the failure kind.
int BatchExifWorker::run(int operation, const QString& src, const QVariantMap& parameters)
{
    qint64 creation = 0, modification = 0;
    // Read before any write, because saving changes the modification time that saved() restores.
    const bool haveTimes = FS::fileTime(src, &creation, &modification);
    // Why a write into the file failed (a full disk, a failed sync), for its log line.
    QString why;
    // Captures why by reference, so it must be called after the write that fills in the text.
    auto failed = [&] {
        setFailureReason(why);
        return int(OperationFailed);
    };
    auto saved = [&](bool ok) {
        if (!ok)
            return failed();
        if (haveTimes)
            FS::setFileTime(src, creation, modification);
        return 0;
    };
    if (operation == 1)
        return IMG::Exif::removeMetadata(src, true, &why) ? 0 : failed();
    IMG::Exif exif(src);
    switch (operation) {
    case 2: {
        // One of the four position entries is enough to go on; with none the file is skipped and
        // not rewritten.
        bool any = false;
        for (const char* name : {"gpslatitude", "gpslatituderef", "gpslongitude", "gpslongituderef"})
            any = any || exif.hasEntry(IMG::Exif::tagId(QLatin1String(name)));
        if (!any)
            return -1;
        return IMG::Exif::removeGps(src, true, &why) ? 0 : failed();
    }
    case 3: {
        const QVariantMap data = parameters.value(QStringLiteral("data")).toMap();
        if (data.isEmpty())
            return 0;
        for (auto it = data.cbegin(); it != data.cend(); ++it) {
            const int id = IMG::Exif::tagId(it.key());
            // Names without a known tag have a negative id and are passed over; the other entries
            // are still written.
            if (id >= 0)
                exif.setValue(id, it.value());
        }
        return saved(exif.save(src, &why));
    }
    case 4: {
        const QDateTime when = parameters.value(QStringLiteral("_data")).toDateTime();
        if (!when.isValid())
            return OperationFailed;
        // Exif dates use colons in the date part too, such as 2024:03:09 14:05:00.
        const QString text = when.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
        exif.setValue(IMG::Exif::tagId(QStringLiteral("datetimeoriginal")), text);
        exif.setValue(IMG::Exif::tagId(QStringLiteral("datetimedigitized")), text);
        if (parameters.value(QStringLiteral("includeDateTime")).toBool())
            exif.setValue(IMG::Exif::tagId(QStringLiteral("datetimemodified")), text);
        return saved(exif.save(src, &why));
    }
    case 5: {
        const int rating = parameters.value(QStringLiteral("data")).toInt();
        // An unchanged rating counts as skipped, which spares the file a rewrite.
        if (exif.rating() == rating)
            return -1;
        exif.setRating(rating);
        return saved(exif.save(src, &why));
    }
    default:
        return InvalidParameters;
    }
}
