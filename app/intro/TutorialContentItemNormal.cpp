#include "app/intro/TutorialContentItemNormal.h"

#include "app/intro/TutorialImageButton.h"

#include <QFontMetricsF>
#include <QPainter>

TutorialContentItemNormal::TutorialContentItemNormal(QWidget* frame) : TutorialContentItem(frame) {}

int TutorialContentItemNormal::height() const
{
    return m_size.height() + 108;
}

void TutorialContentItemNormal::createButtons()
{
    const int w = m_size.width();
    const int h = m_size.height();
    if (!m_location.isEmpty() || !m_locationName.isEmpty()) {
        auto* location = new TutorialImageButton(QStringLiteral("tutorial_location"), this);
        location->setPos(QPoint(4, h + 60));
        m_buttons.append(location);
    }
    auto* screencast = new TutorialImageButton(QStringLiteral("tutorial_screencast"), this);
    screencast->setPos(QPoint(0, 0));
    const int bw = screencast->rect().width();
    screencast->setPos(QPoint(w - bw + 4, h + 60));
    connect(screencast, &TutorialImageButton::clicked, this, &TutorialContentItem::onClicked);
    connect(screencast, &TutorialImageButton::update, this, &TutorialContentItem::updateContent);
    m_buttons.append(screencast);
}

void TutorialContentItemNormal::paint(QPainter* painter, const QRect& rect)
{
    if (m_current >= m_frames.size())
        return;
    paintCommon(painter, rect);
    const int y = m_size.height() + 78;
    int x2 = 104;
    if (!m_location.isEmpty()) {
        painter->setPen(QPen(color(QStringLiteral("location")), 1));
        painter->drawText(104, y, m_location);
        QFont font = painter->font();
        font.setPixelSize(14);
        x2 = 104 + int(QFontMetricsF(font).horizontalAdvance(m_location));
    }
    if (!m_locationName.isEmpty()) {
        painter->setPen(QPen(color(QStringLiteral("locationname")), 1));
        painter->drawText(x2, y, m_locationName);
    }
}
