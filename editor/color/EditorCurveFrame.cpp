/*
 * Edits four tone channels as control points from 0 to 255 and draws them as splines inside a
 * margin. Mouse events turn widget positions into values, change the current channel's point map
 * and emit curveChanged; a finished edit goes through commit, which records a snapshot and emits
 * curveStateChanged if the channel differs from the step shown. Undo and redo copy a snapshot's
 * points back without recording anything. Outputs grow upward while widget y grows downward, so
 * every conversion flips y. The active point is held as its x key and not as an index, so code
 * that replaces the points also clears it.
 */
#include "editor/color/EditorCurveFrame.h"

#include "common/pickers/SplineInterpolator.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/CoToastHolder.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QUrl>

#include <cmath>

namespace {

// Wide enough for the handles, which reach 5 pixels beyond a point on the plot's edge.
const int Margin = 12;

int clampValue(long v)
{
    return int(v < 0 ? 0 : (v > 255 ? 255 : v));
}

QColor channelColor(int channel)
{
    switch (channel) {
    case 1:
        return QColor(Qt::red);
    case 2:
        return QColor(Qt::green);
    case 3:
        return QColor(Qt::blue);
    default:
        return QColor(128, 128, 128);
    }
}

} // namespace

EditorCurveFrame::EditorCurveFrame(QWidget* parent)
    : QFrame(parent)
{
    m_curve.setChannelCount(4);
    seedHistories();
    setMouseTracking(true);
    setAcceptDrops(true);
    setMinimumSize(sizeHint());
    m_deleteShortcut = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    m_backspaceShortcut = new QShortcut(QKeySequence(Qt::Key_Backspace), this);
    for (QShortcut* shortcut : {m_deleteShortcut, m_backspaceShortcut}) {
        // Window context lets the keys work without the frame holding the keyboard focus;
        // onShortcutActivated ignores them while no point is active.
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setProperty("_action", QStringLiteral("delete"));
        connect(shortcut, &QShortcut::activated, this, &EditorCurveFrame::onShortcutActivated);
    }
}

EditorCurveFrame::~EditorCurveFrame() = default;

QSize EditorCurveFrame::sizeHint() const
{
    const QMargins m = contentsMargins();
    // The margins of 12 pixels on both sides leave a plot of 256 pixels, so at this size one pixel
    // stands for one tone value.
    return QSize(280 + m.left() + m.right(), 280 + m.top() + m.bottom());
}

QSize EditorCurveFrame::minimumSizeHint() const
{
    return sizeHint();
}

void EditorCurveFrame::seedHistories()
{
    for (History& h : m_histories)
        h.clear();
}

Curve::Channel* EditorCurveFrame::currentChannel()
{
    return m_curve.channel(m_channel);
}

void EditorCurveFrame::setCurve(const Curve& curve)
{
    m_curve = curve;
    // The editor works on four channels; missing ones act as the straight line anyway.
    while (m_curve.channels.size() < 4)
        m_curve.channels.append(Curve::Channel());
    // The old x may have no point in the new curve, and a drag in progress would write its saved
    // points over it.
    m_activePoint = -1;
    m_dragging = false;
    update();
}

void EditorCurveFrame::setChannel(int channel)
{
    // The bound keeps m_channel a valid index into m_histories, which is read without further
    // checks.
    m_channel = qBound(0, channel, 3);
    m_dragging = false;
    m_dragMinimum = 0;
    m_dragMaximum = 255;
    m_activePoint = -1;
    update();
    emitState();
}

void EditorCurveFrame::reset()
{
    m_curve.setChannelCount(4);
    seedHistories();
    // Also clears the drag and the active point, repaints and emits curveStateChanged;
    // curveChanged is not emitted on this path.
    setChannel(0);
}

int EditorCurveFrame::undoCount() const
{
    return m_histories[m_channel].undoCount();
}

int EditorCurveFrame::redoCount() const
{
    return m_histories[m_channel].redoCount();
}

void EditorCurveFrame::emitState()
{
    // A channel the curve does not have is reported as having nothing to reset.
    const Curve::Channel* c = m_curve.channel(m_channel);
    emit curveStateChanged(m_channel, undoCount(), redoCount(), c && !c->isDefault());
}

void EditorCurveFrame::commit()
{
    Curve::Channel* c = currentChannel();
    if (!c)
        return;
    // An edit that ends where it began is not recorded and emits nothing, so a plain click on a
    // point adds no undo step. A real change drops the undone steps, which takes the redo count to
    // 0.
    if (m_histories[m_channel].record(*c))
        emitState();
}

