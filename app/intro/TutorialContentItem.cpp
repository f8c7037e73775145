/*
 * Turns a tutorial's variant map into a card and plays its frames while the pointer is over the
 * frame area. load() sets geometry, texts and frames; mouseMove() starts and stops the hover,
 * which drives two timers: one steps through a transition, the other holds a frame before the next
 * transition. Both advance shared state (m_current, m_count, m_steps, m_animating) and request
 * repaints by signal, and the paint methods only read that state. Pointer and paint code works in
 * card coordinates, while emitted rectangles are shifted by m_top into column coordinates.
 */
#include "app/intro/TutorialContentItem.h"

#include "common/widgets/HelpPage.h"
#include "app/intro/TutorialImageButton.h"
#include "app/intro/TutorialResource.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// A value that is no list gives an empty result. An entry that is not a number becomes 0 instead
// of being dropped, so the x/y pairs after it keep their places.
QList<double> numbers(const QVariant& value)
{
    QList<double> out;
    const QVariantList list = value.toList();
    for (const QVariant& v : list)
        out.append(v.toDouble());
    return out;
}

} // namespace

// The widget is both QObject parent, which deletes the card with it, and the target for cursor
// changes.
TutorialContentItem::TutorialContentItem(QWidget* frame) : QObject(frame), m_frame(frame) {}

void TutorialContentItem::enter(const QPoint&) {}

void TutorialContentItem::leave()
{
    // Buttons are reset here as well because no further mouseMove() may reach this card once the
    // pointer is gone.
    for (TutorialImageButton* button : qAsConst(m_buttons))
        button->reset();
    stopHover();
}

// Parses "width,height" and scales by 0.75, cutting off fractions: "800,400" gives 600 x 300 and
// "781,304" gives 585 x 228. Text without a comma gives the default size; a part that is not an
// integer counts as 0.
QSize TutorialContentItem::displaySize(const QString& contentSize)
{
    const QStringList parts = contentSize.split(QLatin1Char(','));
    if (parts.size() < 2)
        return QSize(586, 228);
    const int w = parts.at(0).trimmed().toInt();
    const int h = parts.at(1).trimmed().toInt();
    return QSize(int(w * 0.75), int(h * 0.75));
}

// Goes back from displayed size to the unscaled space in which image positions are given. The
// default 586 x 228 becomes 781 x 304. Because displaySize() truncates, the result can be a pixel
// off the original: 781 is displayed as 585 and comes back as 780.
QSize TutorialContentItem::frameSpace() const
{
    return QSize(qRound(m_size.width() / 0.75), qRound(m_size.height() / 0.75));
}

QList<QVariantMap> TutorialContentItem::expandFrames(const QVariantList& frames, const QVariantMap& defines)
{
    QList<QVariantMap> out;
    for (const QVariant& value : frames) {
        QVariantMap frame = value.toMap();
        const QVariant images = frame.value(QStringLiteral("images"));
        // A text value is replaced as a whole, so the define may supply one image name or a
        // complete list. An unknown key leaves the text as it was.
        if (images.type() == QVariant::String) {
            const QString text = images.toString();
            if (text.startsWith(QLatin1Char('#')) && defines.contains(text.mid(1)))
                frame.insert(QStringLiteral("images"), defines.value(text.mid(1)));
        } else if (images.type() == QVariant::List) {
            QVariantList expanded;
            const QVariantList list = images.toList();
            for (const QVariant& item : list) {
                const QVariantMap object = item.toMap();
                const QString name = object.value(QStringLiteral("name")).toString();
                if (name.isEmpty())
                    continue;
                // A reference inside a list is replaced by all entries of its define, in order.
                // This is a single pass: inserted entries are not expanded again, and a key
                // missing from defines makes the item vanish.
                if (name.startsWith(QLatin1Char('#'))) {
                    const QVariantList inserted = defines.value(name.mid(1)).toList();
                    for (const QVariant& v : inserted)
                        expanded.append(v);
                    continue;
                }
                expanded.append(item);
            }
            frame.insert(QStringLiteral("images"), expanded);
        }
        out.append(frame);
    }
    return out;
}

