/*
 * Turns one source file into one written result and answers each request with an HTML log line and
 * a packed code. process() resolves the settings, target folder, format and existing-file policy
 * before decoding, then lets processImage() change the picture, writes it and reports. A subclass
 * that needs a filter calls runFilterStep(), which blocks the worker thread until
 * filterProcessorFinished() hands over the result under the shared mutex or cancel() wakes it. The
 * cancel flag stays set until start() clears it, so start() has to run before filter steps can
 * work again.
 */
#include "tools/batch/BatchWorker.h"

#include "common/fs/FileOperations.h"
#include "editor/filter/FilterProcessor.h"
#include "image/Exif.h"
#include "image/Image.h"
#include "image/ImageFormat.h"
#include "image/encode/ImageEncoder.h"
#include "image/save/SaveConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

BatchWorker::BatchWorker(QObject* parent) : QObject(parent) {}

BatchWorker::~BatchWorker() = default;

// Done gives an empty text, which makes the report methods leave out the bracketed part of the log
// line. The kind matters only for a failure, whose text is wrapped in a red font tag that
// withReason() and the report methods rely on.
QString BatchWorker::outcomeText(int outcome, int kind, const QVariant& detail)
{
    switch (outcome) {
    case Done:
        return QString();
    case Skipped:
        return tr("status/skipped");
    case Overwritten:
        return tr("filecopy/overwritten");
    default:
        break;
    }
    QString text;
    switch (kind) {
    case InvalidParameters: text = tr("error/invalidparameters"); break;
    case NoSource: text = tr("error/nosource"); break;
    case DestinationExists: text = tr("error/destinationexists"); break;
    case InvalidDestinationPath: text = tr("error/invaliddestinationpath"); break;
    case MakeFolder: text = tr("error/mkdir"); break;
    case BackupFailed: text = tr("error/backup"); break;
    case ReadFailed: text = tr("error/read"); break;
    case OperationFailed: text = tr("status/failed"); break;
    case WriteFailed: text = tr("error/write"); break;
    case UnsupportedFormat:
        text = tr("error/unsupportedformat") + QStringLiteral(" (") + detail.toString().toHtmlEscaped()
            + QStringLiteral(")");
        break;
    default:
        break;
    }
    return QStringLiteral("<font color=\"red\">") + text + QStringLiteral("</font>");
}

