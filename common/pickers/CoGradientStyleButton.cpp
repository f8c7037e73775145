/*
 * Shows four checkable icon buttons in a row, one checked at a time, and keeps the chosen gradient
 * style as a number. A click goes through the button group to onStyleChanged, which stores the id
 * and emits styleChanged, while setStyle works in the other direction and emits nothing.
 * CoGradientData translates between ids and names.
 */
#include "common/pickers/CoGradientStyleButton.h"

#include "common/pickers/CoGradientData.h"
#include "common/widgets/CoIconButton.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSignalBlocker>

CoGradientStyleButton::CoGradientStyleButton(QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    struct Entry {
        const char* icon;
        QString tip;
    };
    const Entry entries[4] = {
        {"editor_gradient_type_linear", tr("filter/lineargradient")},
        {"editor_gradient_type_radial", tr("filter/radialgradient")},
        {"editor_gradient_type_conical", tr("filter/angulargradient")},
        {"editor_gradient_type_reflected", tr("filter/reflectedgradient")},
    };
    // The position in entries is the button's group id and so the style id; reordering the entries
    // changes what each id selects.
    for (int id = 0; id < 4; ++id) {
        auto* button = new CoIconButton(QLatin1String(entries[id].icon), this);
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setCheckable(true);
        button->setToolTip(entries[id].tip);
        m_group->addButton(button, id);
        layout->addWidget(button);
    }
    m_group->button(0)->setChecked(true);
    connect(m_group, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &CoGradientStyleButton::onStyleChanged);
}

// Clicking the button that is already checked also lands here, so styleChanged can repeat the
// current id.
void CoGradientStyleButton::onStyleChanged(int id)
{
    m_style = id;
    emit styleChanged(id);
}

void CoGradientStyleButton::setStyle(int id)
{
    m_style = id;
    if (QAbstractButton* button = m_group->button(id)) {
        const QSignalBlocker blocker(m_group);
        button->setChecked(true);
    }
}

void CoGradientStyleButton::setStyleName(const QString& name)
{
    setStyle(CoGradientData::styleFromName(name));
}

QString CoGradientStyleButton::styleName() const
{
    return CoGradientData::styleName(m_style);
}

// Ids without a button are ignored. Disabling the checked button leaves the current style as it
// is.
void CoGradientStyleButton::setStyleEnabled(int id, bool enabled)
{
    if (QAbstractButton* button = m_group->button(id))
        button->setEnabled(enabled);
}
