#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// A refusal said in a box that stays until the user closes it (a toast is gone after a second,
// before its figures can be read). The box does not wait: the road that refused goes on. Told
// again while one is open, the open box takes the new words.
namespace RefusalNotice {

// The box's object name, for tests and diagnostics.
inline const char* objectName() { return "refusalNotice"; }

// Shows text over the window of owner (the active window when null); the box goes when closed.
QMessageBox* show(QWidget* owner, const QString& text);

} // namespace RefusalNotice
