/*
 * Draws a sample stroke with a private engine into m_display, which paintEvent shows.
 * renderPreview draws at once when loadTips finds nothing to decode; otherwise a pool task fills
 * the tip store and its finish handler draws the parameters that wait in m_waitingParams.
 * m_loadGeneration ties the two paths together, so a task overtaken by a newer request draws
 * nothing. updateFromEngine and setBrushColor hold back their drawing until m_shown is set, and
 * showEvent then draws what they stored.
 */
#include "editor/brush/BrushPreviewWidget.h"

#include "editor/brush/engines/BrushDrawEngine.h"
#include "editor/brush/engines/BrushTipPictures.h"

#include <QEasingCurve>
#include <QFutureWatcher>
#include <QPaintEvent>
#include <QPainter>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace {

// A scale from a brush file may be anything; beyond this the sample is wider than any panel.
constexpr double kMaxScale = 8.0;

} // namespace

BrushPreviewWidget::BrushPreviewWidget(QWidget* parent)
    : QWidget(parent)
    , m_engine(new BrushDrawEngine(this))
{
    setObjectName(QStringLiteral("brushPreviewWidget"));
    connect(m_engine, &BrushDrawEngine::rectUpdated, this, &BrushPreviewWidget::onRectUpdate);
}

BrushPreviewWidget::~BrushPreviewWidget() = default;

void BrushPreviewWidget::setPreviewScale(double scale)
{
    // std::clamp cannot bound a NaN, so values that are not finite become 1 before it is reached;
    // -2 becomes 0 and 50 becomes 8. Nothing is redrawn here: the scale counts from the next
    // drawing.
    m_scale = std::isfinite(scale) ? std::clamp(scale, 0.0, kMaxScale) : 1.0;
}

bool BrushPreviewWidget::loadTips(const QVariantMap& map)
{
    const QString path = map.value(QStringLiteral("path")).toString();
    // Generated brushes (mode 0), an empty path and tips already in the store need no decoding, so
    // the caller draws at once.
    if (map.value(QStringLiteral("mode")).toInt() == 0 || path.isEmpty() || BrushTipPictures::isLoaded(path)) {
        // A later sample of kept tips overtakes one still waiting.
        ++m_loadGeneration;
        // The overtaken task's handler returns early and cannot end the busy state, so it has to
        // end here.
        if (m_loading) {
            m_loading = false;
            emit busyChanged(false);
        }
        return false;
    }
    m_waitingParams = map;
    const quint64 generation = ++m_loadGeneration;
    // Overlapping requests send busyChanged(true) once; the matching false comes from the newest
    // handler or from the shortcut above.
    if (!m_loading) {
        m_loading = true;
        emit busyChanged(true);
    }
    // The watcher goes with the widget: a sample closed meanwhile takes nothing, and the task
    // only fills the shared store.
    auto* watcher = new QFutureWatcher<void>(this);
    // Connected before setFuture, so that a task that finishes at once is still noticed.
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, generation] {
        // This comes before the generation check so that overtaken watchers are freed as well.
        watcher->deleteLater();
        if (generation != m_loadGeneration)
            return;
        m_loading = false;
        emit busyChanged(false);
        const QVariantMap params = m_waitingParams;
        m_waitingParams.clear();
        drawSample(params);
    });
    watcher->setFuture(QtConcurrent::run([path] { BrushTipPictures::preload(path); }));
    return true;
}

void BrushPreviewWidget::renderPreview(const QVariantMap& map)
{
    const QRect r = contentsRect();
    if (r.width() <= 0 || r.height() <= 0)
        return;
    if (!loadTips(map))
        drawSample(map);
}

void BrushPreviewWidget::drawSample(const QVariantMap& map)
{
    const QRect r = contentsRect();
    if (r.width() <= 0 || r.height() <= 0)
        return;
    if (m_background.isNull() || m_background.size() != r.size()) {
        m_background = QImage(r.size(), QImage::Format_ARGB32);
        m_background.fill(Qt::transparent);
    }
    // A fresh copy of the background replaces the previous sample, so strokes do not pile up.
    m_display = m_background.copy();
    const double a = 20.0 * m_scale;
    const QEasingCurve curve(QEasingCurve::OutInQuart);
    const double left = r.left() + a / 2.0 + 1.0;
    const double middle = r.top() + r.height() / 2.0;
    QVariantList points;
    const QPoint s = QPointF(left, middle).toPoint();
    // The list holds pairs of a position and the one before it; the first pair is the start point
    // twice, and the loop below adds 20 more.
    points << s << s;
    QList<QPoint> curvePoints;
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        const double x = left + (r.width() - a - 2.0) * t + 0.5;
        // The curve minus the straight line is 0 at t = 0, 0.5 and 1, which keeps the ends on the
        // middle line. With a height of 64, t = 0.25 gives 0.46875 - 0.25 = 0.21875, about 14
        // pixels below the middle, and t = 0.75 lies as far above it.
        const double y = middle + r.height() * (curve.valueForProgress(t) - t) + 0.5;
        curvePoints << QPointF(x, y).toPoint();
    }
    for (int i = 1; i <= 20; ++i)
        points << curvePoints.at(i) << curvePoints.at(i - 1);
    QVariantMap stroke = map;
    stroke.insert(QStringLiteral("pointList"), points);
    m_engine->init(&m_background, &m_display, false);
    m_engine->replay({stroke}, &m_display, false);
    update();
}

void BrushPreviewWidget::updateFromEngine(BrushDrawEngine* toolEngine)
{
    if (!toolEngine)
        return;
    QVariantMap m = toolEngine->parameters();
    // The sample's own size, colour, draw mode and blend mode overwrite the tool's, and its other
    // parameters pass through. A scale of 0.5 gives a radius of 10.
    const int radius = int(m_scale * 20);
    m.insert(QStringLiteral("drawmode"), 0);
    m.insert(QStringLiteral("radius"), radius);
    m.insert(QStringLiteral("radiusMax"), radius);
    m.insert(QStringLiteral("orgRadius"), 40);
    m.insert(QStringLiteral("color"), m_brushColor);
    m.insert(QStringLiteral("blendMode"), 0);
    m_params = m;
    m_contents = contentsRect();
    // If the engine is busy or the widget has not been shown, the parameters stay in m_params for
    // showEvent or a later call to draw.
    if (m_engine->isIdle() && m_shown)
        renderPreview(m_params);
}

void BrushPreviewWidget::setBrushColor(const QColor& color)
{
    m_brushColor = color;
    if (m_params.isEmpty())
        return;
    m_background = QImage();
    // Mode 2 is the image brush that does not use the user's colour, so its stored entry is left
    // alone.
    if (m_params.value(QStringLiteral("mode")).toInt() != 2)
        m_params.insert(QStringLiteral("color"), color);
    if (m_shown)
        renderPreview(m_params);
}

void BrushPreviewWidget::onRectUpdate(QRectF)
{
    update();
}

void BrushPreviewWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_background = QImage();
    // Nothing has told the sample what brush it shows yet.
    if (!m_params.isEmpty())
        renderPreview(m_params);
    // Hiding does not reset this, so after the first show updates are drawn even while the widget
    // is hidden.
    m_shown = true;
}

void BrushPreviewWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_display.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setClipRect(contentsRect() & event->rect());
    painter.drawImage(0, 0, m_display);
}
