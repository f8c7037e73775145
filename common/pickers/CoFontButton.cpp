/*
 * Paints a font family's name with a drop-down arrow and opens a new popup on each click. The
 * popup reports names through nameChanged, which the button stores, shows and passes on as
 * fontChanged. Those reports include previews, and a cancelled popup reports its starting name
 * again, so listeners must expect several signals for one click. Setting the font from code goes
 * through the same setName() but emits nothing.
 */
#include "common/pickers/CoFontButton.h"

#include "common/widgets/IconTools.h"

#include "common/pickers/CoFontButtonPrivate.h"
#include "common/pickers/CoFontNameCache.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>

CoFontButton::CoFontButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    // Moves must arrive with no button held: a click clears m_hovered, and the next move is what
    // lights the button again if the pointer never left it.
    setMouseTracking(true);
    connect(this, &QAbstractButton::clicked, this, &CoFontButton::onButtonClicked);
}

void CoFontButton::setCurrentFont(const QFont& font)
{
    setName(font.family());
}

void CoFontButton::setName(const QString& name)
{
    m_name = name;
    // A family the machine lacks still shows its own name: the user chose it, and the text
    // keeps it whatever draws it here.
    m_shownName = CoFontNameCache::displayName(name);
    update();
}

void CoFontButton::setPopupAnchor(QWidget* anchor, int anchorAlignment, int popupAlignment, int margin)
{
    m_anchor = anchor;
    m_anchorAlignment = anchorAlignment;
    m_popupAlignment = popupAlignment;
    m_margin = margin;
}

void CoFontButton::setBorderColor(const QColor& color)
{
    m_borderColor = color;
    update();
}

void CoFontButton::setHoverColor(const QColor& color)
{
    m_hoverColor = color;
    update();
}

QSize CoFontButton::sizeHint() const
{
    return QSize(160, fontMetrics().height() + 12);
}

void CoFontButton::onButtonClicked()
{
    m_hovered = false;
    update();
    auto* popup = new CoFontButtonPrivate::Popup(m_visibleRows, window());
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setTracking(m_tracking);
    // Must come before show(), since the popup's showEvent() selects this name in both of its
    // lists.
    popup->setCurrentName(m_name);
    connect(popup, &CoFontButtonPrivate::Popup::nameChanged, this, &CoFontButton::onNameChanged);
    // m_anchor is a guarded pointer, so an anchor widget that has been destroyed reads as null and
    // the popup hangs from the button itself.
    if (m_anchor)
        popup->setAnchor(m_anchor, m_anchorAlignment, m_popupAlignment, m_margin);
    else
        popup->setAnchor(this, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->show();
    popup->raise();
}

void CoFontButton::onNameChanged(QString name)
{
    setName(name);
    emit fontChanged(QFont(name, -1, -1, false));
}

void CoFontButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect r = contentsRect();
    painter.setPen(Qt::NoPen);
    painter.fillRect(r, palette().window());

    const QRect inner = r.adjusted(4, 0, -4, 0);
    painter.save();
    painter.setClipRect(inner);
    const QString& text = m_shownName;
    painter.setPen((m_hovered && isEnabled()) ? m_hoverColor : palette().color(QPalette::Text));
    painter.setBrush(Qt::NoBrush);
    const QFontMetrics fm = fontMetrics();
    // Sixteen pixels are kept for the arrow, which is drawn in the same rectangle: at a width of
    // 160 without margins, inner is 152 and the text gets 136 before it is elided.
    const int room = inner.width() - 16;
    QString shown = text;
    if (fm.horizontalAdvance(text) > room) {
        shown = fm.elidedText(text, Qt::ElideRight, room);
        // The tooltip is set only while the name is cut; event() takes an empty one as the sign
        // that there is nothing to show.
        setToolTip(text);
    } else {
        setToolTip(QString());
    }
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("\u25BC"));
    painter.restore();

    QPen pen(m_borderColor, property("_selected").toBool() ? 5 : 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
}

bool CoFontButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        if (!toolTip().isEmpty()) {
            showWidgetToolTip(this, QPoint(0, -36), toolTip());
            event->accept();
        } else {
            event->ignore();
        }
        return true;
    case QEvent::Enter:
        if (!m_hovered) {
            m_hovered = true;
            update();
        }
        break;
    case QEvent::Leave:
        if (m_hovered) {
            m_hovered = false;
            update();
        }
        break;
    case QEvent::MouseMove:
        if (!m_hovered) {
            m_hovered = true;
            update();
        }
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}
