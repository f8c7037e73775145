#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

class QLayout;
class QObject;
class QVBoxLayout;
class QWidget;

// Builds the widgets of a light preset's own "controls" ("sliderbox", "checkbox", "color",
// "lightshape"), each titled and appended to layout, its change signal connected to receiver's
// slot. The
// widgets are parented to the layout's widget and go into widgets; the returned entries carry
// each one under "widget" for collectLightControlValues. Entries of other kinds (constants)
// are returned as they are, without a widget.
QVariantList buildLightControls(const QString& presetPath, QVBoxLayout* layout, std::vector<QWidget*>* widgets,
                                QObject* receiver, const char* slot);
// A preset's control panel holds at most this many controls; later entries are left out.
constexpr int MaxLightControls = 64;

// The control panel of a preset with the given control values in place of the defaults. A
// QGridLayout gets one row per control (titles in column 0, pickers spanning columns 1 to 3,
// "pos" "right" colours and shapes beside the control before); any other layout is taken as a
// vertical box. Every widget the caller must delete goes into widgets.
QVariantList buildLightControlPanel(const QString& presetPath, QLayout* layout, std::vector<QWidget*>* widgets,
                                    QObject* receiver, const char* slot, const QVariantMap& overrides);

// Deletes the built control widgets and empties the vector.
void clearLightControls(std::vector<QWidget*>* widgets);
