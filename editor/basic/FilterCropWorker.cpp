/*
 * Crops an image to a rectangle, to an ellipse with a painted surround, or from four corners
 * pulled straight into a rectangle. The constructor collects the ratios and makes preset levels
 * whose values are indexes into m_ratios. setImageSize fills in the entries that depend on the
 * photo or screen, so it has to run before presetProperty turns the current level into a centred
 * "rect". process chooses the kind of crop from "mode"; a rectangle or quadrilateral it refuses
 * gives the image back uncropped.
 */
#include "editor/basic/FilterCropWorker.h"

#include "common/pickers/CoBrush.h"
#include "common/shell/Resources.h"
#include "editor/kernels/FilterPerspectiveEngine.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "imageworker/ImageSamplers.h"
#include "image/DecodeLimits.h"
#include "common/fs/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

QString text(const char* key)
{
    return QCoreApplication::translate("FilterCropWorker", key);
}

QString sizedText(const char* key, const QSize& size)
{
    return QStringLiteral("%1 (%2 x %3)").arg(text(key)).arg(size.width()).arg(size.height());
}

// A ratio number times 1000, truncated; what an int cannot hold counts as not a ratio.
int thousandths(double v)
{
    // The comparison is also false for infinity and NaN, so these give 0 and never reach the cast
    // to int, which would be undefined for them.
    const double t = std::trunc(v * 1000.0);
    return std::fabs(t) < 2.0e9 ? int(t) : 0;
}

// Rectangles and outputs from a macro or a stored action are outside data: anything larger
// than a decoder would make is refused rather than allocated.
bool tooLarge(qint64 width, qint64 height)
{
    // Zero and negative sides return false, so callers test for those themselves. Unsigned 64 bits
    // hold the product even for two sides of 2^32 - 1, the widest distance between int
    // coordinates.
    return width > 0 && height > 0 && quint64(width) * quint64(height) > IMG::MaxDecodePixels;
}

bool acceptedRect(const QRect& rect)
{
    return rect.isValid() && !tooLarge(qint64(rect.width()), qint64(rect.height()));
}

} // namespace

FilterCropWorker::FilterCropWorker(bool quickList)
    : m_quickList(quickList)
{
    if (!quickList) {
        // The second size, kind, is a fixed marker, while the third, ratio, may be replaced later.
        // Entries with a negative ratio yield no rectangle in presetProperty.
        m_ratios.append({text("crop/cropfree"), QSize(-3, -3), QSize(-3, -3)});
        m_ratios.append({text("custom") + QStringLiteral("..."), QSize(-2, -2), QSize(-2, -2)});
        m_ratios.append({text("crop/croporiginal"), QSize(0, 0), QSize(0, 0)});
        m_ratios.append({text("crop/cropdisplay"), QSize(-1, -1), QSize(-1, -1)});
    }
    m_ratios.append(readRatioFile(toResourceUrl(quickList ? QStringLiteral(":/res/data/cropratioquick.ini")
                                                          : QStringLiteral(":/res/data/cropratio.ini"))));
    auto* preset = new FilterWorkerPreset;
    for (int i = 0; i < m_ratios.size(); ++i) {
        const QSize kind = m_ratios.at(i).kind;
        if (quickList && !(kind.width() > 0 && kind.height() > 0))
            continue;
        // The level stores the index, not its own position, because the quick list can skip
        // entries. If entry 1 were skipped, levels 0 and 1 would hold the values 0 and 2.
        preset->addLevel(i, m_ratios.at(i).text, QString());
    }
    preset->setDefaultLevel(0);
    setPreset(preset);
}

FilterCropWorker::~FilterCropWorker() = default;

