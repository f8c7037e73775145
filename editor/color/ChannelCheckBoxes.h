#pragma once

class HistogramFrame;
class QBoxLayout;
class QButtonGroup;
class QObject;
class QWidget;

// The channel row of the tone pages (curves, levels).
namespace ChannelCheckBoxes {

// The exclusive "RGB", red, green and blue boxes in a row added to layout, each carrying its
// channel (0 to 3) as "_channel"; RGB starts checked. The group belongs to owner.
QButtonGroup* addRow(QBoxLayout* layout, QWidget* boxParent, QObject* owner);
// Shows the histogram curves channel covers: all for 0, else the one colour.
void showChannel(HistogramFrame* frame, int channel);

} // namespace ChannelCheckBoxes
