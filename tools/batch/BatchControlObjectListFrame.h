#pragma once

#include "tools/batch/BatchListSlotRow.h"

#include <QFrame>
#include <QList>
#include <QVariant>

class CoIconButton;
class EditorObjectControlItem;
class EditorObjectItem;
class QCheckBox;
class QStackedWidget;

// The batch panel's eight object slots. Each shows one object of the page's object layer, which
// is drawn over every photo; the slots follow the layer (deleted objects leave their slot).
class BatchControlObjectListFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int SlotCount = 8;

    explicit BatchControlObjectListFrame(EditorObjectControlItem* controller, QWidget* parent = nullptr);

    int count() const { return m_slots.size(); }
    EditorObjectItem* item(int index) const;
    int indexOf(EditorObjectItem* item) const;
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    bool hasCheckedSlot() const;
    // The settings file's entries: {"index", "state"} per object that sits in a slot, in the
    // layer's stacking order.
    QVariantList objectList() const;
    void setObjectList(const QVariant& list);

    CoIconButton* addButton(int index) const;
    CoIconButton* titleButton(int index) const;
    QCheckBox* checkBox(int index) const;

signals:
    void changed();
    void addRequested(CoIconButton* button, int index);

public slots:
    void addItem(int index, EditorObjectItem* item);
    void removeItem(int index);

    void updateTitleIcon(int index);

private slots:
    void onSelectionChanged(QList<EditorObjectItem*> itemList);
    void onItemAdded(EditorObjectItem* item, bool clone);
    void onItemDeleted(EditorObjectItem* item);
    void onTitleTextChanged();
    void onAddButtonClicked();
    void onDeleteButtonClicked();
    void onCheckBoxToggled(bool checked);
    void onTitleButtonClicked();
    void onTitleImageChanged();

private:
    struct Slot : BatchListSlotRow {
        EditorObjectItem* object = nullptr;
    };
    int senderIndex() const;

    EditorObjectControlItem* m_controller = nullptr;
    QList<Slot> m_slots;
    bool m_modified = false;
};