// Reads lines of the form "width,height=label". "3,2=Photo" gives the ratio 3000 x 2000 labelled
// "Photo", and "3,2=" gets the label "3 x 2". Blank lines, lines starting with # or ;, and lines
// without exactly two comma-separated parts before the equals sign are skipped.
QList<FilterCropWorker::CropRatio> FilterCropWorker::readRatioFile(const QString& path)
{
    QList<CropRatio> entries;
    const QByteArray bytes = RegularFile::read(path, MaxRatioFileBytes, false);
    if (bytes.isNull())
        return entries;
    QTextStream stream(bytes);
    stream.setCodec("UTF-8");
    QString line;
    while (stream.readLineInto(&line)) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QStringList parts = key.split(QLatin1Char(','));
        if (key.isEmpty() || parts.size() != 2)
            continue;
        const double w = parts.at(0).trimmed().toDouble();
        const double h = parts.at(1).trimmed().toDouble();
        const QString value = line.mid(eq + 1).trimmed();
        const QString shown = value.isEmpty()
                                  ? QStringLiteral("%1 x %2").arg(w, 0, 'g', -1).arg(h, 0, 'g', -1)
                                  : value;
        const QSize ratio(thousandths(w), thousandths(h));
        entries.append({shown, ratio, ratio});
    }
    return entries;
}

void FilterCropWorker::setImageSize(const QSize& size)
{
    // Without a primary screen this stays an invalid size, and the display entry then produces no
    // rectangle.
    QSize screen;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screen = primary->geometry().size();
    // The test is on kind because ratio is overwritten here; that lets the method run again for
    // the next image.
    for (CropRatio& entry : m_ratios) {
        if (entry.kind == QSize(0, 0)) {
            entry.ratio = size;
            entry.text = sizedText("crop/croporiginal", size);
        } else if (entry.kind == QSize(-1, -1)) {
            entry.ratio = screen;
            entry.text = sizedText("crop/cropdisplay", screen);
        }
    }
    if (FilterWorkerPreset* levels = preset()) {
        for (int level = 0; level < levels->levelCount(); ++level) {
            const int index = levels->levelValue(level);
            if (index < 0 || index >= m_ratios.size())
                continue;
            const QSize kind = m_ratios.at(index).kind;
            if (kind == QSize(0, 0) || kind == QSize(-1, -1))
                levels->setLevelName(level, m_ratios.at(index).text, QString());
        }
    }
    FilterWorker::setImageSize(size);
}

ActionProperty FilterCropWorker::presetProperty()
{
    ActionProperty property;
    const int index = preset() ? preset()->currentValue() : -1;
    if (index < 0 || index >= m_ratios.size())
        return property;
    const QSize ratio = m_ratios.at(index).ratio;
    const QSize image = imageSize();
    if (ratio.width() > 0 && ratio.height() > 0 && !image.isEmpty()) {
        // The largest rectangle of this ratio that fits, centred. For a 4000 x 3000 image and a
        // ratio of 3000 x 2000, fitted is 4000 x 2666 and the rectangle starts at (0, 167).
        const QSize fitted = ratio.scaled(image, Qt::KeepAspectRatio);
        property[QStringLiteral("rect")] = QRect((image.width() - fitted.width()) / 2,
                                                 (image.height() - fitted.height()) / 2, fitted.width(),
                                                 fitted.height());
    }
    return property;
}

QImage FilterCropWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                 int progressTo)
{
    if (image.isNull())
        return QImage();
    // Perspective is handled before "rect" is read because it works from its own four corners. For
    // the other modes a missing "rect" reads as an invalid one, so the image comes back unchanged.
    const QString mode = parameters.value(QStringLiteral("mode")).toString();
    if (mode == QLatin1String("perspective"))
        return cropPerspective(image, parameters, progressFrom, progressTo);
    const QRect rect = parameters.value(QStringLiteral("rect")).toRect();
    if (!acceptedRect(rect))
        return image;
    if (mode == QLatin1String("circular"))
        return cropCircular(image, rect, parameters.value(QStringLiteral("backgroundBrush")).toString());
    return image.copy(rect);
}

