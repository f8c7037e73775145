/*
 * Builds one checkable button per style in an exclusive group and ties each to its style by the
 * name held in a property. A click rebuilds the style from that name and emits it; setCurrentStyle
 * just moves the check mark.
 */
#include "browser/explorer/BackgroundStyleWidget.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QToolButton>

BackgroundStyleWidget::BackgroundStyleWidget(QWidget* parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_group->setExclusive(true);
    const QList<StyleResource::BackgroundStyle> styles = StyleResource::backgroundStyles();
    for (int i = 0; i < styles.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setChecked(i == 0);
        button->setProperty("_id", styles.at(i).name);
        button->setStyleSheet(QStringLiteral("QToolButton { %1; } QToolButton:disabled { background: transparent; }")
                                  .arg(styles.at(i).css));
        m_group->addButton(button);
        // Five columns: style 7 lands in row 1, column 2.
        layout->addWidget(button, i / 5, i % 5);
    }
    connect(m_group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &BackgroundStyleWidget::onButtonClicked);
}

void BackgroundStyleWidget::onButtonClicked()
{
    QAbstractButton* checked = m_group->checkedButton();
    const QString id = checked ? checked->property("_id").toString() : QString();
    emit backgroundStyleChanged(StyleResource::BackgroundStyle(id));
}

// Emits nothing, since setChecked does not raise buttonClicked. A name that no button carries
// leaves the present choice as it is.
void BackgroundStyleWidget::setCurrentStyle(const QString& name)
{
    const QList<QAbstractButton*> buttons = m_group->buttons();
    for (QAbstractButton* b : buttons) {
        if (b->property("_id").toString() == name)
            b->setChecked(true);
    }
    // The first button is the fallback when none is checked at all.
    if (!m_group->checkedButton() && !buttons.isEmpty())
        buttons.first()->setChecked(true);
}
