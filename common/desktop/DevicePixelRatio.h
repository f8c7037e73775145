#pragma once

class QWidget;

// Device pixel ratio of the widget's top-level window, or of the application when the widget is
// null or has no window yet; never below 1.
double devicePixelRatio(QWidget* widget = nullptr);
