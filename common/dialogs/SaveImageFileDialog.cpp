/*
 * Works out the path and format an image is saved under, with a file dialog or without one. Both
 * functions take the format from the name's extension through SaveImageFormats and fall back to
 * JPEG.
 */
#include "common/dialogs/SaveImageFileDialog.h"

#include "common/dialogs/SaveImageFormats.h"
#include "common/shell/WritableLocations.h"

#include <QFileDialog>

using namespace SaveImageFormats;

bool getSaveImageFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& fileName,
                          const QString& nameSuffix, QString& outPath, QString& outFormat)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);

    // An unknown extension is replaced in the suggestion: "photo.xyz" with the suffix "_1" is
    // offered as "photo_1.jpg".
    QString format = formatOfExtension(extension);
    if (!canWriteFormat(format)) {
        format = QStringLiteral("jpeg");
        extension = formatExtension(format);
    }

    const QString startFolder = folder.isEmpty() ? picturesPath() : folder;
    const QString suggested = startFolder + QLatin1Char('/') + base + nameSuffix + QLatin1Char('.') + extension;
    const QString filters = formatFilters(writableFormats(), format);
    // Has to be the same text as one entry of the filters, or the dialog cannot preselect it.
    QString selected = formatFilter(format);

    QString answer = QFileDialog::getSaveFileName(parent, caption, suggested, filters, &selected);
    if (answer.isEmpty())
        return false;

    // Only the typed extension counts, not the filter the user picked.
    format = formatOfFile(answer);
    // Here the extension is added, not replaced, so nothing typed is lost: "a.xyz" becomes
    // "a.xyz.jpg".
    if (!canWriteFormat(format)) {
        format = QStringLiteral("jpeg");
        answer += QLatin1Char('.') + formatExtension(format);
    }
    outPath = answer;
    outFormat = format;
    return true;
}

void composeSaveImagePath(const QString& folder, const QString& fileName, QString& outPath, QString& outFormat)
{
    QString name = fileName;
    QString format = formatOfFile(name);
    // A fileName without a dot has no format either: "scan" becomes "scan.jpg".
    if (!canWriteFormat(format)) {
        format = QStringLiteral("jpeg");
        name += QLatin1Char('.') + formatExtension(format);
    }
    outPath = folder + QLatin1Char('/') + name;
    outFormat = format;
}
