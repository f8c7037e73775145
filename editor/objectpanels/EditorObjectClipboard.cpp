/*
 * Puts objects on the system clipboard in two forms. One turns each object into a variant and
 * streams the list under a private MIME type; the other paints the objects into a transparent
 * picture and hands that to the mask clipboard. An empty selection leaves the clipboard untouched
 * in both cases.
 */
#include "editor/objectpanels/EditorObjectClipboard.h"

#include "editor/mask/MaskClipboard.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectItem.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace EditorObjectClipboard {

QString objectListMimeType()
{
    return QStringLiteral("application/x-duskmeadowx-objectlist");
}

void copyItemsToClipboard(EditorObjectControlItem* control, const QList<EditorObjectItem*>& items)
{
    Q_UNUSED(control)
    if (items.isEmpty())
        return;
    QVariantList list;
    for (EditorObjectItem* item : items)
        list.append(EditorObjectControlItem::objectToVariant(item));
    QVariantMap map;
    map.insert(QStringLiteral("version"), 421);
    map.insert(QStringLiteral("objectList"), list);
    auto* data = new QMimeData;
    // A binary variant stream keeps pictures and every other value type of the objects.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The stream version is fixed so the bytes do not depend on the Qt that writes them; a
        // reader has to set the same one.
        out.setVersion(QDataStream::Qt_5_12);
        out << QVariant(map);
    }
    data->setData(objectListMimeType(), bytes);
    // A single picture object is also offered as a plain image, which programs that don't know the
    // private type can paste.
    if (items.size() == 1 && items.first()->type() == EditorObjectImageItem::Type) {
        const QImage image = static_cast<EditorObjectImageItem*>(items.first())->image();
        if (!image.isNull())
            data->setImageData(image);
    }
    // The clipboard takes ownership of data, so it must not be deleted or used after this.
    QApplication::clipboard()->setMimeData(data);
}

void copyItemsMask(EditorObjectControlItem* control, const QList<EditorObjectItem*>& items)
{
    if (!control || items.isEmpty())
        return;
    QRectF area = control->scene() ? control->scene()->sceneRect() : QRectF();
    if (area.isEmpty())
        area = control->imageRect();
    const QSize size = area.size().toSize();
    // Rounding can give an empty size even for a non-empty area: a width of 0.4 becomes 0.
    if (size.isEmpty())
        return;
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QStyleOptionGraphicsItem option;
        for (EditorObjectItem* item : items) {
            painter.save();
            // Maps the item to the scene, then moves the area's corner to pixel (0, 0). With
            // area.left() at 100, scene x 130 lands on pixel 30.
            painter.setTransform(item->sceneTransform() * QTransform::fromTranslate(-area.left(), -area.top()));
            option.exposedRect = item->boundingRect();
            item->paint(&painter, &option, nullptr);
            painter.restore();
        }
    }
    // The coverage's alpha becomes the mask that the mask tools paste.
    QWidget* window = control->scene() && !control->scene()->views().isEmpty() ? control->scene()->views().first()
                                                                               : nullptr;
    copyMaskToClipboard(window, mask, false);
}

} // namespace EditorObjectClipboard
