/*
 * Extends the base card with a screencast button inside the frame area and the location name
 * beside it. Hovering lights the button and changes the text colour; both button signals go to
 * base class slots, so a click opens the help page and a redraw request reaches the column.
 */
#include "app/intro/TutorialContentItemLabel.h"

#include "app/intro/TutorialImageButton.h"

#include <QPainter>

TutorialContentItemLabel::TutorialContentItemLabel(QWidget* frame) : TutorialContentItem(frame) {}

int TutorialContentItemLabel::height() const
{
    return m_size.height() + 62;
}

void TutorialContentItemLabel::createButtons()
{
    // Appends without checking for an existing button, so a second call would add a duplicate.
    auto* screencast = new TutorialImageButton(QStringLiteral("tutorial_screencast"), this);
    screencast->setPos(QPoint(12, 60));
    connect(screencast, &TutorialImageButton::clicked, this, &TutorialContentItem::onClicked);
    connect(screencast, &TutorialImageButton::update, this, &TutorialContentItem::updateContent);
    m_buttons.append(screencast);
}

void TutorialContentItemLabel::paint(QPainter* painter, const QRect& rect)
{
    // Also true for a tutorial without frames, which then draws not even its title.
    if (m_current >= m_frames.size())
        return;
    paintCommon(painter, rect);
    if (m_locationName.isEmpty())
        return;
    const TutorialImageButton* screencast = button(QStringLiteral("tutorial_screencast"));
    const QSize b = screencast ? screencast->rect().size() : QSize(10, 10);
    painter->setPen(QPen(color(m_hovered ? QStringLiteral("labelseltext") : QStringLiteral("labeltext")), 1));
    painter->drawText(b.width() + 20, b.height() / 2 + 64, m_locationName);
}

void TutorialContentItemLabel::startHover()
{
    if (m_hovered)
        return;
    TutorialContentItem::startHover();
    for (TutorialImageButton* b : qAsConst(m_buttons))
        b->setHighlight(true);
}

void TutorialContentItemLabel::stopHover()
{
    // The base call is still needed when not hovered, as it cancels a pending press.
    if (!m_hovered) {
        TutorialContentItem::stopHover();
        return;
    }
    TutorialContentItem::stopHover();
    for (TutorialImageButton* b : qAsConst(m_buttons)) {
        b->setHighlight(false);
        emit update(b->rect().translated(0, m_top));
    }
}
