// Objects on the clipboard as "application/x-duskmeadow-object-list", and their coverage as a mask.
#include "editor/objects/EditorObjectControlItem.h"

#include "browser/viewer/ClipboardServices.h"
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "editor/mask/MaskClipboard.h"
#include "editor/mask/ProjectClipboard.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/band/EditorObjectRubberBand.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"
#include "common/widgets/CoToastHolder.h"
#include "editor/project/ProjectLimits.h"
#include "image/project/ProjectImage.h"

#include <QCoreApplication>
#include <QGraphicsItemGroup>
#include <QLocale>
#include <QMimeData>
#include <QPainter>

#include <memory>

namespace {

const int ObjectListVersion = 421;
const char* const ObjectListMime = "application/x-duskmeadow-object-list";

// How far a range lying wholly outside [low, high] must move to touch it; 0 otherwise.
qreal inwardShift(qreal first, qreal last, qreal low, qreal high)
{
    if (last < low)
        return low - first;
    if (first > high)
        return high - last;
    return 0;
}

// What copied objects cost a paste, as the project reader counts a payload: the pictures'
// pixels, and the bytes of the stored entries with each picture decoded.
struct PasteCost {
    qint64 pixels = 0;
    qint64 bytes = 0;
};

// A picture of the payload as the writer stores it raw (its header and 8 or 32 bits a pixel) and
// as the reader counts it decoded (32 bits a pixel), with the bytes of embedded data.
void addCost(const QVariant& value, PasteCost& cost)
{
    const int type = value.userType();
    if (type == QMetaType::QImage) {
        const QImage image = value.value<QImage>();
        const qint64 pixels = qint64(image.width()) * image.height();
        const int stored = image.format() == QImage::Format_Alpha8 ? 1 : 4;
        cost.pixels += pixels;
        cost.bytes += IMG::EntryHeadBytes + pixels * stored + pixels * 4;
    } else if (type == QMetaType::QByteArray) {
        cost.bytes += value.toByteArray().size();
    } else if (type == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            addCost(it.value(), cost);
    } else if (type == QMetaType::QVariantList) {
        for (const QVariant& v : value.toList())
            addCost(v, cost);
    }
}

QString millionPixels(qint64 pixels)
{
    return QLocale().toString(double(pixels) / 1e6, 'f', 0);
}

QString bytesText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// The reader's caps on a payload, in the words that end each refusal.
QString pasteCapsText()
{
    return QCoreApplication::translate("EditorObjectControlItem", "clipboard/pastecaps")
        .arg(millionPixels(ProjectLimits::MaxProjectPixels), bytesText(ProjectLimits::MaxProjectMemory));
}

// Room for the JSON beside the pictures of a payload in one stream form.
constexpr qint64 StreamRoom = qint64(16) << 20;

// The payload's stream form: a fresh writer each time, so the embedded entries count from 0.
QByteArray payloadStream(const QVariantList& list, QString* why)
{
    ProjectWriter writer;
    writer.setOption(ProjectWriter::CompactJson | ProjectWriter::RawImages, true);
    writer.addJson(QStringLiteral("dmxobject.json"),
                   {{QStringLiteral("version"), ObjectListVersion}, {QStringLiteral("objectList"), list}});
    return ProjectClipboard::wholeStream(writer, why);
}

bool putPayload(QWidget* view, const QByteArray& bytes, const QImage& image, QString* why)
{
    if (copyMimeToClipboard(view, QLatin1String(ObjectListMime), bytes, QString(), image))
        return true;
    *why = QCoreApplication::translate("ClipboardServices", "clipboard/copyfailed");
    return false;
}

bool copyAsOneStream(QWidget* view, const QVariantList& list, const QImage& image, QString* why)
{
    const QByteArray bytes = payloadStream(list, why);
    return !bytes.isEmpty() && putPayload(view, bytes, image, why);
}

// Objects past one buffer: one stream form of each in a clipboard file, the clipboard holding
// its reference.
bool copyThroughAFile(QWidget* view, const QVariantList& list, const QImage& image, QString* why)
{
    ProjectClipboard::FileWriter file;
    if (!file.open(why))
        return false;
    for (const QVariant& object : list) {
        const QByteArray bytes = payloadStream({object}, why);
        if (bytes.isEmpty() || !file.append(bytes, why))
            return false;
    }
    const QByteArray reference = file.finish(why);
    if (reference.isEmpty() || !putPayload(view, reference, image, why))
        return false;
    file.commit();
    return true;
}

} // namespace