void TutorialContentItem::load(const QVariantMap& tutorial, int top)
{
    // The size must be set before m_rect is built, since height() is virtual and a subclass may
    // compute it from m_size. The extra 8 in the width leaves 4 pixels on either side of the frame
    // area, which starts at x = 4.
    m_size = displaySize(tutorial.value(QStringLiteral("contentSize")).toString());
    m_top = top;
    m_rect = QRect(0, top, m_size.width() + 8, height());
    m_name = tutorial.value(QStringLiteral("name")).toString();
    m_location = TutorialResource::translateText(tutorial.value(QStringLiteral("location")).toString());
    m_locationName = TutorialResource::translateText(tutorial.value(QStringLiteral("locationname")).toString());
    m_helpId = tutorial.value(QStringLiteral("helpid")).toString();
    m_frames = expandFrames(tutorial.value(QStringLiteral("frames")).toList(),
                            tutorial.value(QStringLiteral("defines")).toMap());
}

TutorialImageButton* TutorialContentItem::button(const QString& name) const
{
    for (TutorialImageButton* b : m_buttons) {
        if (b->name() == name)
            return b;
    }
    return nullptr;
}

int TutorialContentItem::aniInterval() const
{
    // The timer is created by the first startFrame() that has two or more frames to play; -1 means
    // that has not happened yet.
    return m_aniTimer ? m_aniTimer->interval() : -1;
}

void TutorialContentItem::mouseMove(const QPoint& p, Qt::MouseButton)
{
    for (TutorialImageButton* b : qAsConst(m_buttons))
        b->mouseMove(p);
    // Runs on every move; startHover() and stopHover() return early when the hover state already
    // fits, so the animation is not restarted while the pointer stays inside.
    if (frameRect().contains(p))
        startHover();
    else
        stopHover();
}

void TutorialContentItem::mousePress(const QPoint& p, Qt::MouseButton button)
{
    for (TutorialImageButton* b : qAsConst(m_buttons))
        b->mousePress(p, button);
    if (frameRect().contains(p) && button == Qt::LeftButton) {
        m_pressedInFrame = true;
        // Stored in column coordinates, together with the scroll position, so that mouseRelease()
        // can measure how far the pointer and the list have moved.
        m_pressPoint = QPoint(p.x(), p.y() + m_top);
        m_pressScroll = m_scrollBar ? m_scrollBar->value() : 0;
    } else {
        m_pressedInFrame = false;
    }
}

void TutorialContentItem::mouseRelease(const QPoint& p, Qt::MouseButton button)
{
    // On a label card the screencast button lies inside the frame area; one click opens the
    // help page once.
    m_helpOpenedByButton = false;
    // Buttons go first: a clicked signal connected to onClicked() runs during this call and sets
    // m_helpOpenedByButton, which the check below relies on.
    for (TutorialImageButton* b : qAsConst(m_buttons))
        b->mouseRelease(p, button);
    if (m_pressedInFrame && frameRect().contains(p)) {
        double d = QLineF(QPointF(m_pressPoint), QPointF(p.x(), p.y() + m_top)).length();
        // When a drag scrolls the list along with the pointer, the point in column coordinates
        // hardly changes. Counting the scroll distance too keeps such a drag from passing as a
        // click: 0 pixels of pointer travel with 40 of scrolling gives d = 40, above the limit of
        // 16.
        if (m_scrollBar)
            d = std::max(d, double(std::abs(m_pressScroll - m_scrollBar->value())));
        if (d < 16 && !m_helpId.isEmpty() && !m_helpOpenedByButton)
            openHelpPage(m_helpId);
    }
    m_pressedInFrame = false;
}

