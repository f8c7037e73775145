#pragma once

#include "common/widgets/CoDialog.h"

#include <QColor>

class CoColorPicker;
class QLabel;
class QPushButton;

// Takes a colour from the screen and shows it as a swatch with its hexadecimal and RGB texts,
// which can be copied. Modeless and reused by its owner.
class ColorPickerDialog : public CoDialog {
    Q_OBJECT
public:
    explicit ColorPickerDialog(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    QLabel* hexLabel() const { return m_hex; }
    QPushButton* pickButton() const { return m_pick; }
    QPushButton* copyButton() const { return m_copy; }
    CoColorPicker* picker() const { return m_picker; }

public slots:
    void pick();
    void setColor(const QColor& color);
    void copy();

private:
    QColor m_color = Qt::white;
    QLabel* m_swatch = nullptr;
    QLabel* m_hex = nullptr;
    QLabel* m_rgb = nullptr;
    QPushButton* m_pick = nullptr;
    QPushButton* m_copy = nullptr;
    CoColorPicker* m_picker = nullptr;
};
