#include "common/widgets/CoTrackingComboBox.h"

#include "common/widgets/CoComboBoxDelegate.h"

#include <QAbstractItemView>
#include <QEvent>

CoTrackingComboBox::CoTrackingComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setItemDelegate(new CoComboBoxDelegate(this));
    connect(this, QOverload<int>::of(&QComboBox::highlighted), this, &CoTrackingComboBox::onHighlighted);
}

void CoTrackingComboBox::setTracking(bool on)
{
    if (m_tracking == on)
        return;
    m_tracking = on;
    if (on)
        view()->installEventFilter(this);
    else
        view()->removeEventFilter(this);
    m_trackedIndex = -1;
}

int CoTrackingComboBox::currentIndex() const
{
    return m_trackedIndex >= 0 ? m_trackedIndex : QComboBox::currentIndex();
}

void CoTrackingComboBox::onHighlighted(int index)
{
    if (!m_tracking)
        return;
    m_trackedIndex = index;
    emit currentIndexChanged(index);
}

bool CoTrackingComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (m_tracking && m_trackedIndex >= 0 && watched == view() && event->type() == QEvent::Hide) {
        const int tracked = m_trackedIndex;
        m_trackedIndex = -1;
        // Listeners show every reported index, so send them back to the real choice.
        const int real = QComboBox::currentIndex();
        if (real != tracked)
            emit currentIndexChanged(real);
    }
    return QComboBox::eventFilter(watched, event);
}
