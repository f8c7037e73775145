#pragma once

class QWidget;

// Blocks the signals of every descendant widget of a panel while the panel fills its controls;
// the panel itself keeps reporting. The destructor unblocks every descendant, whatever its
// state was before.
class ChildSignalBlocker {
public:
    explicit ChildSignalBlocker(QWidget* widget);
    ~ChildSignalBlocker();

    ChildSignalBlocker(const ChildSignalBlocker&) = delete;
    ChildSignalBlocker& operator=(const ChildSignalBlocker&) = delete;

private:
    QWidget* m_widget;
};
