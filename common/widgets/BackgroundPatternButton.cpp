/*
 * Keeps a checkable button and a property of a target widget in step, without owning the target. A
 * click sets the property, restyles and repaints the target, and then emits changed(), so
 * listeners find the target already updated.
 */
#include "common/widgets/BackgroundPatternButton.h"

#include <QStyle>
#include <QVariant>

BackgroundPatternButton::BackgroundPatternButton(QWidget* parent)
    : CoIconButton(QStringLiteral("bg_pattern_switch"), parent)
{
    setCheckable(true);
    setChecked(false);
    setToolTip(tr("background"));
    setProperty("_style", QStringLiteral("minIcon"));
    connect(this, &QAbstractButton::clicked, this, &BackgroundPatternButton::onButtonClicked);
}

void BackgroundPatternButton::setTarget(QWidget* target)
{
    // The old target must be let go first, or its later destruction would clear the pointer to the
    // new one.
    if (m_target)
        disconnect(m_target, &QObject::destroyed, this, &BackgroundPatternButton::onTargetDestroyed);
    m_target = target;
    if (m_target)
        connect(m_target, &QObject::destroyed, this, &BackgroundPatternButton::onTargetDestroyed);
}

void BackgroundPatternButton::onButtonClicked()
{
    if (m_target) {
        m_target->setProperty("_backgroundPattern", isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        // Property selectors are only looked at when the style polishes the widget.
        m_target->style()->unpolish(m_target);
        m_target->style()->polish(m_target);
        m_target->update();
    }
    // Reported without a target as well.
    emit changed(isChecked());
}

void BackgroundPatternButton::onTargetDestroyed()
{
    m_target = nullptr;
}
