/*
 * Shows one content widget in a frame that takes its size and sits beside an anchor. A resize or a
 * show leads to updatePlacement(), which reads the stored anchor settings, gets a corner from
 * anchorPoint() and clamps it to the usable area. However a close starts, it ends in closeEvent():
 * the result was set before, is reported there by signals and is then reset to none.
 */
#include "common/widgets/CoPopup.h"

#include "common/widgets/CoColorSpaceFix.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoreUtilIcons.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

CoPopup::CoPopup(QWidget* parent, Qt::WindowFlags flags)
    : QFrame(parent, flags | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    ensureCoreUtilIcons();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The popup always takes its content's size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* inner = new QFrame(this);
    m_innerFrame = inner;
    inner->setObjectName(QStringLiteral("innerFrame"));
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(0);
    layout->addWidget(inner);

    m_closeButton = new CoIconButton(inner);
    m_closeButton->setIconFolder(QStringLiteral(":/res/themes/coreutil"));
    m_closeButton->setIconName(QStringLiteral("popup_close"));
    m_closeButton->setStyleSheet(QStringLiteral(
        "border: none;  min-height: 10px; padding: 6px 6px 0px 0px; margin: 0px; background: transparent;"));
    innerLayout->addWidget(m_closeButton, 0, Qt::AlignRight);

    m_contentArea = new QWidget(inner);
    auto* contentLayout = new QVBoxLayout(m_contentArea);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    innerLayout->addWidget(m_contentArea);

    // The slot is virtual, so the button also reaches an override in a derived class.
    connect(m_closeButton, &CoIconButton::clicked, this, &CoPopup::reject);

    CoColorSpaceFix::instance()->attach(this);
}

void CoPopup::setAnchor(QWidget* anchor, int anchorAlignment, int popupAlignment, int margin)
{
    // Only stores the settings; the popup moves at its next resize or show.
    m_anchor = anchor;
    m_anchorAlignment = anchorAlignment;
    m_popupAlignment = popupAlignment;
    m_margin = margin;
}

void CoPopup::setCloseButtonVisible(bool visible)
{
    // Kept apart from the button's own visibility, which reads false as long as the popup is
    // hidden.
    m_closeButtonVisible = visible;
    m_closeButton->setVisible(visible);
    refreshSize();
}

void CoPopup::setContentWidget(QWidget* widget)
{
    // The cast below relies on the QVBoxLayout that the constructor gave this area. A null widget
    // just empties the area.
    QLayout* layout = m_contentArea->layout();
    // Earlier content leaves the layout but is not deleted.
    for (int i = layout->count() - 1; i >= 0; --i) {
        if (QWidget* old = layout->itemAt(i)->widget())
            layout->removeWidget(old);
    }
    if (widget)
        static_cast<QVBoxLayout*>(layout)->insertWidget(0, widget);
    refreshSize();
    update();
}

void CoPopup::refreshSize()
{
    // Nested layouts of a hidden popup only learn of a change through posted events;
    // drop their cached hints now so the size (and the placement at show) is right at once.
    for (QWidget* w : {m_contentArea, static_cast<QWidget*>(m_innerFrame)}) {
        w->layout()->invalidate();
        w->updateGeometry();
    }
    // The outer layout comes last: its hint is built from the nested ones, and adjustSize() reads
    // it.
    layout()->invalidate();
    adjustSize();
}

void CoPopup::accept()
{
    m_result = 1;
    close();
}

void CoPopup::reject()
{
    m_result = 0;
    close();
}

