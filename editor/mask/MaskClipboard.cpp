#include "editor/mask/MaskClipboard.h"

#include "browser/viewer/ClipboardServices.h"
#include "editor/mask/EditorMaskContext.h"
#include "editor/mask/EditorMaskItem.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"

#include <QMimeData>

const char* const MimeMask = "application/x-duskmeadow-mask";

namespace {

const QString kEntry = QStringLiteral("dmxmask.json");
constexpr int kVersion = 421;
// Clipboard data comes from other programs: a mask container is never larger than this, so a
// stream declaring more is refused before anything is decoded.
constexpr qsizetype kMaxDataBytes = qsizetype(256) * 1024 * 1024;
// A mask bitmap larger than this is no photo's mask; a small entry must not decode into one.
constexpr qint64 kMaxMaskPixels = qint64(150) * 1000 * 1000;

void putOnClipboard(QWidget* window, const QVariantMap& mask)
{
    copyMimeToClipboard(window, QString::fromLatin1(MimeMask), maskClipboardData(mask), QString(), QImage());
}

} // namespace

QByteArray maskClipboardData(const QVariantMap& mask)
{
    ProjectWriter writer;
    writer.setOption(ProjectWriter::CompactJson | ProjectWriter::RawImages, true);
    writer.addJson(kEntry, {{QStringLiteral("version"), kVersion}, {QStringLiteral("mask"), mask}});
    return writer.toData();
}

bool readMaskClipboardData(const QByteArray& data, QVariantMap* mask)
{
    if (!mask || data.isEmpty() || data.size() > kMaxDataBytes)
        return false;
    ProjectReader reader;
    // The cap holds for every picture: checked on the stated size before decoding; a picture
    // that states none is refused undecoded.
    reader.setPixelCap(kMaxMaskPixels);
    reader.readFromData(data);
    QVariantMap json;
    if (!reader.readJson(kEntry, json) || reader.pastPixelCap())
        return false;
    bool ok = false;
    const QVariant version = json.value(QStringLiteral("version"));
    if (version.toInt(&ok) != kVersion || !ok)
        return false;
    const QVariant value = json.value(QStringLiteral("mask"));
    if (value.userType() != QMetaType::QVariantMap)
        return false;
    *mask = value.toMap();
    return true;
}

void copyMaskToClipboard(QWidget* window, const QImage& image, bool invert)
{
    if (image.isNull())
        return;
    QImage alpha = image.format() == QImage::Format_Alpha8 ? image.copy()
                                                           : image.convertToFormat(QImage::Format_Alpha8);
    if (alpha.isNull())
        return;
    if (invert) {
        for (int y = 0; y < alpha.height(); ++y) {
            uchar* row = alpha.scanLine(y);
            for (int x = 0; x < alpha.width(); ++x)
                row[x] = uchar(255 - row[x]);
        }
    }
    putOnClipboard(window, EditorMaskContext::bitmapMaskMap(alpha.size(), alpha));
}

void copyItemMaskToClipboard(QWidget* window, EditorMaskItem* item)
{
    if (!item || !item->context()->hasMask())
        return;
    putOnClipboard(window, item->context()->toMap());
}

bool canPasteMask()
{
    return clipboardHasFormat(QString::fromLatin1(MimeMask));
}