void TutorialContentItem::setCursorShape(Qt::CursorShape shape)
{
    // The cursor is set on the whole column widget, as a card has none of its own; stopHover()
    // therefore has to put the arrow back.
    if (m_frame)
        m_frame->setCursor(shape);
}

void TutorialContentItem::emitFrameUpdate()
{
    emit update(frameRect().translated(0, m_top));
}

void TutorialContentItem::startHover()
{
    if (m_hovered)
        return;
    m_hovered = true;
    setCursorShape(Qt::PointingHandCursor);
    // Playback begins at the first frame on each hover. With fewer than two frames there is
    // nothing to move to, so just the cursor and the hover flag change.
    m_current = 0;
    if (m_frames.size() >= 2)
        startFrame(0);
}

void TutorialContentItem::stopHover()
{
    // Cleared before the early return so that a press is cancelled even when the card was not
    // hovered. Leaving the frame area with the button down and coming back thus no longer opens
    // the help page.
    m_pressedInFrame = false;
    if (!m_hovered)
        return;
    m_hovered = false;
    // Both timers have to stop: a pending timeout would otherwise advance m_current after the card
    // has gone back to frame 0.
    if (m_aniTimer)
        m_aniTimer->stop();
    if (m_waitTimer)
        m_waitTimer->stop();
    m_animating = false;
    m_current = 0;
    emitFrameUpdate();
    setCursorShape(Qt::ArrowCursor);
}

// Begins the transition out of frame index. Callers pass m_current, and must, because
// onAniTimeout() and paintTransition() read m_current and not this argument.
void TutorialContentItem::startFrame(int index)
{
    if (m_frames.size() < 2)
        return;
    if (!m_aniTimer) {
        m_aniTimer = new QTimer(this);
        connect(m_aniTimer, &QTimer::timeout, this, &TutorialContentItem::onAniTimeout);
    }
    const QVariantMap frame = m_frames.value(index);
    // The last frame and frames marked "none" change without a transition. One step at interval 0
    // still goes through onAniTimeout() on the next event loop pass, so choosing the following
    // frame stays in one place, while m_animating = false keeps paintTransition() from drawing.
    if (index == m_frames.size() - 1 || frame.value(QStringLiteral("transition")).toString() == QLatin1String("none")) {
        m_steps = 1;
        m_count = 0;
        m_aniTimer->setInterval(0);
        m_aniTimer->setSingleShot(false);
        m_aniTimer->start();
        m_animating = false;
        return;
    }
    // frameTransition scales the number of steps and timerTransition the duration, from a base of
    // 7 steps in 500 ms. Without either, the interval is int(500 / 7) = 71 ms; with
    // frameTransition 2 there are 14 steps of 35 ms.
    m_steps = frame.contains(QStringLiteral("frameTransition"))
                  ? int(7 * frame.value(QStringLiteral("frameTransition")).toDouble())
                  : 7;
    // Fewer than one step has no interval; such a transition runs as one step.
    m_steps = std::max(m_steps, 1);
    m_count = 0;
    const double timer = frame.contains(QStringLiteral("timerTransition"))
                             ? frame.value(QStringLiteral("timerTransition")).toDouble()
                             : 1.0;
    m_aniTimer->setInterval(std::max(0, int(500 * timer / m_steps)));
    m_aniTimer->setSingleShot(false);
    m_aniTimer->start();
    m_animating = true;
}