// The text may start with a font tag but must come without its closing tag, since the reason is
// appended at the very end.
QString BatchWorker::withReason(const QString& text, const QString& reason)
{
    if (reason.isEmpty())
        return text;
    QString out = text;
    // "could not be read: why", not "could not be read.: why".
    if (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    // A reason that already begins with the text ("could not be written: the disk is full") is
    // said once.
    const int tag = out.startsWith(QLatin1Char('<')) ? out.indexOf(QLatin1Char('>')) + 1 : 0;
    // Compare only the visible words: with a leading <font color="red"> the tag is 18 characters,
    // so mid(18) starts at the message itself. The full stop is already gone, otherwise a reason
    // that goes on with a colon would not match.
    const QString words = out.mid(tag);
    if (!words.isEmpty() && reason.startsWith(words))
        return out.left(tag) + reason;
    return out + QStringLiteral(": ") + reason;
}

QString BatchWorker::pairText(const QString& first, const QString& second)
{
    // File names come from outside: escaped, so a name cannot add markup to the log.
    if (second.isEmpty())
        return QFileInfo(first).fileName().toHtmlEscaped();
    const QFileInfo a(first), b(second);
    // Two files in one folder show as "a.jpg -> b.jpg"; once the folders differ, both sides get
    // their full native path so the reader can tell where the result went.
    const bool sameFolder = a.absolutePath() == b.absolutePath();
    const QString left = sameFolder ? a.fileName() : QDir::toNativeSeparators(a.absoluteFilePath());
    const QString right = sameFolder ? b.fileName() : QDir::toNativeSeparators(b.absoluteFilePath());
    // The arg() call binds to the arrow literal alone, so a percent sign in a file name is not
    // taken for a placeholder.
    return left.toHtmlEscaped() + QStringLiteral("<font color=\"%1\"> -> ").arg(QStringLiteral("#999999"))
        + right.toHtmlEscaped() + QStringLiteral("</font>");
}

void BatchWorker::cancel()
{
    {
        // A worker waiting for a step that never comes back still ends its file.
        QMutexLocker lock(&m_mutex);
        m_canceled = true;
        m_condition.wakeAll();
    }
    // Called after the lock is released, because filterProcessorFinished() takes the same
    // non-recursive mutex and would deadlock if the processor answered from within this call.
    if (m_filterProcessor)
        m_filterProcessor->cancel();
}

bool BatchWorker::filterStepInFlight()
{
    QMutexLocker lock(&m_mutex);
    // Stays true after a cancel has already released the waiting worker, until the processor
    // delivers its answer. The filter worker must be kept alive for that long.
    return m_inFlight;
}

QImage BatchWorker::runFilterStep(FilterWorker* worker, const QImage& image, const ActionProperty& step)
{
    QMutexLocker lock(&m_mutex);
    if (m_canceled || !m_filterProcessor || !worker)
        return QImage();
    // Drop whatever a late answer to an earlier, cancelled step may have left, so it cannot pass
    // for the result of this one.
    m_result = QImage();
    m_haveResult = false;
    m_inFlight = true;
    m_filterProcessor->process(worker, image, step, 1, 0, 0);
    // The mutex has been held since before the step was submitted, and wait() releases it
    // atomically, so an answer from the other thread cannot slip in unnoticed. The loop also
    // covers spurious wakeups.
    while (!m_haveResult && !m_canceled)
        m_condition.wait(&m_mutex);
    const QImage result = m_haveResult ? m_result : QImage();
    m_result = QImage();
    m_haveResult = false;
    return result;
}

namespace {
// Gives null for a missing key or a value that cannot become a pointer. The callers cast the
// result without a type check, so each key must hold exactly the type its accessor names. The
// objects are not copied and must outlive the request.
void* pointerOf(const QVariantMap& parameters, const char* key)
{
    const QVariant v = parameters.value(QLatin1String(key));
    if (!v.isValid())
        return nullptr;
    if (v.userType() == QMetaType::VoidStar)
        return v.value<void*>();
    QVariant c = v;
    return c.convert(QMetaType::VoidStar) ? c.value<void*>() : nullptr;
}
} // namespace

SaveLocationConfig* BatchWorker::locationConfig(const QVariantMap& parameters)
{
    return static_cast<SaveLocationConfig*>(pointerOf(parameters, "locationConfig"));
}

SaveNameConfig* BatchWorker::nameConfig(const QVariantMap& parameters)
{
    return static_cast<SaveNameConfig*>(pointerOf(parameters, "nameConfig"));
}

int BatchWorker::applySaveOptions(IMG::Image& image, const SaveOptionConfig& option, const QString& format, QSize dpi)
{
    if (!option.keepExif)
        image.setExif(IMG::Exif());
    // Without a fixed density the caller's value is set again; process() reads it before
    // processImage(), so a step that replaces the picture does not lose the source's density.
    if (option.dpiEnabled)
        image.setDpi(option.dpi, option.dpi);
    else
        image.setDpi(dpi);
    return format == QLatin1String("jpeg") ? option.jpegQuality
        : format == QLatin1String("webp")  ? option.webpQuality
                                           : -1;
}

SaveOptionConfig* BatchWorker::optionConfig(const QVariantMap& parameters)
{
    return static_cast<SaveOptionConfig*>(pointerOf(parameters, "optionConfig"));
}

bool BatchWorker::writeResult(const IMG::Image& image, const QString& destination, const QString& format,
                              int quality, bool keepFileTime, qint64 creation, qint64 modification, QString* error)
{
    if (!IMG::writeImageFile(image, destination, format, quality, error))
        return false;
    // Times are set last, since writing the file would otherwise stamp it with the current time.
    // The return value depends on the write alone.
    if (keepFileTime)
        FS::setFileTime(destination, creation, modification);
    return true;
}

void BatchWorker::start()
{
    QMutexLocker lock(&m_mutex);
    m_canceled = false;
}

void BatchWorker::finish() {}

int BatchWorker::prepareFolder(const SaveLocationConfig& location, const QString& src, QString* folder)
{
    *folder = location.folder(QFileInfo(src).absolutePath());
    if (folder->isEmpty())
        return InvalidDestinationPath;
    const QFileInfo info(*folder);
    // exists() follows links and is false for a dangling one, so the link test keeps mkdir away
    // from it. Any symbolic link, even one to a real folder, ends as InvalidDestinationPath below.
    if (!info.exists() && !info.isSymLink()) {
        // One level only: a location whose parent is gone is not rebuilt.
        if (!QDir().mkdir(*folder))
            return MakeFolder;
    } else if (info.isSymLink() || !info.isDir()) {
        return InvalidDestinationPath;
    }
    return NoFailure;
}

QString BatchWorker::Destination::path(const SaveNameConfig& name, const QString& extension) const
{
    const QString fileName = name.fileName(sourceName, extension, creation, takenTime);
    // An invalid name yields an empty path instead of a bare folder with a slash, so callers need
    // only test isEmpty().
    return fileName.isEmpty() ? QString() : folder + QLatin1Char('/') + fileName;
}

int BatchWorker::prepareDestination(const SaveLocationConfig& location, const QString& src, const QDateTime& taken,
                                    Destination* destination)
{
    destination->takenTime = taken.isValid() ? taken.toSecsSinceEpoch() : 0;
    // Read before anything is written: when the result replaces the source itself, its original
    // times would be gone afterwards.
    if (!FS::fileTime(src, &destination->creation, &destination->modification))
        return ReadFailed;
    destination->sourceName = QFileInfo(src).fileName();
    return prepareFolder(location, src, &destination->folder);
}

bool BatchWorker::makeWritable(const QString& src, const Destination& target, const SaveNameConfig& name,
                               bool projectToJpeg, QString& format, QString& extension, QString& dst)
{
    bool raw = false;
    if (IMG::canWriteFormat(format, &raw))
        return true;
    if (!raw && !(projectToJpeg && format == QLatin1String("dmxprj"))) {
        const int dot = src.lastIndexOf(QLatin1Char('.'));
        // The reply is sent here, so a caller that gets false must return without reporting again.
        // For "photo.xyz" the detail is "XYZ".
        reportProcessed(src, dst, Failed, UnsupportedFormat, dot < 0 ? QString() : src.mid(dot + 1).toUpper());
        return false;
    }
    format = QStringLiteral("jpeg");
    extension = IMG::formatExtension(format);
    // The extension is part of the name, so the path is rebuilt; the caller's same-file and
    // existing-file checks must come after this.
    dst = target.path(name, extension);
    return true;
}

void BatchWorker::process(QString src, QVariantMap parameters)
{
    m_failureReason.clear();
    SaveLocationConfig* location = locationConfig(parameters);
    SaveNameConfig* name = nameConfig(parameters);
    SaveOptionConfig* option = optionConfig(parameters);
    const QString answer = parameters.value(QStringLiteral("overwriteMode")).toString();
    if (!location || !name || !option)
        return reportProcessed(src, QString(), Failed, InvalidParameters);
    if (!QFileInfo::exists(src))
        return reportProcessed(src, QString(), Failed, NoSource);

    Destination target;
    // NoFailure is 0, so any non-zero kind enters the branch and goes straight into the reply. The
    // same pattern serves processImage() below.
    if (const int kind = prepareDestination(*location, src, IMG::Exif(src).dateTaken(), &target))
        return reportProcessed(src, QString(), Failed, kind);

    const QString sourceFormat = IMG::formatOfFile(src);
    QString format, extension;
    const int formatKind = outputFormat(parameters, sourceFormat, format, extension);
    QString dst = target.path(*name, extension);
    if (formatKind)
        return reportProcessed(src, dst, Failed, formatKind);
    if (dst.isEmpty())
        return reportProcessed(src, dst, Failed, InvalidDestinationPath);
    if (!makeWritable(src, target, *name, false, format, extension, dst))
        return;

    if (QFileInfo(src) == QFileInfo(dst) && skipsSameFile()) {
        // Skipped and written files move the serial on, while failures leave it, so a failed file
        // does not use up a number.
        name->nextSerial();
        return reportProcessed(src, dst, Skipped, NoFailure);
    }
    // Checked before decoding, so a file that will be skipped or refused costs no load. Any answer
    // other than "skip" or "overwrite", including none, fails with DestinationExists.
    if (QFileInfo::exists(dst)) {
        if (answer == QLatin1String("skip")) {
            name->nextSerial();
            return reportProcessed(src, dst, Skipped, NoFailure);
        }
        if (answer != QLatin1String("overwrite"))
            return reportProcessed(src, dst, Failed, DestinationExists);
    }

    IMG::Image image(src);
    if (image.isNull())
        return reportProcessed(src, dst, Failed, ReadFailed);
    // A damaged file decodes with filler rows: written out it would pass for a good result (and
    // could replace a good earlier one), so it fails with the decoder's reason.
    if (image.loadStatus() == IMG::Image::LoadPartial) {
        setFailureReason(image.errorText());
        return reportProcessed(src, dst, Failed, ReadFailed);
    }
    const QSize dpi = image.dpi();
    if (const int kind = processImage(image, parameters))
        return reportProcessed(src, dst, Failed, kind);

    const int quality = applySaveOptions(image, *option, format, dpi);

    // Checked again because the destination may have appeared while the picture was decoded and
    // processed. It must precede the write, as the value also decides between Overwritten and
    // Done.
    const bool existed = QFileInfo::exists(dst);
    if (existed && answer == QLatin1String("skip")) {
        name->nextSerial();
        return reportProcessed(src, dst, Skipped, NoFailure);
    }
    if (existed && answer != QLatin1String("overwrite"))
        return reportProcessed(src, dst, Failed, DestinationExists);
    // Both roads go through a temporary file: a failed write never leaves a partial picture.
    QString why;
    if (!writeResult(image, dst, format, quality, option->keepFileTime, target.creation, target.modification, &why)) {
        setFailureReason(why);
        return reportProcessed(src, dst, Failed, WriteFailed);
    }
    name->nextSerial();
    reportProcessed(src, dst, existed ? Overwritten : Done, NoFailure);
}

void BatchWorker::restore(QString src, QString dst)
{
    // The base class cannot undo anything, in line with canRestore(), but still replies so the
    // request does not stay unanswered.
    reportRestored(src, dst, false);
}

void BatchWorker::filterProcessorFinished(QImage image, bool canceled)
{
    QMutexLocker lock(&m_mutex);
    // An answer nobody submitted a step for is ignored. One that arrives after a cancel still gets
    // through and clears the flag.
    if (!m_inFlight)
        return;
    m_inFlight = false;
    // A deep copy gives the worker thread pixels of its own, independent of the buffer the filter
    // side holds.
    m_result = canceled ? QImage() : image.copy();
    m_haveResult = true;
    m_condition.wakeAll();
}

int BatchWorker::outputFormat(const QVariantMap&, const QString& sourceFormat, QString& format, QString& extension)
{
    format = sourceFormat;
    extension.clear();
    return NoFailure;
}

int BatchWorker::processImage(IMG::Image&, const QVariantMap&)
{
    return NoFailure;
}

void BatchWorker::reportProcessed(const QString& src, const QString& dst, int outcome, int kind,
                                  const QVariant& detail)
{
    QString message = pairText(src, dst);
    QString text = outcomeText(outcome, kind, detail);
    if (outcome == Failed && !m_failureReason.isEmpty()) {
        // The closing tag is 7 characters; cutting there puts the reason inside the red font, and
        // the tag is added back after it.
        const int at = qMax(0, text.size() - int(qstrlen("</font>")));
        text = withReason(text.left(at), m_failureReason.toHtmlEscaped()) + text.mid(at);
    }
    // A written file still names what it went without.
    if (outcome != Failed && !m_failureReason.isEmpty())
        text = text.isEmpty() ? m_failureReason.toHtmlEscaped() : text + QStringLiteral("; ") + m_failureReason.toHtmlEscaped();
    m_failureReason.clear();
    if (!text.isEmpty())
        message += QStringLiteral(" [%1]").arg(text);
    // The kind is zeroed unless the file failed: ReadFailed gives 7, Overwritten gives 3 << 16 =
    // 196608.
    emit processed(src, dst, message, code(outcome, outcome == Failed ? kind : 0));
}

void BatchWorker::reportInPlace(const QString& src, int outcome, int kind, const QVariant& detail)
{
    QString message = QFileInfo(src).fileName().toHtmlEscaped();
    QString text = outcomeText(outcome, kind, detail);
    if (outcome == Failed && !m_failureReason.isEmpty()) {
        const int at = qMax(0, text.size() - int(qstrlen("</font>")));
        text = withReason(text.left(at), m_failureReason.toHtmlEscaped()) + text.mid(at);
    }
    m_failureReason.clear();
    if (!text.isEmpty())
        message += QStringLiteral(" [%1]").arg(text);
    // The source stands for both paths, as the file was changed where it lies.
    emit processed(src, src, message, code(outcome, outcome == Failed ? kind : 0));
}

void BatchWorker::reportRestored(const QString& src, const QString& dst, bool success)
{
    // The names are swapped so the arrow runs from the result back to the source; the signal keeps
    // the usual order.
    QString message = pairText(dst, src);
    if (!success)
        message += QStringLiteral(" [%1]").arg(QStringLiteral("<font color=\"red\">") + tr("status/failed")
                                               + QStringLiteral("</font>"));
    emit restored(src, dst, message, success);
}
