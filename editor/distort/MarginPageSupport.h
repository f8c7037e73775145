#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>

class CoIconButton;
class CoSliderBox;
class EditorArea;
class QWidget;

// What the margin and matte pages share: both grow the canvas around the photo by four sides.
namespace MarginPage {

// A row's icon: shows no hover or pressed look and does nothing.
CoIconButton* rowIcon(QWidget* parent, const QString& name);
// The slider's range becomes 0..limit; its value stays inside.
void setClamped(CoSliderBox* box, int limit);
// A stored number as an int: anything not finite reads as 0, the rest is held to ±1e9.
int storedInt(const QVariant& value);
// Where a margin of these parameters puts the photo's centre on the grown canvas of a photo of
// this size; an inside margin moves nothing.
QPoint objectShift(const QVariantMap& parameters, const QSize& size);

} // namespace MarginPage

// The objects on the photo follow its centre while a margin preview grows the canvas: the
// shift they carry now, replaced by each preview and undone when the page closes unapplied.
class MarginObjectShift {
public:
    QPoint offset() const { return m_offset; }
    // Moves the objects from the shift they carry to this one.
    void moveTo(EditorArea* area, const QPoint& offset);
    // The objects keep where they are, as the applied photo puts them.
    void forget() { m_offset = QPoint(); }

private:
    QPoint m_offset;
};