void TutorialContentItem::onAniTimeout()
{
    m_count += 1;
    // The last tick is not drawn as a transition step: m_animating is cleared and m_current moves
    // on first, so the repaint shows the new frame at rest. With 7 steps, paintTransition() sees
    // m_count from 0 to 6.
    if (m_count >= m_steps) {
        m_aniTimer->stop();
        m_animating = false;
        const QVariantMap frame = m_frames.value(m_current);
        if (frame.contains(QStringLiteral("gotoframe"))) {
            const int go = frame.value(QStringLiteral("gotoframe")).toInt();
            // A negative gotoframe ends playback on this frame. No timer is started, so it stays
            // until the hover ends.
            if (go < 0) {
                emitFrameUpdate();
                return;
            }
            m_current = go;
        } else {
            m_current += 1;
        }
        // Catches both the step past the last frame and a gotoframe beyond the end; either way the
        // loop begins again at 0.
        if (m_current >= m_frames.size())
            m_current = 0;
        if (!m_waitTimer) {
            m_waitTimer = new QTimer(this);
            m_waitTimer->setSingleShot(true);
            connect(m_waitTimer, &QTimer::timeout, this, &TutorialContentItem::onTimeout);
        }
        const QVariantMap next = m_frames.value(m_current);
        // The wait belongs to the frame about to be shown, not the one just left: 500 ms by
        // default, 1000 ms for a timerWait of 2. An explicit 0 goes straight into the next
        // transition, without the wait timer or the repaint below.
        const bool hasWait = next.contains(QStringLiteral("timerWait"));
        const double wait = hasWait ? next.value(QStringLiteral("timerWait")).toDouble() : 1.0;
        if (hasWait && wait == 0) {
            startFrame(m_current);
            return;
        }
        m_waitTimer->start(std::max(0, int(500 * wait)));
    }
    emitFrameUpdate();
}

void TutorialContentItem::onTimeout()
{
    startFrame(m_current);
}

void TutorialContentItem::onClicked()
{
    if (!m_helpId.isEmpty()) {
        openHelpPage(m_helpId);
        // Tells the mouseRelease() in progress that the page is already open; that method clears
        // the flag at its start.
        m_helpOpenedByButton = true;
    }
}

void TutorialContentItem::updateContent(QRect r)
{
    emit update(r.translated(0, m_top));
}

QColor TutorialContentItem::color(const QString& key) const
{
    const QVariant v = m_colors.value(key);
    if (v.type() == QVariant::Color)
        return v.value<QColor>();
    // Accepts values that convert to a colour, such as a name held as a string. A missing key
    // yields an invalid QColor.
    if (v.canConvert<QColor>())
        return v.value<QColor>();
    return QColor();
}

