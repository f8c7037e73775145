// Collage templates: a ".cgt" file (or, with the top switch bit, a project's template map given as
// JSON with "rect" as [x, y, w, h]) read, laid out with every look switch, turned, mirrored and
// drawn as a thumbnail. Input: one byte of switches, then the template text. A whole collage
// project instead (a container, zip or stream form, after the switch byte) is opened on an
// offscreen Collage page as the page opens it: its "dmxcol.json" map through the property frame.
#include "FuzzSupport.h"
#include "ProjectInput.h"

#include "tools/collage/CollageControlFrame.h"
#include "tools/collage/CollageGraphicsItem.h"
#include "tools/collage/CollagePropFrame.h"
#include "tools/collage/CollageTemplate.h"
#include "tools/collage/CollageTemplateFile.h"
#include "tools/collage/CollageWidget.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cmath>

namespace {

void openProject(const QByteArray& bytes)
{
    ProjectReader reader;
    Fuzz::readProject(reader, bytes, QStringLiteral("p.dmxcol"));
    if (!Fuzz::picturesFit(reader))
        return;
    QVariantMap project;
    if (!reader.readJson(QStringLiteral("dmxcol.json"), project))
        return;
    static Fuzz::KeptWidget<CollageWidget> page;
    CollageWidget* w = page.get([] {
        auto* p = new CollageWidget;
        p->resize(800, 600);
        return p;
    });
    const QSize before = w->item()->canvasSize();
    QVariant objects;
    const bool opened = w->controlFrame()->propFrame()->loadProject(project, objects);
    // Whatever the file says, the canvas keeps a size the property frame could give.
    const QSize size = w->item()->canvasSize();
    if (size.width() <= 0 || size.height() <= 0 || size.width() > CollageGraphicsItem::MaxCanvasSide
        || size.height() > CollageGraphicsItem::MaxCanvasSide)
        abort();
    if (!opened && size != before)
        abort();
    if (opened) {
        CollageTemplate* t = w->item()->collageTemplate();
        if (!t || t->regions().isEmpty())
            abort();
        QImage thumbnail(40, 30, QImage::Format_ARGB32_Premultiplied);
        thumbnail.fill(0);
        QPainter p(&thumbnail);
        t->paintThumbnail(&p, thumbnail.rect(), Qt::black);
    }
    if (page.lastRun())
        page.drop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > Fuzz::MaxProjectInput + 1)
        return 0;
    const uint8_t switches = Fuzz::takeByte(data, size);
    const QByteArray input = Fuzz::bytes(data, size);
    if (input.startsWith("PK\x03\x04") || Fuzz::isProjectStream(input)) {
        openProject(input);
        return 0;
    }
    // Template texts stay small: only containers need the larger inputs.
    if (input.size() > 64 * 1024)
        return 0;
    CollageTemplate t;
    if (switches & 0x80) {
        QVariantMap map = QJsonDocument::fromJson(Fuzz::bytes(data, size)).object().toVariantMap();
        const QVariantList r = map.value(QStringLiteral("rect")).toList();
        if (r.size() == 4)
            map.insert(QStringLiteral("rect"), QRectF(r[0].toDouble(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble()));
        if (!readCollageTemplateMap(&t, map))
            return 0;
        // A project keeps each region's photo with its placing (zoom, angle, source rectangle).
        for (CollageTemplateRegion* r : t.regions()) {
            QVariantMap placing = r->regionData.toMap();
            if (!placing.isEmpty()) {
                placing.insert(QStringLiteral("image"), QImage(7, 5, QImage::Format_ARGB32));
                r->regionData = placing;
            }
        }
        t.applyRegionData();
    } else {
        const QString path = Fuzz::writeFile(QStringLiteral("t.cgt"), Fuzz::bytes(data, size));
        if (!readCollageTemplate(&t, path))
            return 0;
    }
    if (t.regions().isEmpty())
        abort();
    // The page's settings arrive together when a template is chosen.
    CollageLook look;
    look.size = QSize(160, 120);
    look.margin = switches & 0x10 ? 3 : 0;
    look.marginUnit = QStringLiteral("px");
    look.spacing = switches & 0x01 ? 25 : 0;
    look.spacingUnit = QStringLiteral("%");
    look.round = switches & 0x02 ? -100 : 100;
    look.breakSpacing = switches & 0x04;
    look.noisyPath = switches & 0x08;
    t.setLook(look);
    if (!std::isfinite(t.scaleX()) || !std::isfinite(t.scaleY()))
        abort();
    if (!t.regions().first()->holder.hasPhoto())
        t.setRegionImage(0, QImage(8, 6, QImage::Format_ARGB32));
    (void)t.hitRegion(QPointF(0, 0));
    for (CollageTemplateRegion* r : t.regions())
        (void)r->controlPosition(10, 10);
    t.rotate90(switches & 0x20 ? 1 : -1);
    t.mirror(switches & 0x40);
    QImage canvas(160, 120, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(0);
    QPainter p(&canvas);
    p.translate(80, 60);
    t.paint(&p, false);
    p.resetTransform();
    t.paintThumbnail(&p, QRect(0, 0, 40, 30), Qt::black);
    return 0;
}
