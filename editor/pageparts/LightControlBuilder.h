#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

class QLayout;
class QObject;
class QWidget;

// A preset's control panel holds at most this many controls; later entries are left out.
constexpr int MaxLightControls = 64;

// The control panel of a preset with the given control values in place of the defaults. A
// QGridLayout gets one row per control (titles in column 0, pickers spanning columns 1 to 3,
// "pos" "right" colours and shapes beside the control before); any other layout is taken as a
// vertical box: bar sliders titled inside, each colour or shape with its title on a row of its
// own. Every widget the caller must delete goes into widgets; the returned entries carry each
// control's widget under "widget" for collectLightControlValues, constants without one.
QVariantList buildLightControlPanel(const QString& presetPath, QLayout* layout, std::vector<QWidget*>* widgets,
                                    QObject* receiver, const char* slot, const QVariantMap& overrides);

// Deletes the built control widgets and empties the vector.
void clearLightControls(std::vector<QWidget*>* widgets);
