#include "tools/batch/BatchControlFilmListFrame.h"

#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/IconTools.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

BatchControlFilmListFrame::BatchControlFilmListFrame(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("listFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < SlotCount; ++i) {
        Slot s;
        auto* row = new QFrame(this);
        row->setObjectName(QStringLiteral("row"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);
        s.leftBox = new QStackedWidget(row);
        s.leftBox->setObjectName(QStringLiteral("leftBox"));
        s.addButton = new CoIconButton(QStringLiteral("editor_plus"), s.leftBox);
        s.addButton->setProperty("_style", QStringLiteral("minIcon"));
        s.checkBox = new QCheckBox(s.leftBox);
        s.leftBox->addWidget(s.addButton);
        s.leftBox->addWidget(s.checkBox);
        s.titleButton = new CoIconButton(row);
        s.titleButton->setObjectName(QStringLiteral("titleButton"));
        s.titleButton->setEnabled(false);
        WheelEventEater::instance()->attach(s.titleButton);
        s.deleteButton = new CoIconButton(QStringLiteral("batch_close"), row);
        s.deleteButton->setProperty("_style", QStringLiteral("minIcon"));
        s.deleteButton->setEnabled(false);
        s.deleteButton->hide();
        rowLayout->addWidget(s.leftBox);
        rowLayout->addWidget(s.titleButton, 1, Qt::AlignVCenter);
        rowLayout->addWidget(s.deleteButton);
        for (QWidget* w : {static_cast<QWidget*>(s.addButton), static_cast<QWidget*>(s.checkBox),
                           static_cast<QWidget*>(s.titleButton), static_cast<QWidget*>(s.deleteButton)})
            w->setProperty("_slotIndex", i);
        connect(s.addButton, &CoIconButton::clicked, this, &BatchControlFilmListFrame::onAddButtonClicked);
        connect(s.checkBox, &QCheckBox::clicked, this, &BatchControlFilmListFrame::onCheckBoxClicked);
        connect(s.titleButton, &CoIconButton::clicked, this, &BatchControlFilmListFrame::onTitleButtonClicked);
        connect(s.deleteButton, &CoIconButton::clicked, this, &BatchControlFilmListFrame::onDeleteButtonClicked);
        connect(s.checkBox, &QCheckBox::toggled, s.titleButton, &CoIconButton::setEnabled);
        s.leftBox->setCurrentIndex(0);
        layout->addWidget(row);
        m_slots.append(s);
    }
}

ActionProperty BatchControlFilmListFrame::actionProperty(int index) const
{
    return index >= 0 && index < m_slots.size() ? m_slots[index].action : ActionProperty();
}

QList<ActionProperty> BatchControlFilmListFrame::checkedActions() const
{
    return checkedActionsBefore(m_slots.size());
}

QList<ActionProperty> BatchControlFilmListFrame::checkedActionsBefore(int count) const
{
    QList<ActionProperty> list;
    for (int i = 0; i < qMin(count, m_slots.size()); ++i) {
        if (m_slots[i].checkBox->isChecked() && !m_slots[i].action.parameters().isEmpty())
            list.append(m_slots[i].action);
    }
    return list;
}

QCheckBox* BatchControlFilmListFrame::checkBox(int index) const
{
    return m_slots.value(index).checkBox;
}

CoIconButton* BatchControlFilmListFrame::titleButton(int index) const
{
    return m_slots.value(index).titleButton;
}

CoIconButton* BatchControlFilmListFrame::deleteButton(int index) const
{
    return m_slots.value(index).deleteButton;
}

CoIconButton* BatchControlFilmListFrame::addButton(int index) const
{
    return m_slots.value(index).addButton;
}

QStackedWidget* BatchControlFilmListFrame::leftBox(int index) const
{
    return m_slots.value(index).leftBox;
}

int BatchControlFilmListFrame::senderIndex() const
{
    auto* w = qobject_cast<QWidget*>(sender());
    if (!w)
        return -1;
    bool ok = false;
    const int index = w->property("_slotIndex").toInt(&ok);
    return ok && index >= 0 && index < m_slots.size() ? index : -1;
}

void BatchControlFilmListFrame::onAddButtonClicked()
{
    const int index = senderIndex();
    if (index < 0)
        return;
    clearHoverState(m_slots[index].addButton);
    emit addRequested(index);
}

void BatchControlFilmListFrame::onTitleButtonClicked()
{
    const int index = senderIndex();
    if (index >= 0)
        emit editRequested(index);
}

void BatchControlFilmListFrame::onCheckBoxClicked(bool)
{
    if (senderIndex() >= 0)
        emit changed();
}

void BatchControlFilmListFrame::onDeleteButtonClicked()
{
    const int index = senderIndex();
    if (index < 0)
        return;
    clearHoverState(m_slots[index].deleteButton);
    setActionProperty(index, ActionProperty());
    emit changed();
}

void BatchControlFilmListFrame::showSlot(int index, bool enabled)
{
    Slot& s = m_slots[index];
    const bool filled = !s.action.parameters().isEmpty();
    s.leftBox->setCurrentIndex(filled ? 1 : 0);
    s.checkBox->setChecked(filled && enabled);
    s.titleButton->setText(filled ? s.action.text() : QString());
    s.titleButton->setEnabled(filled && enabled);
    s.deleteButton->setEnabled(filled);
    s.deleteButton->setVisible(filled);
}

bool BatchControlFilmListFrame::setActionProperty(int index, ActionProperty actionProperty)
{
    if (index < 0 || index >= m_slots.size())
        return false;
    m_slots[index].action = actionProperty;
    showSlot(index, true);
    return true;
}

QVariantList BatchControlFilmListFrame::actionList() const
{
    QVariantList list;
    for (const Slot& s : m_slots) {
        QVariantMap entry;
        entry.insert(QStringLiteral("action"), s.action.name());
        entry.insert(QStringLiteral("actionName"), s.action.text());
        entry.insert(QStringLiteral("parameters"), s.action.parameters());
        entry.insert(QStringLiteral("enabled"), s.checkBox->isChecked());
        list.append(entry);
    }
    return list;
}

void BatchControlFilmListFrame::setActionList(const QVariant& value)
{
    const QVariantList list = value.toList();
    for (int i = 0; i < m_slots.size(); ++i) {
        ActionProperty action;
        bool enabled = false;
        if (i < list.size()) {
            const QVariantMap entry = list[i].toMap();
            action = ActionProperty(entry.value(QStringLiteral("action")).toString(),
                                    entry.value(QStringLiteral("parameters")).toMap());
            action.setText(entry.value(QStringLiteral("actionName")).toString());
            enabled = entry.value(QStringLiteral("enabled")).toBool();
        }
        m_slots[i].action = action;
        showSlot(i, enabled);
    }
}
