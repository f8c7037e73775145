#include "editor/mask/MaskClipboard.h"

#include "browser/viewer/ClipboardServices.h"
#include "editor/mask/EditorMaskContext.h"
#include "editor/mask/EditorMaskItem.h"
#include "editor/mask/ProjectClipboard.h"
#include "common/widgets/CoToastHolder.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"
#include "image/DecodeLimits.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMimeData>

const char* const MimeMask = "application/x-duskmeadow-mask";

namespace {

const QString kEntry = QStringLiteral("dmxmask.json");
constexpr int kVersion = 421;
// A mask is an 8-bit bitmap of its picture's size, and the editor opens pictures up to the
// decode limit: the mask of the largest of them pastes. Clipboard data comes from other programs
// too, so a stream declaring more than such a mask's raw stream, with room for its JSON, is
// refused before anything is decoded, and a small entry cannot decode into a larger bitmap.
constexpr qint64 kMaxMaskPixels = qint64(IMG::MaxDecodePixels);
constexpr qint64 kMaxDataBytes = kMaxMaskPixels + (qint64(1) << 20);
// What the reader counts for such data: the entries it holds and each picture at 32 bits a pixel.
constexpr qint64 kMaxReadBytes = kMaxDataBytes + kMaxMaskPixels * 4;

QString tooLargeText()
{
    return QCoreApplication::translate("MaskClipboard", "mask/pastetoolarge")
        .arg(QLocale().toString(double(kMaxMaskPixels) / 1e6, 'f', 0));
}

void fillWriter(ProjectWriter& writer, const QVariantMap& mask)
{
    writer.setOption(ProjectWriter::CompactJson | ProjectWriter::RawImages, true);
    writer.addJson(kEntry, {{QStringLiteral("version"), kVersion}, {QStringLiteral("mask"), mask}});
}

void putOnClipboard(QWidget* window, const QVariantMap& mask)
{
    ProjectWriter writer;
    fillWriter(writer, mask);
    // Only the whole of it is a copy: else the clipboard keeps what it held, and the words say why.
    QString why;
    const QByteArray bytes = ProjectClipboard::wholeStream(writer, &why);
    if (bytes.isEmpty())
        CoToastHolder::postMessage(CoToastHolder::anchorPoint(window), why, true, 0);
    else
        copyMimeToClipboard(window, QString::fromLatin1(MimeMask), bytes, QString(), QImage());
}

} // namespace

QByteArray maskClipboardData(const QVariantMap& mask)
{
    ProjectWriter writer;
    fillWriter(writer, mask);
    return writer.toData();
}

bool readMaskClipboardData(const QByteArray& data, QVariantMap* mask, QString* why)
{
    if (why)
        why->clear();
    const auto refuse = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    const QString unreadable = QCoreApplication::translate("MaskClipboard", "mask/pasteunreadable");
    if (!mask || data.isEmpty())
        return refuse(unreadable);
    if (qint64(data.size()) > kMaxDataBytes)
        return refuse(tooLargeText());
    ProjectReader reader;
    // The cap holds for every picture: checked on the stated size before decoding; a picture
    // that states none is refused undecoded.
    reader.setPixelCap(kMaxMaskPixels);
    reader.setMemoryCap(kMaxReadBytes);
    reader.readFromData(data);
    QVariantMap json;
    const bool read = reader.readJson(kEntry, json);
    if (reader.pastPixelCap())
        return refuse(tooLargeText());
    if (!read)
        return refuse(unreadable);
    bool ok = false;
    const QVariant version = json.value(QStringLiteral("version"));
    if (version.toInt(&ok) != kVersion || !ok)
        return refuse(unreadable);
    const QVariant value = json.value(QStringLiteral("mask"));
    if (value.userType() != QMetaType::QVariantMap)
        return refuse(unreadable);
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
