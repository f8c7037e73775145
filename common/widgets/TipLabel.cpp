/*
 * Keeps a single tool-tip window through a file-level pointer that the constructor sets and the
 * destructor clears. showText reuses the label while it is visible and otherwise builds a new one,
 * then applies text, tracked rectangle and position in that order. Events seen through an
 * application-wide filter and two timers end the tip, either after a short delay or at once.
 */
#include "common/widgets/TipLabel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QTimerEvent>
#include <QToolTip>

namespace {
TipLabel* g_current = nullptr;
const int HideDelay = 300;
}

TipLabel::TipLabel(const QString& text, QWidget* widget, int msecDisplayTime)
    : QLabel(widget, Qt::ToolTip | Qt::BypassGraphicsProxyWidget)
    , m_widget(widget)
{
    // The old label goes first: its destructor clears g_current, which the next line then points
    // at this one.
    delete g_current;
    g_current = this;

    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    const QPalette tip = QToolTip::palette();
    // name() gives #rrggbb, so any alpha in the palette colours is dropped.
    setStyleSheet(QStringLiteral("background: %1; color: %2;")
                      .arg(tip.color(QPalette::ToolTipBase).name(), tip.color(QPalette::ToolTipText).name()));
    ensurePolished();
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setFrameStyle(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft);
    setIndent(1);
    qApp->installEventFilter(this);
    // The style hint runs from 0 to 255; 255 becomes 1.0, fully opaque.
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
    setMouseTracking(true);
    updateTip(text, msecDisplayTime);
}

TipLabel::~TipLabel()
{
    if (g_current == this)
        g_current = nullptr;
}

TipLabel* TipLabel::current()
{
    return g_current;
}

void TipLabel::updateTip(const QString& text, int msecDisplayTime)
{
    setWordWrap(false);
    setText(text);
    QSize extra(1, 0);
    const QFontMetrics fm(font());
    // Fonts with a 2-pixel descent clip their last row without the extra pixel.
    if (fm.descent() == 2 && fm.ascent() >= 11)
        extra.rheight() += 1;
    resize(sizeHint() + extra);
    // Zero or a negative time means automatic: 150 characters give 10000 + 40 * 50 = 12000 ms, and
    // up to 100 characters give 10000.
    m_expireInterval = msecDisplayTime > 0 ? msecDisplayTime : 10000 + 40 * qMax(0, text.length() - 100);
    m_expireTimer.start(m_expireInterval, this);
    // New content cancels a pending hide, so a reused tip stays up.
    m_hideTimer.stop();
}

void TipLabel::setTipRect(QWidget* widget, const QRect& rect)
{
    // A null rect needs no widget and turns position tracking off; any other rect is in the
    // widget's coordinates.
    if (!rect.isNull() && !widget) {
        qWarning("ToolTip::setTipRect: Cannot pass null widget if rect is set");
        return;
    }
    m_widget = widget;
    m_rect = rect;
}

// Needs the final size, so updateTip must have run before.
void TipLabel::placeTip(const QPoint& globalPos, QWidget* widget)
{
    QScreen* screen = nullptr;
    QScreen* primary = QGuiApplication::primaryScreen();
    // With several screens the cursor position picks the screen; with one, the widget's own screen
    // serves.
    const bool virtualDesktop = primary && primary->virtualSiblings().size() > 1;
    if (virtualDesktop || !widget)
        screen = QGuiApplication::screenAt(globalPos);
    else
        screen = widget->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);

    QPoint p = globalPos + QPoint(2, 16);
    // Flips to the other side of the cursor. At x 1800 on a 1920 wide screen, a 200 wide tip
    // starts at 1802, would end at 2002, and moves to 1598.
    if (p.x() + width() > s.x() + s.width())
        p.rx() -= 4 + width();
    if (p.y() + height() > s.y() + s.height())
        p.ry() -= 24 + height();
    if (p.y() < s.y())
        p.setY(s.y());
    // Last clamps for tips that fit on neither side. The left edge is set after the right one, so
    // an overwide tip keeps its start visible.
    if (p.x() + width() > s.x() + s.width())
        p.setX(s.x() + s.width() - width());
    if (p.x() < s.x())
        p.setX(s.x());
    if (p.y() + height() > s.y() + s.height())
        p.setY(s.y() + s.height() - height());
    move(p);
}