bool EditorObjectControlItem::copyObjects(const QList<EditorObjectItem*>& items) const
{
    if (items.isEmpty())
        return false;
    QVariantList list;
    for (EditorObjectItem* item : items)
        list.append(objectToVariant(item));
    // What the paste's reader would refuse is not written: the clipboard keeps what it held.
    PasteCost cost;
    addCost(list, cost);
    if (cost.pixels > ProjectLimits::MaxProjectPixels || cost.bytes > ProjectLimits::MaxProjectMemory) {
        const QString why = QCoreApplication::translate("EditorObjectControlItem", "clipboard/objectstoolarge")
                                .arg(millionPixels(cost.pixels), bytesText(cost.bytes))
            + QLatin1Char(' ') + pasteCapsText();
        CoToastHolder::postMessage(CoToastHolder::anchorPoint(m_view), why, true, 0);
        return false;
    }
    // Other programs take a lone image object as a picture.
    QImage image;
    if (items.size() == 1 && items.first()->type() == EditorObjectImageItem::Type)
        image = static_cast<EditorObjectImageItem*>(items.first())->sourceImage();
    QString why;
    const bool copied = cost.bytes - 4 * cost.pixels + StreamRoom <= ProjectClipboard::MaxStreamBytes
                            ? copyAsOneStream(m_view, list, image, &why)
                            : copyThroughAFile(m_view, list, image, &why);
    if (!copied)
        CoToastHolder::postMessage(CoToastHolder::anchorPoint(m_view), why, true, 0);
    return copied;
}

void EditorObjectControlItem::copyObjectsAsMask(const QList<EditorObjectItem*>& items) const
{
    if (items.isEmpty())
        return;
    const QRect r = m_imageRect.toRect();
    if (r.isEmpty())
        return;
    // Clones in a scene of their own: the canvas, its selection and its zoom stay out of the mask.
    std::unique_ptr<GraphicsScene> scene(new GraphicsScene);
    scene->setBackgroundBrush(Qt::NoBrush);
    scene->setSceneRect(viewSceneRect());
    auto* group = new QGraphicsItemGroup;
    group->setPos(0, 0);
    scene->addItem(group);
    for (EditorObjectItem* item : items) {
        EditorObjectItem* copy = item->clone();
        if (!copy)
            continue;
        copy->setParentItem(group);
        copy->waitUntilRendered();
        copy->show();
    }
    QImage image(r.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(-r.topLeft());
        scene->render(&painter, QRectF(r), QRectF(r), Qt::IgnoreAspectRatio);
    }
    scene.reset();
    copyMaskToClipboard(m_view, image, false);
}

QList<EditorObjectItem*> EditorObjectControlItem::pasteObjects(const QMimeData* mime, bool topmostOnly,
                                                               int* failedCount, QString* refusal)
{
    QList<EditorObjectItem*> result;
    if (failedCount)
        *failedCount = 0;
    if (refusal)
        refusal->clear();
    if (!mime)
        return result;
    const QByteArray bytes = mime->data(QLatin1String(ObjectListMime));
    if (bytes.isEmpty())
        return result;
    // The objects of each stream form, in order: one for a payload that fits a buffer, one for
    // each object of a larger one.
    QVariantList list;
    {
        ProjectClipboard::Reader streams;
        QString gone;
        if (!streams.open(bytes, &gone)) {
            if (refusal)
                *refusal = gone;
            return result;
        }
        QByteArray stream;
        while (streams.next(stream)) {
            ProjectReader reader;
            reader.readFromData(stream);
            stream.clear();
            QVariantMap document;
            const bool read = reader.readJson(QStringLiteral("dmxobject.json"), document);
            // Refused whole, or a picture left out, for the reader's caps: nothing is pasted.
            if (reader.pastPixelCap()) {
                if (refusal)
                    *refusal = QCoreApplication::translate("EditorObjectControlItem", "clipboard/pastetoolarge")
                        + QLatin1Char(' ') + pasteCapsText();
                return result;
            }
            if (!read || document.value(QStringLiteral("version")).toInt() != ObjectListVersion)
                return result;
            list += document.value(QStringLiteral("objectList")).toList();
        }
        if (streams.failed()) {
            if (refusal)
                *refusal = gone.isEmpty() ? QCoreApplication::translate("ProjectClipboard", "clipboard/copygone") : gone;
            return result;
        }
    }
    const int n = list.size();
    int failures = 0;
    const QRectF canvas = imageRect();
    for (int i = 0; i < n; ++i) {
        const int k = topmostOnly ? n - 1 - i : i;
        int type = 0;
        EditorObjectItem* item = createObject(list.at(k), &type);
        if (item && !item->hasContent()) {
            // Made, but with nothing to show (a picture that did not load): a failure too.
            delete item;
            item = nullptr;
        }
        if (!item) {
            // A known kind this layer cannot hold counts; an unknown kind is passed over.
            if (type != 0)
                ++failures;
            continue;
        }
        item->setAnchor(0);
        const QRectF r = item->rect().translated(item->pos());
        const qreal dx = inwardShift(r.left(), r.right(), canvas.left(), canvas.right());
        const qreal dy = inwardShift(r.top(), r.bottom(), canvas.top(), canvas.bottom());
        if (dx != 0 || dy != 0)
            item->setPos(item->pos() + QPointF(dx, dy));
        result.append(item);
        if (topmostOnly)
            break;
    }
    if (failedCount)
        *failedCount = failures;
    // The pictures come whole or not at all: past what a project holds of them, none is pasted.
    const QString full = objectPicturesRefusal(objectPictures(result));
    if (!full.isEmpty()) {
        qDeleteAll(result);
        if (refusal)
            *refusal = full;
        return {};
    }
    if (!result.isEmpty()) {
        m_band->commitIfChanged();
        for (EditorObjectItem* item : result)
            attachObject(item);
        m_band->setSelection(result);
        emit stateChanged();
        emitCountAndLayer();
    }
    return result;
}
