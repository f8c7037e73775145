/*
 * Fills a writer with the entries of a project or a macro. A project adds its history pictures
 * first, since their names feed both the image list and the choice of preview, and the preview in
 * turn is the source of the thumbnail. Metadata travels in a tiny JPEG of its own. Both kinds end
 * with dmxinfo.json, a short summary naming the format and the image size.
 */
#include "editor/project/ProjectEntries.h"

#include "image/Exif.h"
#include "image/Image.h"
#include "image/encode/ImageEncoder.h"
#include "editor/project/ProjectWriter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cmath>

namespace ProjectEntries {

// The result is cut, not rounded: 72 dpi is 7200 / 2.54 = 2834.6 and gives 2834.
int dotsPerMeter(int dpi)
{
    return int(dpi * 100 / 2.54);
}

// Scaling both sides by the square root of the pixel ratio keeps the shape, and cutting the
// fractions keeps the product within the cap. A 4000 x 3000 picture has f = 0.1478 and becomes 591
// x 443, which is 261813 pixels.
QSize thumbnailSize(const QSize& size)
{
    // Widened before multiplying, as width times height can pass the int range.
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels < MaxThumbnailPixels + 1)
        return size;
    const double f = std::sqrt(double(MaxThumbnailPixels) / double(pixels));
    return QSize(int(size.width() * f), int(size.height() * f));
}

namespace {

QByteArray plainJson(const QVariantMap& map)
{
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented);
}

} // namespace

// content.edited is dereferenced without a check, so it must point to an image that lives through
// the call.
void writeProject(ProjectWriter* writer, const ProjectContent& content, const QList<QImage>& historyImages)
{
    const IMG::Image& edited = *content.edited;
    const QSize dpi = edited.dpi();
    QVariantMap project;
    project.insert(QStringLiteral("version"), 1);

    // The resolution is given to each picture as the writer encodes it: set on these shared
    // pictures here, it would copy every one of them at once.
    const QSize dpm(dotsPerMeter(dpi.width()), dotsPerMeter(dpi.height()));
    QStringList imageList;
    for (int i = 0; i < historyImages.size(); ++i) {
        const QString name = QStringLiteral("%1.png").arg(i);
        writer->addImage(name, historyImages.at(i), dpm);
        imageList << name;
    }
    project.insert(QStringLiteral("imageList"), imageList);

    QImage preview;
    QString previewName;
    // Without objects or a composed picture, the last history picture serves as the preview and is
    // not stored a second time. With no history either, previewName stays empty.
    if (!content.objects.isEmpty() && !content.composed.isNull()) {
        preview = content.composed;
        writer->addImage(QStringLiteral("image.png"), preview, dpm);
        previewName = QStringLiteral("image.png");
    } else if (!historyImages.isEmpty()) {
        preview = historyImages.last();
        previewName = imageList.last();
    }

    const QSize thumbSize = thumbnailSize(preview.size());
    // thumbSize already has the right proportions, so the aspect ratio is ignored to get exactly
    // that size.
    IMG::Image thumbnail(thumbSize == preview.size()
                             ? preview
                             : preview.scaled(thumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    thumbnail.setDpi(dpi.width(), dpi.height());
    QByteArray thumbBytes;
    IMG::encodeImage(thumbnail, thumbBytes, QStringLiteral("png"), -1);
    writer->addData(QStringLiteral("thumbnail.png"), thumbBytes);

    // The metadata rides on a one-pixel JPEG that states no pixel dimensions of its own.
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(0);
    IMG::Image carrier(pixel);
    carrier.setExif(edited.exif());
    carrier.setDpi(dpi.width(), dpi.height());
    // The copy is taken after setDpi and before the carrier is emptied: the JPEG is encoded
    // without this metadata, and the trimmed copy is then saved into its bytes.
    IMG::Exif kept = carrier.exif();
    carrier.setExif(IMG::Exif());
    QByteArray metaBytes;
    IMG::encodeImage(carrier, metaBytes, QStringLiteral("jpeg"), -1);
    kept.removeEntry(23);
    kept.removeEntry(24);
    if (!kept.isEmpty())
        kept.save(metaBytes);
    writer->addData(QStringLiteral("meta.jpg"), metaBytes);

    project.insert(QStringLiteral("decoration"), content.decoration);
    project.insert(QStringLiteral("object"), content.objects);
    writer->addJson(QStringLiteral("dmxproject.json"), project);

    // The edited image's size, not that of the thumbnail.
    const QSize size = edited.image().size();
    const QVariantMap info{{QStringLiteral("version"), 1},
                           {QStringLiteral("format"), QStringLiteral("dmxproject")},
                           {QStringLiteral("width"), size.width()},
                           {QStringLiteral("height"), size.height()},
                           {QStringLiteral("thumbnail"), QStringLiteral("thumbnail.png")},
                           {QStringLiteral("image"), previewName},
                           {QStringLiteral("meta"), QStringLiteral("meta.jpg")}};
    writer->addData(QStringLiteral("dmxinfo.json"), plainJson(info));
}

void writeMacro(ProjectWriter* writer, const ProjectContent& content, const QList<ActionProperty>& actions,
                const QVariantMap& parameters)
{
    QVariantMap macro;
    macro.insert(QStringLiteral("version"), 1);
    QVariantList filters;
    for (const ActionProperty& action : actions) {
        filters.append(QVariantMap{{QStringLiteral("macroId"), action.macroId()},
                                   {QStringLiteral("id"), action.id()},
                                   {QStringLiteral("action"), action.name()},
                                   {QStringLiteral("actionName"), action.text()},
                                   {QStringLiteral("parameters"), action.parameters()},
                                   {QStringLiteral("time"), qlonglong(action.processingTime())}});
    }
    macro.insert(QStringLiteral("filter"), filters);
    // A missing parameter reads as false, so decoration and objects go in only when asked for.
    if (parameters.value(QStringLiteral("decoration")).toBool())
        macro.insert(QStringLiteral("decoration"), content.decoration);
    if (parameters.value(QStringLiteral("object")).toBool())
        macro.insert(QStringLiteral("object"), content.objects);
    const QSize size = content.edited->image().size();
    // This is a QSize variant, which addJson has to handle; plainJson relies on Qt's own
    // conversion, so the info map below gives width and height as integers.
    macro.insert(QStringLiteral("size"), size);
    writer->addJson(QStringLiteral("dmxmacro.json"), macro);

    const QVariantMap info{{QStringLiteral("version"), 1},
                           {QStringLiteral("format"), QStringLiteral("dmxmacro")},
                           {QStringLiteral("width"), size.width()},
                           {QStringLiteral("height"), size.height()}};
    writer->addData(QStringLiteral("dmxinfo.json"), plainJson(info));
}

} // namespace ProjectEntries