void TipLabel::showText(const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& rect,
                        int msecDisplayTime)
{
    // A label that was closed but still awaits deletion is not visible; it is replaced below and
    // deleted by the new one's constructor.
    if (g_current && g_current->isVisible()) {
        if (text.isEmpty()) {
            g_current->hideTip();
            return;
        }
        const QPoint local = widget ? widget->mapFromGlobal(globalPos) : globalPos;
        // Same text, same widget and still inside the rectangle: nothing moves and neither timer
        // restarts.
        if (g_current->text() == text && widget == g_current->m_widget
            && (g_current->m_rect.isNull() || g_current->m_rect.contains(local)))
            return;
        g_current->updateTip(text, msecDisplayTime);
        g_current->setTipRect(widget, rect);
        g_current->placeTip(globalPos, widget);
        return;
    }
    if (text.isEmpty())
        return;
    TipLabel* label = new TipLabel(text, widget, msecDisplayTime);
    label->setTipRect(widget, rect);
    label->placeTip(globalPos, widget);
    label->setObjectName(QStringLiteral("qtooltip_label"));
    label->showNormal();
}

void TipLabel::hideTip()
{
    // A running timer is left alone, so repeated mouse moves cannot postpone the hide.
    if (!m_hideTimer.isActive())
        m_hideTimer.start(HideDelay, this);
}

void TipLabel::hideTipImmediately()
{
    m_hideTimer.stop();
    m_expireTimer.stop();
    close();
    // Deletion is deferred because this runs inside the label's own event handlers.
    deleteLater();
}

void TipLabel::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_hideTimer.timerId() || event->timerId() == m_expireTimer.timerId()) {
        hideTipImmediately();
        return;
    }
    QLabel::timerEvent(event);
}

// Sees the events of the whole application and returns false, so none is swallowed.
bool TipLabel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Close:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        // Our own close arrives here too; only react while still shown.
        if (isVisible() && watched != this)
            hideTipImmediately();
        break;
    case QEvent::Leave:
        hideTip();
        break;
    case QEvent::MouseMove:
        // The event position is relative to the watched object, so it can be compared with m_rect
        // just when that object is m_widget.
        if (watched == m_widget && !m_rect.isNull()) {
            const QPoint pos = static_cast<QMouseEvent*>(event)->pos();
            if (!m_rect.contains(pos))
                hideTip();
        }
        break;
    default:
        break;
    }
    return false;
}

void TipLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_rect.isNull()) {
        QPoint pos = event->globalPos();
        // The cursor is over the tip itself here, so its position is mapped into the widget that
        // m_rect refers to.
        if (m_widget)
            pos = m_widget->mapFromGlobal(pos);
        if (!m_rect.contains(pos))
            hideTip();
    }
    QLabel::mouseMoveEvent(event);
}

void TipLabel::paintEvent(QPaintEvent* event)
{
    QStylePainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    painter.drawPrimitive(QStyle::PE_PanelTipLabel, option);
    // QLabel opens its own painter on this widget next, so this one has to end first.
    painter.end();
    QLabel::paintEvent(event);
}

void TipLabel::resizeEvent(QResizeEvent* event)
{
    QStyleHintReturnMask mask;
    QStyleOption option;
    option.initFrom(this);
    // The mask depends on the size, hence it is renewed at each resize.
    if (style()->styleHint(QStyle::SH_ToolTip_Mask, &option, this, &mask))
        setMask(mask.region);
    QLabel::resizeEvent(event);
}
