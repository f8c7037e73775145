#include "app/intro/TutorialImageButton.h"

#include "app/intro/TutorialResource.h"

#include "common/shell/Themes.h"

#include <QFile>
#include <QPainter>

TutorialImageButton::TutorialImageButton(const QString& name, QObject* card) : QObject(card), m_name(name) {}

bool TutorialImageButton::suffixPresent(const QString& suffix) const
{
    const QString base = TutorialResource::instance()->folder() + QLatin1Char('/') + currentTheme() + QLatin1Char('/');
    return QFile::exists(base + m_name + suffix + QStringLiteral(".png"));
}

QString TutorialImageButton::normalName() const
{
    if (suffixPresent(QStringLiteral("_nor")))
        return m_name + QStringLiteral("_nor");
    if (suffixPresent(QString()))
        return m_name;
    return QString();
}

QString TutorialImageButton::hoverName() const
{
    if (suffixPresent(QStringLiteral("_hov")))
        return m_name + QStringLiteral("_hov");
    return normalName();
}

QString TutorialImageButton::imageName() const
{
    if (m_state == 3)
        return suffixPresent(QStringLiteral("_dis")) ? m_name + QStringLiteral("_dis") : normalName();
    if (m_state == 2)
        return suffixPresent(QStringLiteral("_pre")) ? m_name + QStringLiteral("_pre") : hoverName();
    if (m_state == 1 || m_highlight)
        return hoverName();
    return normalName();
}

void TutorialImageButton::setPos(const QPoint& pos)
{
    m_pos = pos;
    updateGeometry();
}

void TutorialImageButton::updateGeometry()
{
    m_rect = QRect(m_pos, QSize(1, 1));
    const QString image = imageName();
    if (m_name.isEmpty() || image.isEmpty())
        return;
    const QImage img = TutorialResource::instance()->loadImage(currentTheme() + QLatin1Char('/') + image, false);
    if (img.isNull())
        return;
    const qreal ratio = img.devicePixelRatio();
    m_rect = QRect(m_pos, QSize(qRound(img.width() / ratio), qRound(img.height() / ratio)));
}

void TutorialImageButton::paint(QPainter* painter)
{
    const QString image = imageName();
    if (image.isEmpty())
        return;
    const QImage img = TutorialResource::instance()->loadImage(currentTheme() + QLatin1Char('/') + image, true);
    if (!img.isNull())
        painter->drawImage(QPointF(m_pos), img);
}

int TutorialImageButton::restingState() const
{
    if (!m_enabled)
        return 3;
    if (m_pressed)
        return 2;
    return m_hovered ? 1 : 0;
}

void TutorialImageButton::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit update(m_rect);
}

void TutorialImageButton::mouseMove(const QPoint& p)
{
    if (!m_enabled)
        return;
    m_hovered = m_rect.contains(p);
    setState(m_pressed ? 2 : (m_hovered ? 1 : 0));
}

void TutorialImageButton::mousePress(const QPoint& p, Qt::MouseButton button)
{
    if (m_rect.contains(p) && m_enabled && button == Qt::LeftButton) {
        m_pressed = true;
        setState(2);
    }
}

void TutorialImageButton::mouseRelease(const QPoint& p, Qt::MouseButton button)
{
    if (m_rect.contains(p) && m_pressed)
        emit clicked();
    m_pressed = false;
    setState(!m_enabled ? 3 : (m_hovered ? 1 : 0));
}

void TutorialImageButton::reset()
{
    m_hovered = false;
    m_pressed = false;
    setState(m_enabled ? 0 : 3);
}

void TutorialImageButton::setHighlight(bool on)
{
    m_highlight = on;
    setState(restingState());
}