void EditorCurveFrame::undo()
{
    restoreStep(true);
}

void EditorCurveFrame::redo()
{
    restoreStep(false);
}

void EditorCurveFrame::restoreStep(bool back)
{
    Curve::Channel* c = currentChannel();
    History& h = m_histories[m_channel];
    // h.undo and h.redo move the history's index as they return a step, so they are not called
    // when the channel is missing. The pointer leads into the snapshot list and is used before
    // anything can change that list.
    const Curve::Channel* step = !c ? nullptr : back ? h.undo() : h.redo();
    if (!step)
        return;
    // Copied without a commit, because recording here would drop the steps that redo still needs.
    c->points = step->points;
    m_activePoint = -1;
    update();
    emit curveChanged();
    emitState();
}

void EditorCurveFrame::resetChannel()
{
    Curve::Channel* c = currentChannel();
    if (!c)
        return;
    c->points = defaultChannelPoints();
    m_activePoint = -1;
    // The reset is recorded like any other edit, so one undo brings the points back.
    commit();
    update();
    emit curveChanged();
}

QPoint EditorCurveFrame::plotOrigin() const
{
    const QRect r = contentsRect();
    return QPoint(r.left() + Margin, r.top() + Margin);
}

QSize EditorCurveFrame::plotSize() const
{
    const QRect r = contentsRect();
    // At least one pixel each way, since valuesAt divides by both sizes.
    return QSize(qMax(1, r.width() - 2 * Margin), qMax(1, r.height() - 2 * Margin));
}

QPoint EditorCurveFrame::pointPosition(int x, int y) const
{
    const QSize s = plotSize();
    // Values are scaled by 256 and not 255, so 255 lies just short of the far edge. In a plot 512
    // pixels wide and high, the point (64, 192) is 128 pixels right of the origin and 512 - 384 =
    // 128 below it.
    return plotOrigin()
        + QPoint(int(std::lround(s.width() * x / 256.0)), int(std::lround(s.height() - y * s.height() / 256.0)));
}

// The inverse of pointPosition, but px and py are relative to the plot's origin. With a plot of
// 512 pixels, (128, 128) gives x = 64 and y = (512 - 128) / 2 = 192. A position outside the plot
// is held at 0 or 255.
QPoint EditorCurveFrame::valuesAt(double px, double py) const
{
    const QSize s = plotSize();
    const float w = float(s.width());
    const float h = float(s.height());
    const long x = std::lround(float(px) * 256.0f / w);
    const long y = std::lround((h - float(py)) * 256.0f / h);
    return QPoint(clampValue(x), clampValue(y));
}

// Returns the x of the closest point of the current channel no more than 11 pixels away, else -1.
// The optional nearest is a little wider and takes points closer than 12 pixels: at a distance of
// 11.5 it is set while the return value is -1.
int EditorCurveFrame::hitTest(const QPointF& pointer, int* nearest) const
{
    const Curve::Channel* c = m_curve.channel(m_channel);
    if (nearest)
        *nearest = -1;
    if (!c)
        return -1;
    const QSize s = plotSize();
    int best = -1;
    double bestDistance = 12.0;
    for (auto it = c->points.constBegin(); it != c->points.constEnd(); ++it) {
        // Rounded as in pointPosition, so a point is hit where that method reports it.
        const double cx = std::lround(s.width() * it.key() / 256.0);
        const double cy = std::lround(s.height() - it.value() * s.height() / 256.0);
        const double d = std::hypot(pointer.x() - cx, pointer.y() - cy);
        // The map runs in ascending x, so of two points at the same distance the left one is kept.
        if (d < bestDistance) {
            bestDistance = d;
            best = it.key();
        }
    }
    if (nearest)
        *nearest = best;
    return best >= 0 && bestDistance <= 11.0 ? best : -1;
}

