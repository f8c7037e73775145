#pragma once

#include "editor/core/ActionProperty.h"
#include "tools/batch/BatchListSlotRow.h"

#include <QFrame>
#include <QList>
#include <QVariant>

class CoIconButton;
class QCheckBox;
class QStackedWidget;

// A fixed list of six film (or light) layers of the batch panel. Each slot holds one layer as an
// action; a slot whose action has no parameters is empty and shows its add button.
class BatchControlFilmListFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int SlotCount = 6;

    explicit BatchControlFilmListFrame(QWidget* parent = nullptr);

    int count() const { return m_slots.size(); }
    ActionProperty actionProperty(int index) const;
    QList<ActionProperty> checkedActions() const;
    QList<ActionProperty> checkedActionsBefore(int count) const;
    // The settings file's entries, one per slot: "action", "actionName", "parameters", "enabled".
    QVariantList actionList() const;
    void setActionList(const QVariant& list);

    QCheckBox* checkBox(int index) const;
    CoIconButton* titleButton(int index) const;
    CoIconButton* deleteButton(int index) const;
    CoIconButton* addButton(int index) const;
    QStackedWidget* leftBox(int index) const;

signals:
    void addRequested(int index);
    void editRequested(int index);
    void changed();

public slots:
    bool setActionProperty(int index, ActionProperty actionProperty);

private slots:
    void onAddButtonClicked();
    void onDeleteButtonClicked();
    void onCheckBoxClicked(bool checked);
    void onTitleButtonClicked();

private:
    struct Slot : BatchListSlotRow {
        ActionProperty action;
    };
    int senderIndex() const;
    void showSlot(int index, bool enabled);

    QList<Slot> m_slots;
};