QImage FilterCropWorker::cropCircular(const QImage& image, const QRect& rect, const QString& brushText) const
{
    CoBrush brush;
    brush.fromString(brushText);
    QImage result = image.copy(rect);
    if (result.isNull())
        return image;
    QPainter painter(&result);
    // At full opacity the brush replaces the corner pixels, including their alpha, instead of
    // being blended over them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush.toQBrush(QSizeF(image.size()), QSizeF()));
    painter.setOpacity(brush.opacity() / 255.0);
    // Everything of the rectangle outside its inscribed ellipse takes the brush, whose pattern
    // origin sits at the crop's centre.
    const QRect local(0, 0, rect.width(), rect.height());
    QPainterPath corners;
    corners.addRect(local);
    QPainterPath ellipse;
    ellipse.addEllipse(local);
    // The clip is set before the translation because it is taken in the coordinates in force at
    // that moment; set afterwards, it would be shifted away from the crop.
    painter.setClipPath(corners.subtracted(ellipse), Qt::ReplaceClip);
    painter.translate(local.center());
    // Moves the rectangle back by the translation, so it still covers the whole crop. For 100 x 60
    // the centre is (49, 29) and the rectangle starts at (-49, -29).
    painter.drawRect(local.translated(-local.center()));
    painter.end();
    return result;
}

QImage FilterCropWorker::cropPerspective(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                         int progressTo)
{
    const QPoint tl = parameters.value(QStringLiteral("tl")).toPoint();
    const QPoint tr = parameters.value(QStringLiteral("tr")).toPoint();
    const QPoint br = parameters.value(QStringLiteral("br")).toPoint();
    const QPoint bl = parameters.value(QStringLiteral("bl")).toPoint();
    // The subtractions are done in 64 bits because corners far apart could overflow an int.
    const qint64 left = std::min({tl.x(), tr.x(), br.x(), bl.x()});
    const qint64 top = std::min({tl.y(), tr.y(), br.y(), bl.y()});
    qint64 width = qint64(std::max({tl.x(), tr.x(), br.x(), bl.x()})) - left;
    qint64 height = qint64(std::max({tl.y(), tr.y(), br.y(), bl.y()})) - top;
    // B's right or bottom edge at left + 1 makes a QRect of two pixels on that axis.
    if (width < 1)
        width = 2;
    if (height < 1)
        height = 2;
    if (tooLarge(width, height))
        return image;
    const QRect box{int(left), int(top), int(width), int(height)};

    // Foreshortening along one axis stretches the other axis back.
    const double a = std::abs(std::abs(double(br.x()) - bl.x()) - std::abs(double(tr.x()) - tl.x()));
    const double b = std::abs(std::abs(double(tl.y()) - bl.y()) - std::abs(double(tr.y()) - br.y()));
    const double W = double(width), H = double(height);
    const double r = W * (1 + std::sin(std::atan(b / W))) / (H * (1 + std::sin(std::atan(a / H))));
    qint64 outWidth, outHeight;
    // The longer side of the box is kept and the other follows from r; a square box keeps its
    // height.
    if (width > height) {
        outWidth = width;
        outHeight = qint64(std::trunc(W / r));
    } else {
        outHeight = height;
        outWidth = qint64(std::trunc(H * r));
    }
    if (outWidth < 1 || outHeight < 1 || tooLarge(outWidth, outHeight))
        return image;
    const QRect output(box.topLeft(), QSize(int(outWidth), int(outHeight)));

    const QImage source = image.copy(box).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(output.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || result.isNull())
        return image;
    // A new QImage has uninitialised pixels, so any the kernel leaves unwritten would otherwise
    // show random data.
    result.fill(0);

    auto* engine = new FilterPerspectiveEngine;
    engine->setBorderMode(BorderMode::Mirror);
    const QPointF origin(box.topLeft());
    // The source was cut out at the box, so the corners are made relative to its top left.
    engine->setQuad(QPointF(tl) - origin, QPointF(tr) - origin, QPointF(br) - origin, QPointF(bl) - origin, false);
    engine->setRect(output);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Transform");
    request.setImages(source, result);
    runKernelRows(&request, {{QStringLiteral("engine"), QVariant::fromValue(static_cast<void*>(engine))}}, false,
                  progressFrom, progressTo);
    // The request carries the engine as a bare pointer without ownership, so it may be freed only
    // after runKernelRows has returned.
    delete engine;
    return result;
}