void EditorCurveFrame::mousePressEvent(QMouseEvent* event)
{
    Curve::Channel* c = currentChannel();
    if (!c)
        return;
    const QPointF p = event->localPos() - QPointF(plotOrigin());
    const QPoint values = valuesAt(p.x(), p.y());
    const int hit = hitTest(p);
    int dragged;
    if (hit < 0) {
        // A point with this x can exist too far above or below to be hit. It is removed before the
        // base is copied, so the new point takes its place for the whole drag.
        c->points.remove(values.x());
        m_dragBase = c->points;
        c->points.insert(values.x(), values.y());
        dragged = values.x();
    } else {
        // The base holds every point but the grabbed one. The channel itself stays unchanged until
        // the pointer moves.
        m_dragBase = c->points;
        m_dragBase.remove(hit);
        dragged = hit;
    }
    const QSize s = plotSize();
    // The x offset is the distance from the pointer to the point, so a grab beside it does not
    // shift it: with a plot of 256 pixels, a point at 100 grabbed at 104 goes to 110 when the
    // pointer reaches 114. The y offset is measured from the pointer's own value, so it only holds
    // what rounding and clamping took away.
    m_grabOffsetX = p.x() - s.width() * dragged / 256.0;
    m_grabOffsetY = p.y() - (s.height() - values.y() * s.height() / 256.0);
    c->movableRange(dragged, &m_dragMinimum, &m_dragMaximum);
    // Moves that still give these values are ignored, so a slight tremble after the press does not
    // alter the curve.
    m_lastDrag = QPoint(dragged, values.y());
    m_activePoint = dragged;
    m_dragging = true;
    emit curveChanged();
    update();
}

void EditorCurveFrame::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->localPos() - QPointF(plotOrigin());
    // Mouse tracking brings moves here without a pressed button. They only choose the highlighted
    // point, which is also the one the delete keys act on.
    if (!m_dragging) {
        const int hit = hitTest(p);
        if (hit != m_activePoint) {
            m_activePoint = hit;
            update();
        }
        return;
    }
    Curve::Channel* c = currentChannel();
    if (!c)
        return;
    const QPoint values = valuesAt(std::trunc(p.x() - m_grabOffsetX), std::trunc(p.y() - m_grabOffsetY));
    if (values == m_lastDrag)
        return;
    m_lastDrag = values;
    const int x = qMax(qMin(values.x(), m_dragMaximum), m_dragMinimum);
    m_activePoint = x;
    // Starting again from the base leaves one copy of the moving point; inserting into the current
    // points would leave one behind at each x passed.
    c->points = m_dragBase;
    c->points.insert(x, values.y());
    update();
    emit curveChanged();
}

void EditorCurveFrame::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    // Moves record nothing themselves, so a whole drag becomes one undo step.
    commit();
}

void EditorCurveFrame::onShortcutActivated()
{
    if (!sender() || sender()->property("_action").toString() != QLatin1String("delete") || m_activePoint < 0)
        return;
    Curve::Channel* c = currentChannel();
    if (!c || c->points.size() <= 2 || !c->points.contains(m_activePoint))
        return;
    // The first and last points stay, so the curve keeps both its ends.
    if (m_activePoint == c->points.firstKey() || m_activePoint == c->points.lastKey())
        return;
    c->points.remove(m_activePoint);
    // Ends a drag in progress; otherwise the next move would insert the deleted point again.
    m_dragging = false;
    commit();
    m_activePoint = -1;
    update();
    emit curveChanged();
}

void EditorCurveFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(plotOrigin());
    const int w = plotSize().width();
    const int h = plotSize().height();

    QColor gridColor(170, 170, 170, 128);
    QPen grid(gridColor);
    grid.setCapStyle(Qt::FlatCap);
    grid.setDashPattern({3, 2});
    painter.setPen(grid);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(0, h, w, 0);
    painter.drawRect(0, 0, w, h);
    for (int k = 1; k <= 3; ++k) {
        painter.drawLine(k * w / 4, 0, k * w / 4, h);
        painter.drawLine(0, k * h / 4, w, k * h / 4);
    }

    for (int k = 0; k < 4; ++k) {
        const Curve::Channel* c = m_curve.channel(k);
        if (!c || c->points.isEmpty())
            continue;
        QColor color = channelColor(k);
        color.setAlpha(k == m_channel ? 255 : 64);
        QPen pen(color, 1);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        SplineInterpolator spline;
        // The spline is built in pixels with 0..255 spread over 0..w - 1, so the last sample of
        // the loop below falls on input 255.
        for (auto it = c->points.constBegin(); it != c->points.constEnd(); ++it)
            spline.addPoint(it.key() * (w - 1) / 255.0, it.value() * (h - 1) / 255.0);
        QPainterPath path;
        for (int t = 0; t < w; ++t) {
            // A spline can overshoot between its points, so the flipped value is held inside the
            // plot.
            const double y = qBound(0.0, h - spline.value(t), double(h));
            if (t == 0)
                path.moveTo(t, y);
            else
                path.lineTo(t, y);
        }
        painter.drawPath(path);
    }

    if (const Curve::Channel* c = m_curve.channel(m_channel)) {
        const QColor color = channelColor(m_channel);
        for (auto it = c->points.constBegin(); it != c->points.constEnd(); ++it) {
            const QRectF r(w * it.key() / 256.0 - 5, h - it.value() * h / 256.0 - 5, 10, 10);
            if (it.key() == m_activePoint) {
                painter.setPen(QPen(color, 1));
                painter.setBrush(Qt::white);
            } else {
                painter.setPen(Qt::NoPen);
                painter.setBrush(color);
            }
            painter.drawEllipse(r);
        }
    }
}

