// The photo's decoration as a project or macro stores it (border, shape or frame, with its
// shadow, stroke and background): the typed JSON map applied to the photo, which lays out its
// outline, frame and shadow, paints, shows a border on the border page, and gives its state
// back to be applied again.
#include "FuzzSupport.h"

#include "editor/decor/EditorBorderPropWidget.h"
#include "editor/json/JsonConverter.h"
#include "editor/scene/EditorImageItem.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

namespace {

void paintItem(EditorImageItem& item)
{
    QImage canvas(48, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    const QRectF bounds = item.boundingRect();
    QStyleOptionGraphicsItem option;
    option.exposedRect = bounds;
    if (bounds.isValid() && bounds.width() < 1e6 && bounds.height() < 1e6)
        painter.setTransform(QTransform::fromScale(48 / std::max(1.0, bounds.width()), 40 / std::max(1.0, bounds.height()))
                                 .translate(-bounds.left(), -bounds.top()));
    item.paint(&painter, &option, nullptr);
}

// The border page is made once for the editor's photo and shown decoration after decoration:
// making one cost more than the rest of a run. Page and photo are kept together, the photo
// given each run's decoration, for kKeptWidgetRuns runs (one when replaying).
struct BorderPage {
    EditorImageItem item;
    EditorBorderPropWidget page{&item, nullptr};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QVariantMap decoration =
        JsonConverter::fromJsonString(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)), nullptr);
    static const QImage photo = [] {
        QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(200, 90, 40));
        return image;
    }();
    EditorImageItem item;
    item.setImage(photo);
    item.setState(QVariantMap{{QStringLiteral("decoration"), decoration}}, true);
    paintItem(item);
    // A border is shown by the border page, which sets its controls from the item.
    if (item.decorationMode() == EditorImageItem::ModeBorder) {
        static Fuzz::KeptWidget<BorderPage> kept;
        BorderPage* border = kept.get([] { return new BorderPage; });
        border->item.setImage(photo);
        border->item.setState(QVariantMap{{QStringLiteral("decoration"), decoration}}, true);
        border->page.refreshFromItem();
        (void)border->page.typeState(border->page.currentType());
        if (kept.lastRun())
            kept.drop();
    }
    // What it gives back, applied to a fresh photo, as undo and a saved project do.
    const QString saved = JsonConverter::toJsonString(item.state().toMap(), QJsonDocument::Compact, nullptr);
    EditorImageItem again;
    again.setImage(photo);
    again.setState(JsonConverter::fromJsonString(saved, nullptr), true);
    paintItem(again);
    return 0;
}
