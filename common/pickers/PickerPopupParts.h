#pragma once

#include <QString>

class CoIconButton;
class CoPopup;
class CoSliderBox;
class QDialogButtonBox;
class QGridLayout;
class QWidget;

// Pieces the picker popups build alike.
namespace PickerPopupParts {

// A slider box and its label in a grid row: the label in column 0, the box in column 1.
CoSliderBox* addSliderRow(QGridLayout* grid, int row, const QString& label, double min, double mid, double max,
                          QWidget* parent);

// The "bottom" box with OK and Cancel, and Restore when restoreButton is given, wired to the
// popup's accept and reject. The texts are translated in the popup's own context.
QDialogButtonBox* addOkCancelButtons(CoPopup* popup, QWidget* parent, CoIconButton** restoreButton = nullptr);

} // namespace PickerPopupParts