void TutorialContentItem::paintTitle(QPainter* painter)
{
    painter->setPen(QPen(color(QStringLiteral("titleline")), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(4, 31, 28, 31);
    QFont font = painter->font();
    font.setPixelSize(14);
    // The 14 pixel font is not restored here, so it stays on the painter for text drawn after the
    // title.
    painter->setFont(font);
    painter->setPen(QPen(color(QStringLiteral("title")), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawText(41, 35, m_name);
}

void TutorialContentItem::paintButtons(QPainter* painter, const QRect& rect)
{
    for (TutorialImageButton* b : qAsConst(m_buttons)) {
        if (b->rect().intersects(rect))
            b->paint(painter);
    }
}

void TutorialContentItem::paintCommon(QPainter* painter, const QRect& rect)
{
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(color(QStringLiteral("separator")), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(4, 44, m_size.width() + 4, 44);
    paintTitle(painter);
    // Painting order matters: the moving images of the current frame, then the incoming frame over
    // them, then the images marked as static, which thereby stay in place on top during a
    // transition. Buttons come last and cover the frame.
    if (frameRect().intersects(rect)) {
        paintFrame(painter, m_current, QPoint(0, 0), AnimatedPart);
        paintTransition(painter);
        paintFrame(painter, m_current, QPoint(0, 0), StaticPart);
    }
    paintButtons(painter, rect);
}

void TutorialContentItem::paintTransition(QPainter* painter)
{
    if (!m_animating || m_current < 0 || m_current >= m_frames.size())
        return;
    const int wf = frameSpace().width();
    const int k = m_count;
    const int s = std::max(m_steps, 1);
    const QString kind = m_frames.at(m_current).value(QStringLiteral("transition")).toString();
    int d = 0;
    bool fade = false;
    bool again = false;
    if (kind == QLatin1String("swipeleft") || kind == QLatin1String("moveleft")) {
        // The incoming frame enters from the right edge. With wf = 781 and s = 7, d is 781 at k =
        // 0, 670 at k = 1 and 112 at k = 6. For "moveleft" the current frame is drawn again at d -
        // wf, so it is pushed out by the same distance.
        d = wf - int(double(wf) * k / s);
        again = kind == QLatin1String("moveleft");
    } else if (kind == QLatin1String("swiperight") || kind == QLatin1String("moveright")) {
        d = int(double(wf) * k / s);
        again = kind == QLatin1String("moveright");
    } else if (kind == QLatin1String("swiperight_half")) {
        d = int(k * (wf * 0.5) / s);
    } else {
        // A kind not named above, including a missing one, fades: at k = 1 of 7 the next frame has
        // an opacity of about 0.14.
        fade = true;
    }
    if (again)
        paintFrame(painter, m_current, QPoint(d - wf, 0), AnimatedPart);
    int next = m_current + 1;
    if (next >= m_frames.size())
        next = 0;
    if (fade)
        painter->setOpacity(double(k) / s);
    paintFrame(painter, next, QPoint(d, 0), AnimatedPart);
    // Full opacity has to return before paintCommon() draws the static images and the buttons.
    if (fade)
        painter->setOpacity(1.0);
}

void TutorialContentItem::paintFrame(QPainter* painter, int index, const QPoint& offset, Part part)
{
    if (index < 0 || index >= m_frames.size())
        return;
    const QRectF area(frameRect());
    // ReplaceClip discards the caller's clip, so the two are intersected beforehand. The clip is
    // set before the transform because it is in card coordinates, not frame space.
    const QRectF clip = painter->hasClipping() ? painter->clipBoundingRect().intersected(area) : area;
    if (clip.isEmpty())
        return;
    painter->save();
    painter->setClipRect(clip, Qt::ReplaceClip);
    const QRect shown = frameRect();
    const QRect space(QPoint(4, 52), frameSpace());
    // Scales frame space by 0.75 about the centres of both rectangles. QRect::center() is an
    // integer point, so the fit is accurate to a fraction of a pixel: at the default size the
    // centres are (296, 165) and (394, 203), and the frame origin (4, 52) lands at (3.5, 51.75).
    QTransform transform;
    transform.translate(shown.center().x(), shown.center().y());
    transform.scale(0.75, 0.75);
    transform.translate(-space.center().x(), -space.center().y());
    painter->setTransform(transform, true);
    drawFrameImages(painter, m_frames.at(index), frameSpace(), offset, part);
    painter->restore();
}

void TutorialContentItem::drawFrameImages(QPainter* painter, const QVariantMap& frame, const QSize& frameSpace,
                                          const QPoint& offset, Part part)
{
    TutorialResource* resource = TutorialResource::instance();
    const QVariant images = frame.value(QStringLiteral("images"));
    if (images.type() == QVariant::String) {
        // A single image counts as animated, so the static pass draws nothing for it.
        if (part == AnimatedPart) {
            const QImage image = resource->loadImage(images.toString(), false);
            if (!image.isNull())
                painter->drawImage(QPointF(4 + offset.x(), 52 + offset.y()), image);
        }
    } else if (images.type() == QVariant::List) {
        QPoint cursor(4, 52);
        const QVariantList list = images.toList();
        for (const QVariant& item : list) {
            const QVariantMap object = item.toMap();
            const bool isStatic = object.value(QStringLiteral("transition")).toString() == QLatin1String("none");
            // Items of the other part are skipped before the tile cursor moves, as are images that
            // fail to load, so neither leaves a gap in a row of tiles.
            if (isStatic != (part == StaticPart))
                continue;
            const QImage image = resource->loadImage(object.value(QStringLiteral("name")).toString(),
                                                     object.value(QStringLiteral("load")).toBool());
            if (image.isNull())
                continue;
            const QString tile = object.value(QStringLiteral("tile")).toString();
            const int spacing = tile.isEmpty() ? 0 : object.value(QStringLiteral("tile-spacing")).toInt();
            QPoint anchor = tile.isEmpty() ? QPoint(4, 52) : cursor;
            const int iw = image.width();
            const int ih = image.height();
            const QString halign = object.value(QStringLiteral("halign")).toString();
            const QString valign = object.value(QStringLiteral("valign")).toString();
            // Alignment replaces the tile position, and an axis without a value falls back to the
            // origin. An image 100 wide, centred in 781, gets x = 390 - 50 + 4 = 344.
            if (!halign.isEmpty() || !valign.isEmpty()) {
                const int bw = object.contains(QStringLiteral("align-width"))
                                   ? object.value(QStringLiteral("align-width")).toInt()
                                   : frameSpace.width();
                const int bh = object.contains(QStringLiteral("align-height"))
                                   ? object.value(QStringLiteral("align-height")).toInt()
                                   : frameSpace.height();
                int x = 4;
                if (halign == QLatin1String("center"))
                    x = bw / 2 - iw / 2 + 4;
                else if (halign == QLatin1String("right"))
                    x = bw - iw + 4;
                int y = 52;
                if (valign == QLatin1String("middle"))
                    y = bh / 2 - ih / 2 + 52;
                else if (valign == QLatin1String("bottom"))
                    y = bh - ih + 52;
                anchor = QPoint(x, y);
            }
            // The offset goes to the anchor and not to the cursor, where it would add up from tile
            // to tile.
            anchor += offset;
            const QList<double> region = numbers(object.value(QStringLiteral("region")));
            const QRectF source = region.size() >= 4 ? QRectF(region.at(0), region.at(1), region.at(2), region.at(3))
                                                     : QRectF(image.rect());
            const QList<double> pos = numbers(object.value(QStringLiteral("pos")));
            auto drawAt = [&](const QPointF& at) {
                // The source rectangle is in image pixels and the target in frame units: 200
                // source pixels at a ratio of 2 cover 100 units.
                const qreal ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
                painter->drawImage(QRectF(at, source.size() / ratio), image, source);
            };
            if (pos.size() >= 2) {
                // Each x/y pair draws one more copy relative to the anchor; an odd number at the
                // end is ignored.
                for (int k = 0; k + 1 < pos.size(); k += 2)
                    drawAt(QPointF(anchor) + QPointF(pos.at(k), pos.at(k + 1)));
            } else {
                drawAt(QPointF(anchor));
            }
            if (tile == QLatin1String("horizontal"))
                cursor.rx() += iw + spacing;
            else if (tile == QLatin1String("vertical"))
                cursor.ry() += ih + spacing;
        }
    }

    if (part == AnimatedPart && frame.contains(QStringLiteral("spots"))) {
        const QVariantMap spots = frame.value(QStringLiteral("spots")).toMap();
        const QImage image = resource->loadImage(spots.value(QStringLiteral("name")).toString(),
                                                 spots.value(QStringLiteral("load")).toBool());
        if (!image.isNull()) {
            const double r = std::max(1.0, double(image.devicePixelRatio()));
            const QList<double> pos = numbers(spots.value(QStringLiteral("pos")));
            for (int k = 0; k + 1 < pos.size(); k += 2) {
                // Spot positions name the centre of the image. At ratio 2, an image 48 pixels wide
                // is 24 units across, so position 100 gives x = 100 - 12 + 4 = 92.
                const int x = offset.x() + int(pos.at(k) - image.width() / (2 * r)) + 4;
                const int y = offset.y() + int(pos.at(k + 1) - image.height() / (2 * r)) + 52;
                painter->drawImage(QPointF(x, y), image);
            }
        }
    }
}
