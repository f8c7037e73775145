#pragma once

class QWidget;

// Sets the signal blocking of every widget below `widget` (not of `widget` itself), so that
// loading stored values into a page's controls does not start processing. Null does nothing.
void blockChildSignals(QWidget* widget, bool block);

// Takes the focus away from every button below `widget`, so clicking a tool button leaves the
// keyboard focus where it was. Null does nothing.
void disableButtonFocus(QWidget* widget);
