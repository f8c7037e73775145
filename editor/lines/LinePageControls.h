#pragma once

#include <QString>
#include <QVariantMap>

class CoBrush;
class CoBrushButton;
class CoSliderBox;
class EditorPointSelectFrame;
class QBoxLayout;
class QButtonGroup;
class QHBoxLayout;
class QWidget;

// What the three line-pattern pages share: the fill they all offer again, the row of lettered
// type buttons, their sliders, fill button and centre picker, and the seed.
namespace LinePageControls {

// The fill last used on any line page, in text form ("" when none was stored: solid white).
QString storedFill();
void storeFill(const CoBrush& fill);

// The current time in milliseconds since the epoch, modulo 2147483647.
int newSeed();

// A row of count checkable text buttons "A", "B", ... in one exclusive group, ids 0 to count - 1.
QHBoxLayout* makeTypeButtons(QWidget* parent, int count, QButtonGroup* group);
// Checks the group's button with the id (no signal is emitted for a programmatic check).
void selectType(QButtonGroup* group, int index);

// A bar slider with its label inside, tracking on, whole values, min/centre/max range.
CoSliderBox* addSlider(QBoxLayout* layout, QWidget* parent, const QString& label, double minimum, double centre,
                       double maximum);

// The fill button of the line pages: bar-type opacity slider with its spin box, the transparent
// choice, live updates.
CoBrushButton* makeFillButton(QWidget* parent);

// A stored "pointparameters" map as the picker may take it: "centerpos" kept inside 0..1 on each
// axis (not-a-number reads 0); an entry without a centre gives an empty map (the picker's default).
QVariantMap safePointMap(const QVariant& stored);

// The centre picker: centre handle only, reporting while it is dragged.
EditorPointSelectFrame* makePointFrame(QWidget* parent);

} // namespace LinePageControls