QString EditorCurveFrame::dialogFolder()
{
    // The pictures folder serves until a file is chosen in a dialog; from then on that file's
    // folder is used for both loading and saving.
    if (m_folder.isEmpty())
        m_folder = picturesPath();
    return m_folder;
}

bool EditorCurveFrame::loadCurveFile(const QString& path)
{
    Curve loaded;
    if (!loaded.loadFile(path)) {
        CoToastHolder::postMessage(CoToastHolder::anchorPoint(this), tr("load/failed"), true, 0);
        return false;
    }
    m_curve = loaded;
    m_activePoint = -1;
    update();
    emit curveChanged();
    emitState();
    return true;
}

bool EditorCurveFrame::saveCurveFile(const QString& path)
{
    QString why;
    const bool ok = m_curve.saveFile(path, &why);
    // The message is shown on success and on failure alike, and a reason is added only if saveFile
    // gave one.
    CoToastHolder::postMessage(CoToastHolder::anchorPoint(this),
                               ok ? tr("msg/saved")
                                  : why.isEmpty() ? tr("msg/failedtosave") : tr("msg/failedtosave") + QLatin1Char(' ') + why,
                               true, 0);
    return ok;
}

void EditorCurveFrame::loadCurve()
{
    const QString filter = QStringLiteral("Curves (*.acv)");
    QString selected = filter;
    const QString path = QFileDialog::getOpenFileName(this, QString(), dialogFolder(), filter, &selected);
    if (path.isEmpty())
        return;
    // Remembered before the file is read, so the dialog opens here again even if loading fails.
    m_folder = QFileInfo(path).absolutePath();
    loadCurveFile(path);
}

void EditorCurveFrame::saveCurve()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QString(), dialogFolder(), QStringLiteral("Curves (*.acv)"));
    if (path.isEmpty())
        return;
    m_folder = QFileInfo(path).absolutePath();
    saveCurveFile(path);
}

QString EditorCurveFrame::acvPathOf(const QMimeData* data) const
{
    if (!data || !data->hasUrls())
        return QString();
    // The first local file that fits is taken and the rest of the drop is ignored.
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        // The suffix is compared exactly: "x.ACV" is not taken.
        if (info.isFile() && info.suffix() == QLatin1String("acv"))
            return info.absoluteFilePath();
    }
    return QString();
}

void EditorCurveFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // A copy tells the drag's source that its file stays; after a move the source may delete it.
    event->setDropAction(Qt::CopyAction);
    if (!acvPathOf(event->mimeData()).isEmpty())
        event->accept();
    else
        event->ignore();
}

void EditorCurveFrame::dropEvent(QDropEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QString path = acvPathOf(event->mimeData());
    if (path.isEmpty())
        return;
    Curve loaded;
    if (!loaded.loadFile(path)) {
        // An unreadable preset keeps the curve and its histories.
        CoToastHolder::postMessage(CoToastHolder::anchorPoint(this), tr("load/failed"), true, 0);
        return;
    }
    m_curve = loaded;
    seedHistories();
    // One undo returns each loaded channel to the straight line.
    for (int k = 0; k < 4; ++k) {
        const Curve::Channel* c = m_curve.channel(k);
        // Channel by channel the history becomes the straight line followed by the loaded points,
        // with index 1: one undo, no redo. A channel that is already straight keeps its single
        // snapshot and so has nothing to undo.
        if (c && !c->isDefault()) {
            m_histories[k].snapshots.append(*c);
            m_histories[k].index = 1;
        }
    }
    m_activePoint = -1;
    m_dragging = false;
    update();
    emit curveChanged();
    emitState();
}
