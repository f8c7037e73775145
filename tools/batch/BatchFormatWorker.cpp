/*
 * Picks the output format and its extension: the chosen format, or the file's own when the choice
 * is empty, so PNG then stays PNG.
 */
#include "tools/batch/BatchFormatWorker.h"

#include "image/ImageFormat.h"

BatchFormatWorker::BatchFormatWorker() = default;

int BatchFormatWorker::outputFormat(const QVariantMap& parameters, const QString& sourceFormat, QString& format,
                                    QString& extension)
{
    const QString chosen = parameters.value(QStringLiteral("format")).toString();
    format = chosen.isEmpty() ? sourceFormat : chosen;
    extension = IMG::formatExtension(format);
    return NoFailure;
}