QPoint CoPopup::anchorPoint(const QRect& rect, int anchorAlignment, int popupAlignment, const QSize& size)
{
    // QRect::right() and bottom() name the last pixel inside, so one is added to start beside the
    // rectangle. With left 100 and width 50, right() is 149, and a popup whose left side meets
    // that edge starts at x = 150.
    int x;
    if (anchorAlignment & Qt::AlignLeft)
        x = rect.left() - ((popupAlignment & Qt::AlignRight) ? 1 : 0);
    else if (anchorAlignment & Qt::AlignRight)
        x = rect.right() + ((popupAlignment & Qt::AlignLeft) ? 1 : 0);
    else
        x = rect.center().x();

    int y;
    if (anchorAlignment & Qt::AlignTop)
        y = rect.top() - ((popupAlignment & Qt::AlignBottom) ? 1 : 0);
    else if (anchorAlignment & Qt::AlignBottom)
        y = rect.bottom() + ((popupAlignment & Qt::AlignTop) ? 1 : 0);
    else
        y = rect.center().y();

    // Steps back from the meeting point to the popup's corner. At x = 200 and width 80, left gives
    // 200, right 120 and centred 160.
    if (!(popupAlignment & Qt::AlignLeft))
        x -= (popupAlignment & Qt::AlignRight) ? size.width() : size.width() / 2;
    if (!(popupAlignment & Qt::AlignTop))
        y -= (popupAlignment & Qt::AlignBottom) ? size.height() : size.height() / 2;
    return QPoint(x, y);
}

void CoPopup::updatePlacement()
{
    QWidget* reference = m_anchor ? m_anchor.data() : parentWidget();
    QScreen* screen = nullptr;
    if (reference) {
        screen = QGuiApplication::screenAt(reference->mapToGlobal(reference->rect().center()));
        if (!screen)
            screen = reference->screen();
    } else {
        screen = this->screen();
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect area = screen->availableGeometry();
    // A popup that is not a window of its own is drawn only inside its parent: it is kept
    // there, and placed in the parent's coordinates.
    QWidget* host = isWindow() ? nullptr : parentWidget();
    if (host) {
        const QRect inside(host->mapToGlobal(QPoint(0, 0)), host->size());
        // A parent wholly outside the usable screen area leaves no overlap, so its own rectangle
        // is the limit.
        area = area.intersects(inside) ? area & inside : inside;
    }
    const QSize size = this->size();
    const int w = size.width();
    const int h = size.height();

    QPoint p;
    if (m_anchor) {
        QRect r = m_anchor->rect().adjusted(-m_margin, -m_margin, m_margin, m_margin);
        r.moveTopLeft(m_anchor->mapToGlobal(r.topLeft()));
        p = anchorPoint(r, m_anchorAlignment, m_popupAlignment, size);
        // Too low: try the opposite side. With the area's bottom at 1039 and an anchor at y =
        // 1000, 20 high, a popup 100 high would start at 1020; flipped, it starts at 1000 - 1 -
        // 100 = 899. If the flipped place starts above the area, the first one stays and is
        // clamped below.
        if (p.y() + h > area.bottom() && (m_popupAlignment & Qt::AlignTop)) {
            int flippedAnchor = m_anchorAlignment;
            if (flippedAnchor & Qt::AlignBottom)
                flippedAnchor = (flippedAnchor & ~int(Qt::AlignBottom)) | Qt::AlignTop;
            const int flippedPopup = (m_popupAlignment & ~int(Qt::AlignTop)) | Qt::AlignBottom;
            const QPoint flipped = anchorPoint(r, flippedAnchor, flippedPopup, size);
            if (flipped.y() >= area.top())
                p = flipped;
        }
    } else {
        p = host ? host->mapToGlobal(pos()) : pos();
    }

    // Left and top are corrected last, so a popup larger than the area still shows its top left
    // corner.
    if (p.x() + w > area.right())
        p.setX(area.right() - w);
    if (p.y() + h > area.bottom())
        p.setY(area.bottom() - h);
    if (p.x() < area.left())
        p.setX(area.left());
    if (p.y() < area.top())
        p.setY(area.top());
    move(host ? host->mapFromGlobal(p) : p);
}

void CoPopup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QFrame::keyPressEvent(event);
}

void CoPopup::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    updatePlacement();
}

void CoPopup::closeEvent(QCloseEvent* event)
{
    // close() sends this event before it hides the widget, so slots run while the popup is still
    // visible and result() is still set.
    QFrame::closeEvent(event);
    emit closed();
    if (m_result == 1)
        emit accepted();
    else if (m_result == 0)
        emit rejected();
    // Another plain close() without a show in between emits closed() alone.
    m_result = -1;
}

void CoPopup::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    updatePlacement();
    emit visibilityChanged(true);
    m_result = 1;
}

void CoPopup::hideEvent(QHideEvent* event)
{
    // A plain hide() also ends here, without reporting a result.
    QFrame::hideEvent(event);
    emit visibilityChanged(false);
}
