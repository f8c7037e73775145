#pragma once

#include <QDialog>

// Base of the program's dialogs. It adds no behaviour of its own beyond registering the
// new window with the colour-space hook, so it deliberately has no meta-object of its own.
class CoDialog : public QDialog {
public:
    explicit CoDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
};
