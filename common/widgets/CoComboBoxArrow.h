#pragma once

class QWidget;

// Removes the drop-down button and arrow of a combo box (line-style pickers show only the face).
void hideComboBoxArrow(QWidget* widget);
