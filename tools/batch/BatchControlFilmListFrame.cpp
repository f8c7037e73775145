/*
 * Keeps a fixed set of slots, pairing the row widgets of each with the action it holds, and
 * converts them to and from the list stored in the settings. Clicks on the row widgets are mapped
 * back to a slot by senderIndex and leave as addRequested, editRequested or changed. The owner
 * answers a request by calling setActionProperty, which redraws the slot through showSlot. Neither
 * setActionProperty nor setActionList emits a signal, so their caller has to announce the change.
 */
#include "tools/batch/BatchControlFilmListFrame.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/IconTools.h"
#include "tools/batch/BatchListSlotRow.h"

#include <QCheckBox>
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
        // Assigns the widget part of the slot alone; its action stays default-constructed, which
        // is the empty state.
        static_cast<BatchListSlotRow&>(s) = BatchListSlotRow::create(this, layout, i);
        connect(s.addButton, &CoIconButton::clicked, this, &BatchControlFilmListFrame::onAddButtonClicked);
        connect(s.checkBox, &QCheckBox::clicked, this, &BatchControlFilmListFrame::onCheckBoxClicked);
        connect(s.titleButton, &CoIconButton::clicked, this, &BatchControlFilmListFrame::onTitleButtonClicked);
        connect(s.deleteButton, &CoIconButton::clicked, this, &BatchControlFilmListFrame::onDeleteButtonClicked);
        // Bound to toggled, so the title button also follows setChecked calls from code, not just
        // clicks.
        connect(s.checkBox, &QCheckBox::toggled, s.titleButton, &CoIconButton::setEnabled);
        s.leftBox->setCurrentIndex(0);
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
    // The result keeps slot order and leaves out unchecked or empty slots. With count 2, slot 0
    // unchecked and slot 1 filled and checked, it holds one action. qMin cuts a count beyond the
    // last slot.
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

// Works only while a slot called by a signal is running, because it depends on sender(); the
// handlers take a negative result as "no slot".
int BatchControlFilmListFrame::senderIndex() const
{
    return BatchListSlotRow::senderIndex(sender(), m_slots.size());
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

// setChecked raises toggled but not clicked, so filling slots from code does not end up here and
// emits no changed.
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

// The index must be valid; setActionProperty tests it and setActionList loops within the list. An
// empty slot comes out unchecked whatever enabled says.
void BatchControlFilmListFrame::showSlot(int index, bool enabled)
{
    Slot& s = m_slots[index];
    const bool filled = !s.action.parameters().isEmpty();
    s.leftBox->setCurrentIndex(filled ? 1 : 0);
    s.checkBox->setChecked(filled && enabled);
    s.titleButton->setText(filled ? s.action.text() : QString());
    // Set explicitly as well, since toggled is not raised when the check state stays the same.
    s.titleButton->setEnabled(filled && enabled);
    s.deleteButton->setEnabled(filled);
    s.deleteButton->setVisible(filled);
}

// A stored layer is switched on, even if the slot was unchecked before.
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
    // Empty slots are written too, so an entry's position in the list is its slot index.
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
        // A short list empties the remaining slots: with four entries, slots 4 and 5 are cleared.
        // Surplus entries are ignored.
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
