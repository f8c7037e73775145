#pragma once

class CoIconButton;
class QCheckBox;
class QFrame;
class QObject;
class QStackedWidget;
class QVBoxLayout;

// One row of a batch panel's fixed slot list: the add button and the check box share the left
// box, then the title and the (hidden) delete button. Every widget carries its slot index.
struct BatchListSlotRow {
    QStackedWidget* leftBox = nullptr;
    CoIconButton* addButton = nullptr;
    QCheckBox* checkBox = nullptr;
    CoIconButton* titleButton = nullptr;
    CoIconButton* deleteButton = nullptr;

    // Builds the row in list and adds it to layout; the caller connects the widgets.
    static BatchListSlotRow create(QFrame* list, QVBoxLayout* layout, int index);
    // The slot index the sender carries, or -1 when it carries none below count.
    static int senderIndex(const QObject* sender, int count);
};
